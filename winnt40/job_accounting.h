// Reporting a job to the job-accounting plug-in "pdlock32.dll" of the
// printer's maker, when it is installed beside the driver: the job's start
// with a 32-byte job record, each page end with a 16-byte page record, and
// the job's end or abort. A plug-in that is missing, lacks its entry points
// or refuses the job is forgotten and printing goes on.
//
// The holder owns at most one plug-in object at a time, which owns the
// loaded module; a document's events use it on one thread.
#pragma once

#include "platform/spooler/driver_ui_records.h"
#include "platform/win32/module_loader.h"

#include <array>
#include <memory>
#include <string>

class GPrinterInstance;
class MPersistent;

/// The plug-in's module and entry points.
class GJobAccountingPlugin {
public:
    static constexpr char kFileName[] = "pdlock32.dll";
    static constexpr size_t kJobRecordSize = 32;
    static constexpr size_t kPageRecordSize = 16;

    using BeginJobEx = HANDLE (*)(const WCHAR* application, const WCHAR* document, const WCHAR* printer,
                                  const WCHAR* output, const WCHAR* outputAgain, BYTE* jobRecord);
    using BeginJob = HANDLE (*)(const WCHAR* document, const WCHAR* output, const WCHAR* outputAgain, BYTE* jobRecord);
    using EndPage = void (*)(HANDLE job, BYTE* pageRecord);
    using EndJob = void (*)(HANDLE job, int aborted);

    GJobAccountingPlugin() = default;
    ~GJobAccountingPlugin();
    GJobAccountingPlugin(const GJobAccountingPlugin&) = delete;
    GJobAccountingPlugin& operator=(const GJobAccountingPlugin&) = delete;

    /// Loads the plug-in from `directory` (the driver's, with its trailing
    /// separator) only: true when it is there and exports what a job needs.
    bool load(const std::u16string& directory);
    void unload();

    HANDLE job = nullptr;
    BeginJobEx beginJobEx = nullptr;
    BeginJob beginJob = nullptr;
    EndPage endPage = nullptr;
    EndJob endJob = nullptr;

private:
    HMODULE fModule = nullptr;
};

class GJobAccounting {
public:
    using JobRecord = std::array<BYTE, GJobAccountingPlugin::kJobRecordSize>;

    /// Starts reporting the job: any earlier plug-in goes, a new one is
    /// loaded from the driver's directory and told the job. `document`
    /// (borrowed, may be null) names the document and its output.
    void beginJob(GPrinterInstance& instance, const MPersistent* settings, const DOCINFOW* document);
    void endPage();
    void endJob();
    void abortJob();

    /// The job record of a job with these document settings.
    static JobRecord jobRecord(GPrinterInstance& instance, const MPersistent* settings);
    bool active() const { return fPlugin != nullptr; }

private:
    void finish(int aborted);

    std::unique_ptr<GJobAccountingPlugin> fPlugin;
};
