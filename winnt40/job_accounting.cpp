/*
 * Reports a print job to an accounting plug-in, a library loaded from the driver's own directory
 * for each job. beginJob loads it and keeps it only if it returns a job handle; endPage, endJob
 * and abortJob work through that handle and do nothing when there is none. Ending and aborting
 * differ only in the flag passed on, and both release the library.
 */
#include "winnt40/job_accounting.h"

#include "framework/device/printer_instance.h"
#include "framework/services/os_factory.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/services/setting_values.h"

#include <string>

namespace {

constexpr WORD kDriverVersionHigh = 4;
constexpr DWORD kRecordVersion = 4;
constexpr DWORD kSecondVersionWord = 0x00010008;
constexpr char16_t kApplication[] = u"Application";

// Null when the library does not export `name`, which load relies on to judge the plug-in.
template <class Function>
Function entry(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace

GJobAccountingPlugin::~GJobAccountingPlugin() {
    unload();
}

// `directory` must already end in a separator, since the file name is appended directly. On
// failure the object is left empty, as after unload.
bool GJobAccountingPlugin::load(const std::u16string& directory) {
    unload();
    // Only the driver's own directory: a plug-in found along a search path
    // could be anyone's.
    std::u16string path = directory;
    for (const char* c = kFileName; *c; ++c)
        path.push_back(static_cast<char16_t>(*c));
    fModule = LoadLibraryW(path.c_str());
    if (!fModule)
        return false;
    beginJob = entry<BeginJob>(fModule, "ksBeginJob");
    beginJobEx = entry<BeginJobEx>(fModule, "ksBeginJobEx");
    endPage = entry<EndPage>(fModule, "ksEndPage");
    endJob = entry<EndJob>(fModule, "ksEndJob");
    // Either begin function will do, but the page and end functions are both required, so callers
    // need not test those two.
    if ((beginJob || beginJobEx) && endPage && endJob)
        return true;
    unload();
    return false;
}

// The pointers lead into the library and are cleared with it. Calling this again, or with nothing
// loaded, is harmless.
void GJobAccountingPlugin::unload() {
    if (fModule)
        FreeLibrary(fModule);
    fModule = nullptr;
    beginJob = nullptr;
    beginJobEx = nullptr;
    endPage = nullptr;
    endJob = nullptr;
}

// Fills fixed byte offsets; those not written stay zero, such as 14 to 27. Absent settings fall
// back to 1 for the copies and 2 for the accounting value, and both are cut to 16 bits.
GJobAccounting::JobRecord GJobAccounting::jobRecord(GPrinterInstance& instance, const MPersistent* settings) {
    const MPersistent* job = settings ? settings->findById(setting::jobSettingsGroup) : nullptr;
    // The first four bytes are the plug-in's; they start as zeros.
    JobRecord record{};
    devmode::putDword(record.data(), 4, kRecordVersion);
    devmode::putWord(record.data(), 8, kDriverVersionHigh);
    devmode::putWord(record.data(), 10, static_cast<WORD>(settings::valueOr(job, setting::copiesAsked, 1)));
    devmode::putWord(record.data(), 12,
                     static_cast<WORD>(settings::valueOr(instance.configuration(), setting::accountingJobValue, 2)));
    devmode::putDword(record.data(), 28, kSecondVersionWord);
    return record;
}

void GJobAccounting::beginJob(GPrinterInstance& instance, const MPersistent* settings, const DOCINFOW* document) {
    fPlugin.reset();
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return;
    auto plugin = std::make_unique<GJobAccountingPlugin>();
    if (!plugin->load(factory->moduleDirectory() + factory->pathSeparator()))
        return;
    JobRecord record = jobRecord(instance, settings);
    const std::u16string port = instance.portName();
    // The document's output wins over the printer's port. `port` is a named local so that its
    // characters live through the call below.
    const WCHAR* output = document && document->lpszOutput ? document->lpszOutput : port.c_str();
    const WCHAR* name = document && document->lpszDocName ? document->lpszDocName : u"";
    // The extended function is preferred and also receives the application and printer names. If
    // it is absent, load has made sure that the plain one exists.
    plugin->job = plugin->beginJobEx
                      ? plugin->beginJobEx(kApplication, name, instance.printerName().c_str(), output, output,
                                           record.data())
                      : plugin->beginJob(name, output, output, record.data());
    // With a null handle the plug-in is not kept, so its library is unloaded on return.
    if (plugin->job)
        fPlugin = std::move(plugin);
}

void GJobAccounting::endPage() {
    if (!fPlugin || !fPlugin->job)
        return;
    std::array<BYTE, GJobAccountingPlugin::kPageRecordSize> record{};
    // The record starts with its own size; the rest stays zero.
    devmode::putWord(record.data(), 0, static_cast<WORD>(record.size()));
    fPlugin->endPage(fPlugin->job, record.data());
}

void GJobAccounting::endJob() {
    finish(0);
}

void GJobAccounting::abortJob() {
    finish(1);
}

// The plug-in must hear of the end before the reset, which unloads the code being called. A second
// call finds no plug-in and does nothing.
void GJobAccounting::finish(int aborted) {
    if (fPlugin && fPlugin->job)
        fPlugin->endJob(fPlugin->job, aborted);
    fPlugin.reset();
}
