// The context's dealings with the printer: the Quick Set pool and other
// named objects, the reload of the printer's configuration, the help file,
// the medium of a user-defined size and the forwarded form operations.
#include "ui/sheet/ui_context.h"

#include "framework/device/custom_media.h"
#include "framework/device/media.h"
#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/child_changes.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "platform/user/help_calls.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/image_name.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/printer_reload.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_data.h"
#include "winnt40/ui_session.h"

#include <optional>
#include <string>
#include <vector>

namespace {

const std::u16string kQuicksetPoolName = u"QuicksetPool";
const std::u16string kUpdateRequest = u"ZqrdbUpdateRequest";
constexpr SHORT kNoSquareResolution = 0x7FFF;
constexpr int kFamilyWithoutStatusTool = 2;

}  // namespace

// The stored pool is read once and then kept. `loaded` becomes 0 only in the call that finds no
// usable pool and makes an empty one; the next call returns that same empty pool with 1. The
// context owns the result, and storeQuicksetPool ends its life.
GAttributeComposite* GUIContext::quicksetPool(int* loaded) {
    if (loaded)
        *loaded = 1;
    if (fQuicksetPool)
        return fQuicksetPool.get();
    GOSFactory* os = GOSFactory::instance();
    std::unique_ptr<MPersistent> stored =
        os && fCallRecord ? os->restoreObject(fCallRecord->instance, kQuicksetPoolName, 0) : nullptr;
    // The class number justifies the cast below; an object of another class is dropped and an
    // empty pool takes its place.
    if (stored && stored->isKindOf(GAttributeComposite::kClassNumber)) {
        fQuicksetPool.reset(static_cast<GAttributeComposite*>(stored.release()));
        // The copy is the baseline that storeQuicksetPool compares with, so it has to be taken
        // before a caller can change the pool.
        fQuicksetPoolAsRead.reset(fQuicksetPool->deepCopy());
        return fQuicksetPool.get();
    }
    // Pool and baseline are two separate empty objects, so the first quick set added shows up as a
    // difference.
    fQuicksetPool = std::make_unique<GAttributeComposite>(setting::quicksetPool);
    fQuicksetPoolAsRead = std::make_unique<GAttributeComposite>(setting::quicksetPool);
    if (loaded)
        *loaded = 0;
    return fQuicksetPool.get();
}

namespace {

// Gives nullopt, not an empty string, when there is no name attribute, so a nameless object stays
// distinct from one whose name is empty.
std::optional<std::string> quicksetNameOf(const MPersistent& quickset) {
    const auto* name = dynamic_cast<const GStringAttribute*>(quickset.findById(setting::quicksetName));
    return name ? std::optional<std::string>(name->value().str()) : std::nullopt;
}

}  // namespace

// Other sheets of the printer may have stored the pool since this one read
// it: the pool is read again as it stands and takes this sheet's changes
// alone. A failed store is not reported: the sheet is going away, and the
// pool was the user's to keep only if the printer takes it.
void GUIContext::storeQuicksetPool() {
    GOSFactory* os = GOSFactory::instance();
    // Both members are emptied before the checks, so every way out leaves the context without a
    // pool: a second store does nothing, and a later quicksetPool reads the printer again.
    const std::unique_ptr<GAttributeComposite> pool = std::move(fQuicksetPool);
    const std::unique_ptr<MPersistent> asRead = std::move(fQuicksetPoolAsRead);
    if (!pool || !asRead || !os || !fCallRecord || !pool->differs(asRead.get()))
        return;
    os->updateObject(fCallRecord->instance, kQuicksetPoolName, [&](std::unique_ptr<MPersistent> stored) {
        // With nothing usable stored, the changes are applied to a new empty pool and not lost.
        if (!stored || !stored->isKindOf(GAttributeComposite::kClassNumber))
            stored = std::make_unique<GAttributeComposite>(setting::quicksetPool);
        applyChildChanges(*stored, *asRead, *pool, quicksetNameOf);
        return stored;
    });
}

