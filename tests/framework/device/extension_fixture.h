// A printer for the device-extension tests: the printer model's settings
// root and default settings, the printer installed in the spooler stand-in
// (its named objects are real printer data), platform services whose module
// directory holds the test modules, and the two test modules held open so
// that their scripts outlive the driver's loads.
#pragma once

#include "framework/device/extension_manager.h"
#include "tests/framework/device/extension_script.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/test_printer_instance.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class ExtensionTestFactory : public TestOSFactory {
public:
    static ExtensionTestFactory& make() { return *new ExtensionTestFactory; }
    std::u16string moduleDirectory() override;
};

/// Builds a device array as a module lays it out.
class DeviceArray {
public:
    DeviceArray& device(const char* name);
    DeviceArray& tray(const char* name, WORD code, WORD pdlValue);
    DeviceArray& bin(const char* name, WORD code, const char* pjlName);
    /// The bytes, with room after them for as many records as the driver
    /// would ever read, so that a damaged count stays inside the array.
    std::vector<BYTE> bytes() const;
    WORD count() const { return fDevices; }

private:
    template <class Record>
    void append(const Record& record);
    /// Raises the last device's part count.
    void addPart();

    std::vector<BYTE> fBytes;
    size_t fLastDevice = 0;
    WORD fDevices = 0;
};

class ExtensionTest : public ::testing::Test {
protected:
    static const char* const kModuleA;
    static const char* const kModuleB;

    void SetUp() override;
    void TearDown() override;

    /// The script of test module `file`.
    ExtensionScript& script(const char* file);
    /// A description with every string filled, `key` as its key.
    static ExtensionDescription description(const std::string& key, DWORD flags = 0);
    /// Whether module `file` is mapped in the process.
    static bool isMapped(const char* file);
    /// Closes the test's own handle of module `file`.
    void closeModule(const char* file);

    GExtensionManager& manager() { return *fPrinter.extensionHost(); }
    MPersistent* list(DWORD id) { return fPrinter.documentSettings()->findById(id); }
    /// The entries of a list as (index, item text) pairs, text of `textId`.
    std::vector<std::pair<SHORT, std::string>> entries(DWORD listId, DWORD textId);
    /// Stores empty PDL tray and PJL bin maps as the printer's named objects.
    void storeDeviceMaps();

    TemporaryRoot fRoot;
    ExtensionTestFactory* fFactory = nullptr;
    TestPrinterInstance fPrinter;
    std::vector<std::pair<std::string, void*>> fModules;
};
