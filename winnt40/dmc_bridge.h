// The bridge to the configuration-management library pdcomm32: finds it
// beside the user-interface library, registers and loads it, and binds its
// 23 exports by name. Every forwarder answers the export's result, or 0
// without a call when the library or the export is missing, so callers treat
// a missing library as one that knows nothing.
//
// Buffers handed to a forwarder must be prepared (dmc_buffer.h): the library
// learns their room from the 0 that ends them.
#pragma once

#include "platform/win32/module_loader.h"

#include <cstdint>
#include <string>

class GDMCBridge {
public:
    /// Registers and loads `directory`\pdcomm32.dll; nothing is reported when
    /// it is missing.
    explicit GDMCBridge(const std::u16string& directory);
    ~GDMCBridge();
    GDMCBridge(const GDMCBridge&) = delete;
    GDMCBridge& operator=(const GDMCBridge&) = delete;

    int ready() const { return fReady; }
    int bound() const { return fBound; }
    const std::u16string& path() const { return fPath; }

    int32_t startConfig(const WCHAR* printer, int32_t mode, const WCHAR* context, int32_t reserved);
    int32_t startExport(const WCHAR* printer, const WCHAR* context, int32_t flag);
    int32_t setListSeparator(uint32_t value);
    int32_t setContextRelative(uint32_t value);
    int32_t setContext(const WCHAR* key);
    int32_t setExport(const WCHAR* key, const WCHAR* option);
    int32_t getOptionAttribute(uint32_t first, uint32_t second);
    int32_t getNamedOptionAttribute(uint32_t first, uint32_t second, uint32_t third);
    int32_t getNamedFeatureAttribute(const WCHAR* key, const WCHAR* attribute, WCHAR* buffer);
    int32_t getListSeparator(uint32_t value);
    int32_t getFeatureAttribute(uint32_t first, uint32_t second);
    int32_t getContext(uint32_t value);
    int32_t get(const WCHAR* name, WCHAR* buffer);
    int32_t getPRV(uint32_t first, uint32_t second);
    int32_t enumOptions(uint32_t first, uint32_t second);
    int32_t enumOptionAttributes(uint32_t first, uint32_t second);
    int32_t enumListToken(WCHAR* token, const WCHAR* list);
    int32_t enumFeatures(const WCHAR* context, WCHAR* list);
    int32_t enumFeatureAttributes(uint32_t first, uint32_t second);
    int32_t endConfig();
    int32_t endExport();
    int32_t charToWide(WCHAR* wide, const char* text);
    int32_t wideToChar(char* narrow, const WCHAR* wide);

private:
    enum Entry : size_t {
        kStartConfig, kStartExport, kSetListSeparator, kSetContextRelative, kSetContext, kSetExport,
        kGetOptionAttribute, kGetNamedOptionAttribute, kGetNamedFeatureAttribute, kGetListSeparator,
        kGetFeatureAttribute, kGetContext, kGet, kGetPRV, kEnumOptions, kEnumOptionAttributes, kEnumListToken,
        kEnumFeatures, kEnumFeatureAttributes, kEndConfig, kEndExport, kCharToWide, kWideToChar, kEntryCount
    };

    void registerLibrary();
    void bind();
    template <typename... Args>
    int32_t call(Entry entry, Args... args);

    int fReady = 0;
    HMODULE fModule = nullptr;
    int fBound = 0;
    std::u16string fPath;
    FARPROC fEntries[kEntryCount] = {};
};
