// One UI extension module of a property sheet: a library beside this one
// that exports the five UI_ functions, or the built-in module of the
// device-extension pages (GExtensionUIManager). The glue calls the modules
// in list order to count, fill and take down the page entries of a sheet.
//
// A module is loaded only from this library's directory, and only under a
// plain file name: a name with a path separator, a drive or ".." is refused,
// so that no other file is ever run as the driver's code.
//
// Ownership: the module object holds its library (freed with it) and the
// built-in manager. Every call comes on the sheet's thread.
#pragma once

#include "platform/win32/module_loader.h"

#include <memory>
#include <string>
#include <vector>

class GExtensionUIManager;
class MPersistent;
struct GUIData;

extern "C" {
using UIInterfaceVersionFunction = WORD (*)();
using UIInitializeFunction = WORD (*)(GUIData* record, WORD value);
using UIRecordFunction = WORD (*)(GUIData* record);
}

class GUIExtensionModule {
public:
    /// The interface version a module must answer.
    static constexpr WORD kInterfaceVersion = 2;
    /// The list entry that selects the built-in module.
    static constexpr char16_t kBuiltInName[] = u"GExtensionUIManager";

    GUIExtensionModule();
    ~GUIExtensionModule();
    GUIExtensionModule(const GUIExtensionModule&) = delete;
    GUIExtensionModule& operator=(const GUIExtensionModule&) = delete;

    /// Loads the module `name`; true when it is usable. An unusable module
    /// keeps nothing loaded.
    bool load(const std::u16string& name);

    WORD initialize(GUIData* record, WORD value);
    WORD destroy(GUIData* record);
    /// The built-in module and a module without the function answer 0.
    WORD configToSettings(GUIData* record);
    WORD settingsToConfig(GUIData* record);

    const std::u16string& name() const { return fName; }
    WORD version() const { return fVersion; }

private:
    void clear();

    std::u16string fName;
    HMODULE fModule = nullptr;
    WORD fVersion = 0;
    std::unique_ptr<GExtensionUIManager> fBuiltIn;
    UIInterfaceVersionFunction fInterfaceVersion = nullptr;
    UIInitializeFunction fInitialize = nullptr;
    UIRecordFunction fDestroy = nullptr;
    UIRecordFunction fConfigToSettings = nullptr;
    UIRecordFunction fSettingsToConfig = nullptr;
};

/// Whether `name` is a plain file name: not empty, without a path
/// separator, a drive or "..".
bool isPlainModuleName(const std::u16string& name);
/// The path of the plain file name `name` in this library's directory;
/// empty for any other name or without platform services.
std::u16string driverModulePath(const std::u16string& name);

/// The usable modules named by the children of setting 63 of
/// `documentSettings` (or of `defaults`, the printer's configuration, when
/// the settings have no list), in list order.
std::vector<std::unique_ptr<GUIExtensionModule>> loadUIExtensionModules(const MPersistent* documentSettings,
                                                                        const MPersistent* defaults);
