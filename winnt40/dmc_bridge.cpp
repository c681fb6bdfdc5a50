/*
 * Registers and loads pdcomm32.dll, looks up its exports by name and forwards each method to the
 * matching one. The constructor does the whole setup in order: registration, load, then bind,
 * which fills the address table that call reads. Forwarders go through call, which answers 0 for
 * an empty entry, so the object stays usable when the load failed.
 */
#include "winnt40/dmc_bridge.h"

#include "framework/services/string_conversion.h"
#include "platform/user/help_calls.h"
#include "platform/user/window_calls.h"

namespace {

// In the order the library's exports are looked up.
constexpr const char* kEntryNames[] = {
    "DMCStartConfig", "DMCStartExport", "DMCSetListSeparator", "DMCSetContextRelative", "DMCSetContext",
    "DMCSetExport", "DMCGetOptionAttribute", "DMCGetNamedOptionAttribute", "DMCGetNamedFeatureAttribute",
    "DMCGetListSeparator", "DMCGetFeatureAttribute", "DMCGetContext", "DMCGet", "DMCGetPRV", "DMCEnumOptions",
    "DMCEnumOptionAttributes", "DMCEnumListToken", "DMCEnumFeatures", "DMCEnumFeatureAttributes", "DMCEndConfig",
    "DMCEndExport", "DMCCharToWide", "DMCWideToChar"};

// WinExec answers more than 31 when the program started, so a value below 32 is an error code.
constexpr UINT kFirstStartedResult = 32;

}  // namespace

GDMCBridge::GDMCBridge(const std::u16string& directory) : fPath(directory + u"\\pdcomm32.dll") {
    // Only the number of names is checked, not their order. bind pairs names and Entry constants
    // by index ("DMCSetContext" and kSetContext are both 4), so two swapped names would still
    // compile and call the wrong export.
    static_assert(std::size(kEntryNames) == kEntryCount);
    registerLibrary();
    fModule = LoadLibraryW(fPath.c_str());
    fReady = fModule ? 1 : 0;
    if (fModule)
        bind();
}

// The addresses in fEntries point into the module, so none may be called once it is freed.
GDMCBridge::~GDMCBridge() {
    if (fModule)
        FreeLibrary(fModule);
}

// The path is quoted so that a directory with spaces cannot start another
// program. The registration is not waited for: the load alone decides.
void GDMCBridge::registerLibrary() {
    std::string path;
    toNarrowString(fPath, path);
    const std::string command = "regsvr32 /s \"" + path + "\"";
    if (WinExec(command.c_str(), SW_SHOW) < kFirstStartedResult)
        fReady = 0;
}

void GDMCBridge::bind() {
    // A missing export leaves a null entry and does not stop the rest. fBound therefore tells that
    // the lookup ran, not that every export was found.
    for (size_t entry = 0; entry < kEntryCount; ++entry)
        fEntries[entry] = GetProcAddress(fModule, kEntryNames[entry]);
    fBound = 1;
}

// The export's signature is built from the argument types the forwarder passes, and nothing checks
// it against the library: changing a forwarder's parameter type changes how the export is called.
// An answer of 0 may be the export's own or mean that there was none to call.
template <typename... Args>
int32_t GDMCBridge::call(Entry entry, Args... args) {
    if (!fEntries[entry])
        return 0;
    return reinterpret_cast<int32_t (*)(Args...)>(fEntries[entry])(args...);
}

int32_t GDMCBridge::startConfig(const WCHAR* printer, int32_t mode, const WCHAR* context, int32_t reserved) {
    return call(kStartConfig, printer, mode, context, reserved);
}

// Looked up again on every call, as the library may have been replaced
// since the bridge bound it.
int32_t GDMCBridge::startExport(const WCHAR* printer, const WCHAR* context, int32_t flag) {
    // A failed lookup overwrites the old address with null, so call then answers 0 just as it does
    // without a module.
    if (fModule)
        fEntries[kStartExport] = GetProcAddress(fModule, kEntryNames[kStartExport]);
    return call(kStartExport, printer, context, flag);
}

int32_t GDMCBridge::setListSeparator(uint32_t value) { return call(kSetListSeparator, value); }
int32_t GDMCBridge::setContextRelative(uint32_t value) { return call(kSetContextRelative, value); }
int32_t GDMCBridge::setContext(const WCHAR* key) { return call(kSetContext, key); }
int32_t GDMCBridge::setExport(const WCHAR* key, const WCHAR* option) { return call(kSetExport, key, option); }
int32_t GDMCBridge::getOptionAttribute(uint32_t first, uint32_t second) {
    return call(kGetOptionAttribute, first, second);
}
int32_t GDMCBridge::getNamedOptionAttribute(uint32_t first, uint32_t second, uint32_t third) {
    return call(kGetNamedOptionAttribute, first, second, third);
}
int32_t GDMCBridge::getNamedFeatureAttribute(const WCHAR* key, const WCHAR* attribute, WCHAR* buffer) {
    return call(kGetNamedFeatureAttribute, key, attribute, buffer);
}
int32_t GDMCBridge::getListSeparator(uint32_t value) { return call(kGetListSeparator, value); }
int32_t GDMCBridge::getFeatureAttribute(uint32_t first, uint32_t second) {
    return call(kGetFeatureAttribute, first, second);
}
int32_t GDMCBridge::getContext(uint32_t value) { return call(kGetContext, value); }
int32_t GDMCBridge::get(const WCHAR* name, WCHAR* buffer) { return call(kGet, name, buffer); }
int32_t GDMCBridge::getPRV(uint32_t first, uint32_t second) { return call(kGetPRV, first, second); }
int32_t GDMCBridge::enumOptions(uint32_t first, uint32_t second) { return call(kEnumOptions, first, second); }
int32_t GDMCBridge::enumOptionAttributes(uint32_t first, uint32_t second) {
    return call(kEnumOptionAttributes, first, second);
}
int32_t GDMCBridge::enumListToken(WCHAR* token, const WCHAR* list) { return call(kEnumListToken, token, list); }
int32_t GDMCBridge::enumFeatures(const WCHAR* context, WCHAR* list) { return call(kEnumFeatures, context, list); }
int32_t GDMCBridge::enumFeatureAttributes(uint32_t first, uint32_t second) {
    return call(kEnumFeatureAttributes, first, second);
}
int32_t GDMCBridge::endConfig() { return call(kEndConfig); }
int32_t GDMCBridge::endExport() { return call(kEndExport); }
int32_t GDMCBridge::charToWide(WCHAR* wide, const char* text) { return call(kCharToWide, wide, text); }
int32_t GDMCBridge::wideToChar(char* narrow, const WCHAR* wide) { return call(kWideToChar, narrow, wide); }
