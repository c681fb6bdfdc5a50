// The job-accounting plug-in reached through the document events: loaded
// from the driver's directory only, told the job with its 32-byte record,
// each page with its 16-byte record, and the job's end or abort.
#include "framework/core/persistent.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/support/build_paths.h"
#include "tests/winnt40/pdlock32_calls.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt40/job_accounting.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const HANDLE kJob = reinterpret_cast<HANDLE>(0x51);

class JobAccounting : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        ASSERT_TRUE(installModelPrinter());
        // The library's directory: its resource file stands in for it.
        fDriverDirectory = fRoot->path() / "driver";
        std::filesystem::create_directories(fDriverDirectory);
        std::filesystem::copy_file(kPdui5Resources, fDriverDirectory / "pdui5.rc");
        fStandIn = loadDataModule((fDriverDirectory / "pdui5.rc").string());
        ASSERT_NE(fStandIn, nullptr);
        GOSFactory::instance()->setModuleHandle(fStandIn);
        fSession = GDriverServer::instance()->openSession(
            std::make_unique<GPrinterRecordNT>(fPrinter, kPrinter, nullptr), fHandle);
        ASSERT_NE(fSession, nullptr);
        ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
        // The session builds its document settings as a document starts.
        event(DOCUMENTEVENT_STARTDOCPOST);
        ASSERT_NE(fSession->documentSettings(), nullptr);
    }
    void TearDown() override {
        if (fSession)
            GDriverServer::instance()->closeSession(fHandle);
        if (fPlugin)
            FreeLibrary(fPlugin);
        FreeLibrary(fStandIn);
        ::unsetenv("PD_PDLOCK32_REFUSE");
        UILayerTest::TearDown();
    }

    /// Installs the recording plug-in at `path` and answers its record of
    /// calls, which stays readable while the test holds the plug-in.
    AccountingCalls& installPlugin(const std::filesystem::path& path) {
        std::filesystem::copy_file(kPdlock32Path, path, std::filesystem::copy_options::overwrite_existing);
        fPlugin = LoadLibraryW(widenText(path.string(), CP_UTF8).c_str());
        EXPECT_NE(fPlugin, nullptr);
        auto recorded = reinterpret_cast<RecordedCallsFunction>(GetProcAddress(fPlugin, "recordedCalls"));
        return *recorded();
    }

    int event(int escape, const DOCINFOW* document = nullptr) {
        return fSession->documentEvent(fPrinter, nullptr, escape, document ? sizeof document : 0,
                                       document ? &document : nullptr, 0, nullptr);
    }

    std::vector<std::string> entries(const AccountingCalls& calls) {
        std::vector<std::string> names;
        for (const AccountingCall& call : calls)
            names.push_back(call.entry);
        return names;
    }

    std::filesystem::path fDriverDirectory;
    HMODULE fStandIn = nullptr;
    HMODULE fPlugin = nullptr;
    GUISession* fSession = nullptr;
    DWORD fHandle = 0;
};

TEST_F(JobAccounting, APluginBesideTheDriverHearsTheJobItsPagesAndItsEnd) {
    AccountingCalls& calls = installPlugin(fDriverDirectory / "pdlock32.dll");
    ASSERT_TRUE(settings::setValue(fSession->documentSettings(), 291, 3));
    const DOCINFOW document{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    ASSERT_EQ(event(DOCUMENTEVENT_STARTDOC, &document), 1);
    event(DOCUMENTEVENT_ENDPAGE);
    event(DOCUMENTEVENT_ENDPAGE);
    event(DOCUMENTEVENT_ENDDOCPOST);
    event(DOCUMENTEVENT_ENDPAGE);  // after the job: nobody to tell

    ASSERT_EQ(entries(calls), (std::vector<std::string>{"ksBeginJobEx", "ksEndPage", "ksEndPage", "ksEndJob"}));
    const std::u16string port = fSession->portName();
    EXPECT_EQ(calls[0].texts, (std::vector<std::u16string>{u"Application", u"Report", kPrinter, port, port}));
    const std::vector<BYTE> jobRecord = {
        0, 0, 0, 0,  4, 0, 0, 0,  4, 0, 3, 0,  2, 0, 0, 0,  // version, driver, copies 3, no 434: 2
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  8, 0, 1, 0,
    };
    EXPECT_EQ(calls[0].record, jobRecord);
    const std::vector<BYTE> pageRecord = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(calls[i].job, kJob);
        EXPECT_EQ(calls[i].record, pageRecord);
    }
    EXPECT_EQ(calls[3].job, kJob);
    EXPECT_EQ(calls[3].aborted, 0);
}

TEST_F(JobAccounting, AnAbortedJobIsReportedAsSuchToTheDocumentsOutput) {
    AccountingCalls& calls = installPlugin(fDriverDirectory / "pdlock32.dll");
    const DOCINFOW document{sizeof(DOCINFOW), nullptr, u"FILE:", nullptr, 0};
    event(DOCUMENTEVENT_STARTDOC, &document);
    event(DOCUMENTEVENT_ABORTDOC);
    event(DOCUMENTEVENT_ENDDOCPOST);
    ASSERT_EQ(entries(calls), (std::vector<std::string>{"ksBeginJobEx", "ksEndJob"}));
    EXPECT_EQ(calls[0].texts, (std::vector<std::u16string>{u"Application", u"", kPrinter, u"FILE:", u"FILE:"}));
    EXPECT_EQ(calls[1].aborted, 1);
}

TEST_F(JobAccounting, APluginThatRefusesTheJobHearsNothingMore) {
    AccountingCalls& calls = installPlugin(fDriverDirectory / "pdlock32.dll");
    ::setenv("PD_PDLOCK32_REFUSE", "1", 1);
    const DOCINFOW document{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    event(DOCUMENTEVENT_STARTDOC, &document);
    EXPECT_EQ(event(DOCUMENTEVENT_ENDPAGE), 1);
    event(DOCUMENTEVENT_ENDDOCPOST);
    EXPECT_EQ(entries(calls), (std::vector<std::string>{"ksBeginJobEx"}));
}

TEST_F(JobAccounting, APluginAnywhereButTheDriversDirectoryIsNotLoaded) {
    std::filesystem::create_directories(fRoot->path() / "elsewhere");
    AccountingCalls& calls = installPlugin(fRoot->path() / "elsewhere" / "pdlock32.dll");
    const std::filesystem::path workingDirectory = std::filesystem::current_path();
    std::filesystem::current_path(fRoot->path() / "elsewhere");
    const DOCINFOW document{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    EXPECT_EQ(event(DOCUMENTEVENT_STARTDOC, &document), 1);
    EXPECT_EQ(event(DOCUMENTEVENT_ENDPAGE), 1);
    event(DOCUMENTEVENT_ENDDOCPOST);
    std::filesystem::current_path(workingDirectory);
    EXPECT_TRUE(calls.empty());
}

TEST_F(JobAccounting, TheJobRecordCountsOneCopyWhenTheDocumentSaysNone) {
    MPersistent* job = fSession->documentSettings()->findById(setting::jobSettingsGroup);
    ASSERT_NE(job, nullptr);
    delete job->removeById(setting::copiesAsked);
    const GJobAccounting::JobRecord record = GJobAccounting::jobRecord(*fSession, fSession->documentSettings());
    EXPECT_EQ(record[10] | (record[11] << 8), 1);
}

}  // namespace
