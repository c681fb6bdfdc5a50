#include "winnt40/ui_extension_module.h"

#include "framework/core/persistent.h"
#include "framework/device/extension_lists.h"
#include "framework/services/os_factory.h"
#include "framework/settings/setting_ids.h"
#include "platform/win32/code_pages.h"
#include "winnt40/extension_ui_manager.h"

namespace {

template <class Function>
Function entryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace

bool isPlainModuleName(const std::u16string& name) {
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string::npos &&
           name.find(u"..") == std::u16string::npos;
}

std::u16string driverModulePath(const std::u16string& name) {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory || !isPlainModuleName(name))
        return {};
    return factory->moduleDirectory() + factory->pathSeparator() + name;
}

GUIExtensionModule::GUIExtensionModule() = default;

GUIExtensionModule::~GUIExtensionModule() {
    clear();
}

void GUIExtensionModule::clear() {
    if (fModule)
        FreeLibrary(fModule);
    fModule = nullptr;
    fBuiltIn.reset();
    fVersion = 0;
    fInterfaceVersion = nullptr;
    fInitialize = nullptr;
    fDestroy = nullptr;
    fConfigToSettings = nullptr;
    fSettingsToConfig = nullptr;
}

bool GUIExtensionModule::load(const std::u16string& name) {
    clear();
    fName = name;
    if (name == kBuiltInName) {
        fBuiltIn = std::make_unique<GExtensionUIManager>();
        return true;
    }
    // Only the driver's own directory: a bare name through the search path
    // would run whatever library of that name comes first.
    const std::u16string path = driverModulePath(name);
    fModule = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    fInterfaceVersion = entryPoint<UIInterfaceVersionFunction>(fModule, "UI_INTERFACEVERSION");
    if (fInterfaceVersion)
        fVersion = fInterfaceVersion();
    if (fVersion == kInterfaceVersion) {
        fInitialize = entryPoint<UIInitializeFunction>(fModule, "UI_INITIALIZE");
        fDestroy = entryPoint<UIRecordFunction>(fModule, "UI_DESTROY");
        fConfigToSettings = entryPoint<UIRecordFunction>(fModule, "UI_CONFIGTOSETTINGS");
        fSettingsToConfig = entryPoint<UIRecordFunction>(fModule, "UI_SETTINGSTOCONFIG");
        if (fInitialize && fDestroy && fConfigToSettings && fSettingsToConfig)
            return true;
    }
    clear();
    return false;
}

WORD GUIExtensionModule::initialize(GUIData* record, WORD value) {
    if (fBuiltIn)
        return fBuiltIn->initialize(record, value);
    return fInitialize ? fInitialize(record, value) : 0;
}

WORD GUIExtensionModule::destroy(GUIData* record) {
    if (fBuiltIn)
        return fBuiltIn->destroy(record);
    return fDestroy ? fDestroy(record) : 0;
}

WORD GUIExtensionModule::configToSettings(GUIData* record) {
    return fConfigToSettings ? fConfigToSettings(record) : 0;
}

WORD GUIExtensionModule::settingsToConfig(GUIData* record) {
    return fSettingsToConfig ? fSettingsToConfig(record) : 0;
}

std::vector<std::unique_ptr<GUIExtensionModule>> loadUIExtensionModules(const MPersistent* documentSettings,
                                                                        const MPersistent* defaults) {
    std::vector<std::unique_ptr<GUIExtensionModule>> modules;
    const MPersistent* list = documentSettings ? documentSettings->findById(setting::uiModuleList) : nullptr;
    // Until the printer's options are stored, its data file's list holds.
    if (!list && defaults)
        list = defaults->findById(setting::uiModuleList);
    if (!list)
        return modules;
    for (const MPersistent* entry : extension::entriesOf(*list)) {
        const RWCString* name = extension::textOf(entry);
        if (!name)
            continue;
        auto module = std::make_unique<GUIExtensionModule>();
        if (module->load(widenText(std::string_view(name->data(), name->length()), CP_ACP)))
            modules.push_back(std::move(module));
    }
    return modules;
}