// The caller owns the result. Unlike the pool it is neither kept nor checked for its class: each
// call restores it anew, and null means there was nothing to restore from or nothing restored.
std::unique_ptr<MPersistent> GUIContext::loadDMCQuickset() {
    GOSFactory* os = GOSFactory::instance();
    return os && fCallRecord ? os->restoreObject(fCallRecord->instance, u"DMCQuickset", 0) : nullptr;
}

// ---- the printer's configuration, read again ----

// A double quote inside a name would end the quoted argument early and hand
// the tool arguments nobody meant, so such a name starts nothing.
std::string GUIContext::statusToolCommand() const {
    // An empty result means that no tool is to be started; updateFromPrinter tests for it.
    GOSFactory* os = GOSFactory::instance();
    const GPrinterInstance* instance = fCallRecord ? fCallRecord->instance : nullptr;
    if (!os || !instance)
        return {};
    const std::string printer = narrowText(instance->printerName(), CP_ACP);
    const std::string device = narrowText(instance->portName(), CP_ACP);
    // The narrowed text is searched because that is what goes into the command line, so a quote
    // produced by the conversion is found as well.
    if (printer.find('"') != std::string::npos || device.find('"') != std::string::npos)
        return {};
    return narrowText(os->moduleDirectory(), CP_ACP) + "\\pdstatus.exe  /G /P \"" + printer + "\" /D \"" + device +
           "\"";
}

// Returns what loadSettingsObject answers, or 0 when nothing was loaded. The device description
// chooses between a plain load and one with the mini installer running around it.
WORD GUIContext::reloadSettings(int family) {
    if (!fReload)
        return 0;
    // The use of fDeviceDescription below relies on this line: a missing description must yield
    // the default 0 and leave here.
    if (settings::valueOr(fDeviceDescription, setting::reloadThroughInstaller, 0) == 0)
        return fReload->loadSettingsObject(1);
    const MPersistent* group = fDeviceDescription->findById(setting::jobSettingsGroup);
    GOSFactory* os = GOSFactory::instance();
    // The installer way needs a composite job settings group with the miniInstallerAtSetup entry
    // and family 4 or 5; otherwise nothing is started and the result is 0.
    if (!group || !group->asComposite() || !group->findById(setting::miniInstallerAtSetup) ||
        (family != 4 && family != 5) || !os)
        return 0;
    const GPrinterInstance* instance = fCallRecord->instance;
    // The request value stays 1 while the installer starts and the settings load, and goes back to
    // 0 even when the start failed. Returning early between the two writes would leave it set.
    os->setPrinterDataNumber(instance, kUpdateRequest, 1);
    const bool started = fReload->startMiniInstaller();
    const WORD result = started ? fReload->loadSettingsObject(1) : 0;
    os->setPrinterDataNumber(instance, kUpdateRequest, 0);
    if (started)
        fReload->stopMiniInstaller();
    return result;
}

// Without an OS object the family is 0, which passes the test against 2, but statusToolCommand
// then gives an empty command and nothing starts.
WORD GUIContext::updateFromPrinter() {
    GOSFactory* os = GOSFactory::instance();
    const int family = os ? GOSVersion::family(os->osVersion().platformCode) : 0;
    if (family != kFamilyWithoutStatusTool) {
        if (const std::string command = statusToolCommand(); !command.empty())
            WinExec(command.c_str(), SW_HIDE);
    }
    const WORD result = reloadSettings(family);
    // This runs whatever reloadSettings answered, so a result of 0 does not keep the configuration
    // from being taken over.
    if (fReload && fCallRecord)
        fReload->configToSettings(*fCallRecord);
    setRefreshPending(1);
    return result;
}

// The refresh is requested even without a session, when the status is 0.
int GUIContext::reapplyDevice() {
    const int status = fSession ? fSession->synchronizeSettings(settings()) : 0;
    setRefreshPending(1);
    return status;
}

// ---- other settings ----

