#pragma once

// A PCL XL writer in a printer stage, printing into a memory channel, with
// helpers to build its configuration and to take (and read) what it wrote
// since the last look.

#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"
#include "pclxl/lynxel.h"
#include "pclxl/xl_stream.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/support/association_map.h"
#include "tests/support/writer_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// One writer in one printer stage over one channel; a table of cases
/// makes one per case.
class LynxelRig : public WriterPrinter {
public:
    /// The writer with `configuration` (null: an empty one) in a started job;
    /// the job's start bytes stay to be taken.
    void startJob(GConfiguration* configuration = nullptr, GState* document = nullptr,
                  GRenderDevice* device = nullptr) {
        fWriter = new GLynxel("PCLXL", nullptr,
                              configuration ? configuration : new GConfiguration(setting::stageConfiguration),
                              setting::writerStage, 0, 6, 2);
        addStages(fWriter);
        ASSERT_EQ(startDocument(document, device), 0);
    }

    /// `device` is borrowed for the document.
    WORD startDocument(GState* document = nullptr, GRenderDevice* device = nullptr) {
        auto* start = new GDocumentStart(u"job", u"LPT1:", device, document, 0);
        start->setOutputChannel(&fChannel);
        return send(start);
    }

    WORD startPage(GState* page = nullptr) { return send(new GPageStart(page, 0)); }
    WORD endPage() { return send(new GPageEnd(0)); }
    WORD endDocument() { return send(new GDocumentEnd(u"job", u"LPT1:", 0)); }

    /// Everything written since the last call, the stream flushed first.
    std::vector<uint8_t> take() {
        xlFlushStream(fWriter->stream());
        std::vector<uint8_t> bytes(fChannel.fBytes.begin() + static_cast<std::ptrdiff_t>(fTaken),
                                   fChannel.fBytes.end());
        fTaken = fChannel.fBytes.size();
        return bytes;
    }

    /// Takes the new bytes and reads them; the stream must read to its end.
    XLReadResult takeRead() {
        const std::vector<uint8_t> bytes = take();
        XLReadResult read = readXL(bytes);
        EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
        return read;
    }

    GLynxel* fWriter = nullptr;
    size_t fTaken = 0;
};

class LynxelTest : public ::testing::Test, public LynxelRig {};

/// Bytes as upper-case hex pairs separated by blanks: "C1 01 00".
inline std::string hexOf(const std::vector<uint8_t>& bytes, size_t from = 0) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = from; i < bytes.size(); ++i) {
        if (i > from)
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

/// The bytes after the header line.
inline std::vector<uint8_t> afterHeader(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size() && bytes[at] != '\n')
        ++at;
    return {bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, bytes.size())), bytes.end()};
}
