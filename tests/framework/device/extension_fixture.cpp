/*
 * Sets up a printer with settings, maps and class registration, and builds the device arrays that
 * test modules hand to the driver. The fixture opens both modules itself, so the script a test
 * fills in is the one the driver finds when it loads the same file from the module directory.
 * DeviceArray packs raw records one after another, each device followed by its parts. Class
 * registration comes first in SetUp and is undone last in TearDown.
 */
#include "tests/framework/device/extension_fixture.h"

#include "framework/core/framework_classes.h"
#include "framework/settings/association.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphics_classes.h"
#include "model/printer_model.h"
#include "pipeline/pipeline_classes.h"
#include "tests/platform/installed_printer.h"
#include "tests/support/build_paths.h"

#include <dlfcn.h>

#include <cstring>

const char* const ExtensionTest::kModuleA = "pdexta.so";
const char* const ExtensionTest::kModuleB = "pdextb.so";

namespace {

std::string modulePath(const char* file) {
    return std::string(kExtensionDir) + "/" + file;
}

constexpr size_t kRoom = 64 * 1024;

}  // namespace

// Names the folder that modulePath uses too, so a bare file name given to the driver leads to the
// module the fixture holds open.
std::u16string ExtensionTestFactory::moduleDirectory() {
    const std::string directory = kExtensionDir;
    return std::u16string(directory.begin(), directory.end());
}

// Copies the record's raw bytes to the end. Name pointers are copied as pointers, so the strings
// must outlive the array.
template <class Record>
void DeviceArray::append(const Record& record) {
    const size_t at = fBytes.size();
    fBytes.resize(at + sizeof record);
    std::memcpy(fBytes.data() + at, &record, sizeof record);
}

DeviceArray& DeviceArray::device(const char* name) {
    // An offset and not a pointer, because the vector may move its bytes as it grows.
    fLastDevice = fBytes.size();
    append(ExtensionDeviceRecord{name, 0, 0});
    ++fDevices;
    return *this;
}

// Needs a device() call before it. The record is copied out, changed and copied back, since a
// position in a byte vector need not be aligned for it. A device given three trays ends with a
// part count of 3.
void DeviceArray::addPart() {
    ExtensionDeviceRecord record;
    std::memcpy(&record, fBytes.data() + fLastDevice, sizeof record);
    ++record.partCount;
    std::memcpy(fBytes.data() + fLastDevice, &record, sizeof record);
}

DeviceArray& DeviceArray::tray(const char* name, WORD code, WORD pdlValue) {
    addPart();
    append(ExtensionTrayRecord{name, code, pdlValue});
    return *this;
}

DeviceArray& DeviceArray::bin(const char* name, WORD code, const char* pjlName) {
    addPart();
    append(ExtensionBinRecord{name, code, 0, pjlName});
    return *this;
}

std::vector<BYTE> DeviceArray::bytes() const {
    std::vector<BYTE> bytes = fBytes;
    // The added 65536 bytes are zero. They go on a copy, so the builder can still take more
    // records.
    bytes.resize(fBytes.size() + kRoom);
    return bytes;
}

void ExtensionTest::SetUp() {
    registerFrameworkClasses();
    registerGraphicsClasses();
    registerPipelineClasses();
    fFactory = &ExtensionTestFactory::make();
    ASSERT_TRUE(installPrinter());
    fPrinter.setPrinterName(u"Office Laser");
    fPrinter.setSettingsRoot(buildSettingsRoot());
    fPrinter.setOSTrayMap(buildTrayMap());
    fPrinter.setDocumentSettings(buildSettingsGroup());
    for (const char* file : {kModuleA, kModuleB}) {
        // RTLD_LOCAL keeps the modules' symbols apart; both export the same script function, which
        // is looked up through each handle.
        void* handle = dlopen(modulePath(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        fModules.emplace_back(file, handle);
    }
}

void ExtensionTest::TearDown() {
    for (auto& [file, handle] : fModules) {
        // closeModule leaves a null handle behind, which must not be closed again.
        if (handle)
            dlclose(handle);
    }
    unregisterPipelineClasses();
    unregisterGraphicsClasses();
    unregisterFrameworkClasses();
}

// The script lives inside the module, so the reference is good only while the module stays mapped.
// Call it before closeModule.
ExtensionScript& ExtensionTest::script(const char* file) {
    for (auto& [name, handle] : fModules) {
        if (name == file)
            return *reinterpret_cast<ExtensionScriptExport>(dlsym(handle, "pdExtensionScript"))();
    }
    throw std::runtime_error("no such test module");
}

ExtensionDescription ExtensionTest::description(const std::string& key, DWORD flags) {
    ExtensionDescription description{};
    std::strcpy(description.string1, "Paper Deck");
    // The struct starts zeroed and the copy stops one byte short, so a long key is cut but still
    // terminated.
    std::strncpy(description.key, key.c_str(), sizeof description.key - 1);
    std::strcpy(description.string3, "3");
    std::strcpy(description.string4, "4");
    std::strcpy(description.jobModule, kModuleA);
    std::strcpy(description.string6, "6");
    std::strcpy(description.string7, "7");
    description.flags = flags;
    return description;
}

bool ExtensionTest::isMapped(const char* file) {
    void* handle = dlopen(modulePath(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing, but a hit still adds a reference, which is given back here so
    // that asking does not keep the module mapped.
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Gives up the fixture's reference; the module stays mapped for as long as the driver holds one of
// its own.
void ExtensionTest::closeModule(const char* file) {
    for (auto& [name, handle] : fModules) {
        if (name == file && handle) {
            dlclose(handle);
            handle = nullptr;
        }
    }
}

std::vector<std::pair<SHORT, std::string>> ExtensionTest::entries(DWORD listId, DWORD textId) {
    std::vector<std::pair<SHORT, std::string>> found;
    MPersistent* entries = list(listId);
    if (!entries)
        return found;
    const auto children = entries->createIterator();
    while (children->advance()) {
        const auto* index = static_cast<GValueAttribute*>(children->current()->findById(setting::extensionIndex));
        const auto* text = static_cast<GStringAttribute*>(children->current()->findById(textId));
        // A missing index reads as -1 and a missing text as a dash, so the placeholder entry shows
        // up as 100 with a dash. A missing list gives an empty result.
        found.emplace_back(index ? index->value() : -1, text ? std::string(text->value().data()) : std::string("-"));
    }
    return found;
}

// Without these maps, installing an input device answers 7, so tests that add trays or bins store
// them first.
void ExtensionTest::storeDeviceMaps() {
    const MAssociationList pdlTrays(85), pjlBins(93);
    ASSERT_EQ(fFactory->storeObject(&fPrinter, u"DEKPDLTrayMap", &pdlTrays), 1);
    ASSERT_EQ(fFactory->storeObject(&fPrinter, u"DEKPJLBinMap", &pjlBins), 1);
}