std::string GUIContext::helpFilePath() const {
    const std::string name = settings::text(fDeviceDescription, setting::helpFileName).value_or(std::string());
    GOSFactory* os = GOSFactory::instance();
    std::vector<char> path(1024, '\0');
    const DWORD length = GetModuleFileNameA(os ? os->moduleHandle() : nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    // GetModuleFileNameA answers 0 on failure and the buffer size when the path was cut; both fall
    // back to the bare file name. A null module handle stands for the program's own executable.
    if (length == 0 || length >= path.size())
        return name;
    const std::string module(path.data(), length);
    const size_t slash = module.rfind('\\');
    return slash == std::string::npos ? name : module.substr(0, slash + 1) + name;
}

// The media returned belongs to the private collection; the next successful call replaces it, so
// callers must not delete it or keep it beyond that.
GMedia* GUIContext::customPaperMedia(SHORT paperId, SHORT xResolution, SHORT yResolution) {
    GSettingsView view = settingsView();
    if (!view.paperList())
        return nullptr;
    const GCustomMediaSize* size = fCustomPaper ? fCustomPaper->sizeFor(paperId) : nullptr;
    if (!size) {
        // A plain write: this runs while painting, where no rule may ask.
        view.setValue(setting::paperSize, 1);
        return nullptr;
    }
    MPersistent* privateItems = privateCollection();
    if (!fDeviceDescription || !privateItems)
        return nullptr;
    // Built before the old media is removed, so a failure here leaves the earlier one in place.
    std::unique_ptr<GMedia> media =
        makeCustomMedia(*size, *fDeviceDescription, static_cast<WORD>(xResolution), static_cast<WORD>(yResolution),
                        settings::valueOr(settings(), setting::orientation, 0));
    if (!media)
        return nullptr;
    // Taking out the object with this id first keeps repeated calls from piling up custom media in
    // the collection.
    deleteIfUnheld(privateItems->removeById(setting::customPaperMedia));
    media->setObjectId(setting::customPaperMedia);
    GMedia* kept = media.get();
    privateItems->add(media.release());
    return kept;
}

// Only the first entry of the list counts: 600 by 600 gives 600, while 1200 by 600, a missing
// value or an empty list gives kNoSquareResolution.
SHORT GUIContext::squareResolution() {
    const MPersistent* list = fDeviceDescription ? fDeviceDescription->findById(setting::resolutionList) : nullptr;
    const auto entries = list && list->asComposite() ? list->createIterator() : nullptr;
    if (!entries || !entries->advance())
        return kNoSquareResolution;
    const auto x = settings::value(entries->current(), 323);
    const auto y = settings::value(entries->current(), 324);
    return x && y && *x == *y && *x < kNoSquareResolution ? *x : kNoSquareResolution;
}

// ---- the session's form operations ----

int GUIContext::formSupport(SHORT formId) {
    // Callers see only 0, 1 or 2; an answer such as -1 or 3 becomes 0.
    const int support = fSession ? fSession->checkFormForMedia(settings(), formId) : 0;
    return support >= 0 && support <= 2 ? support : 0;
}

SHORT GUIContext::mapFormId(SHORT formId) {
    // Without a session the id comes back unchanged, not as 0 like the answers of the other form
    // operations.
    return fSession ? fSession->mapFormId(settings(), formId) : formId;
}

int GUIContext::enumerateForms(const GFormVisitor& visitor, void* userData, int check) {
    return fSession ? fSession->enumerateForms(visitor, userData, check) : 0;
}

int GUIContext::enumerateFormsVariant(const GFormVisitor& visitor, void* userData, int check) {
    return fSession ? fSession->enumerateFormsVariant(visitor, userData, check) : 0;
}

int GUIContext::forEachFormName(const GFormNameVisitor& visitor, void* userData) {
    return fSession ? fSession->forEachFormName(visitor, userData) : 0;
}

int GUIContext::addForm(GCustomMediaSize* size, MPersistent& list) {
    return fSession ? fSession->addForm(size, list) : 0;
}

int GUIContext::deleteForm(GCustomMediaSize* size, MPersistent& list) {
    return fSession ? fSession->deleteForm(size, list) : 0;
}

int GUIContext::isFormDefined(const std::u16string& name) {
    return fSession ? fSession->isFormDefined(name) : 0;
}

WORD GUIContext::platformCode() {
    return fSession ? fSession->platformCode() : 0;
}
