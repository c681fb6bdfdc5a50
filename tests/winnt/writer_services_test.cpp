// What the writers take from the platform services at document start.
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "test_os_factory.h"
#include "tests/support/memory_channel.h"

#include <gtest/gtest.h>

namespace {

TEST(WriterServices, APlatformThatVetoesTheDocumentFlagStopsThePagedFlushes) {
    for (int veto : {0, 1}) {
        SCOPED_TRACE(veto);
        // The services object is made and given its veto before the writer processes the document
        // start, because the start is where the writer takes the flag. The test owns what make()
        // returns and deletes it at the end of the pass.
        TestOSFactory& services = TestOSFactory::make();
        services.fVetoesDocumentFlag = veto;
        GPcl5e writer;
        MemoryChannel channel;
        channel.open(u"job");
        GCountedRef start(new GDocumentStart(u"job", u"LPT1:", nullptr, 0));
        static_cast<GDocumentStart*>(start.get())->setOutputChannel(&channel);
        writer.process(static_cast<GCommand*>(start.get()));
        // With veto 1 both the periodic flush and the end-job count stay at 0.
        EXPECT_EQ(writer.periodicFlush(), veto ? 0 : 1);
        const BYTE bytes[] = {1, 2, 3};
        writer.flush(nullptr, 0, bytes, sizeof bytes);
        EXPECT_EQ(channel.fEndJobs, veto ? 0 : 1);
        delete &services;
    }
}

}  // namespace
