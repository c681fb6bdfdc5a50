#include "fonts/mass_storage_fonts.h"

#include "framework/device/device_font_description.h"
#include "framework/device/printer_instance.h"
#include "framework/services/os_factory.h"
#include "framework/settings/setting_ids.h"

#include <array>

namespace {

struct Device {
    const char16_t* pathSetting;
    DWORD listId;
    LONG location;
};

constexpr std::array<Device, kMassStorageDevices> kDevices = {{
    {u"ROMAddOnFonts1", setting::romAddOnFontList1, GDeviceFontDescription::kRomAddOn},
    {u"ROMAddOnFonts2", setting::romAddOnFontList2, GDeviceFontDescription::kRomAddOn},
    {u"DiskFonts1", setting::diskFontList1, GDeviceFontDescription::kPrinterDisk},
    {u"DiskFonts2", setting::diskFontList2, GDeviceFontDescription::kPrinterDisk},
    {u"FlashFonts1", setting::flashFontList1, GDeviceFontDescription::kFlash},
    {u"FlashFonts2", setting::flashFontList2, GDeviceFontDescription::kFlash},
    {u"DIMMFonts1", setting::dimmFontList1, GDeviceFontDescription::kFontDimm},
    {u"DIMMFonts2", setting::dimmFontList2, GDeviceFontDescription::kFontDimm},
    {u"DIMMFonts3", setting::dimmFontList3, GDeviceFontDescription::kFontDimm},
    {u"DIMMFonts4", setting::dimmFontList4, GDeviceFontDescription::kFontDimm},
}};

constexpr const char16_t* kMassStorageFontsName = u"MassStorageFonts";

const Device* deviceEntry(int device) {
    if (device < 0 || device >= kMassStorageDevices)
        return nullptr;
    return &kDevices[static_cast<size_t>(device)];
}

}  // namespace

const char16_t* massStorageFontPathSetting(int device) {
    const Device* entry = deviceEntry(device);
    return entry ? entry->pathSetting : nullptr;
}

DWORD massStorageFontListId(int device) {
    const Device* entry = deviceEntry(device);
    return entry ? entry->listId : 0;
}

LONG massStorageFontLocation(int device) {
    const Device* entry = deviceEntry(device);
    return entry ? entry->location : 0;
}

void writeMassStorageFontPath(const GPrinterInstance* instance, int device, const std::u16string& path) {
    GOSFactory* factory = GOSFactory::instance();
    const char16_t* setting = massStorageFontPathSetting(device);
    if (!factory || !setting)
        return;
    const std::u16string directory = factory->moduleDirectory();
    std::u16string stored = path;
    if (!directory.empty() && path.size() > directory.size() && path.starts_with(directory) &&
        path[directory.size()] == factory->pathSeparator())
        stored = path.substr(directory.size() + 1);
    factory->setPrinterDataString(instance, setting, stored);
}

std::u16string readMassStorageFontPath(const GPrinterInstance* instance, int device) {
    GOSFactory* factory = GOSFactory::instance();
    const char16_t* setting = massStorageFontPathSetting(device);
    if (!factory || !setting)
        return {};
    std::u16string path = factory->printerDataString(instance, setting, u"");
    if (!path.empty() && path.find(factory->pathSeparator()) == std::u16string::npos)
        path = factory->moduleDirectory() + factory->pathSeparator() + path;
    return path;
}

bool isMassStorageFontsEnabled(const GPrinterInstance* instance) {
    GOSFactory* factory = GOSFactory::instance();
    return factory && factory->printerDataNumber(instance, kMassStorageFontsName, 0) == 1;
}

void setMassStorageFontsEnabled(const GPrinterInstance* instance, int flag) {
    if (GOSFactory* factory = GOSFactory::instance())
        factory->setPrinterDataNumber(instance, kMassStorageFontsName, flag == 1 ? 1 : 0);
}

int getMassStorageDeviceState(const GPrinterInstance* instance, int device) {
    return instance ? instance->massStorageState(device) : 0;
}

int setMassStorageDeviceState(GPrinterInstance* instance, int device, int state) {
    if (instance)
        instance->setMassStorageState(device, state);
    return 1;
}

int findFreeMassStorageDevice(const GPrinterInstance* instance, int first, int last) {
    if (first < 0 || last >= kMassStorageDevices)
        return kNoMassStorageDevice;
    for (int device = first; device <= last; ++device) {
        if (readMassStorageFontPath(instance, device).empty())
            return device;
    }
    for (int device = first; device <= last; ++device) {
        const int state = getMassStorageDeviceState(instance, device);
        if (state == 0 || state == 2)
            return device;
    }
    return kNoMassStorageDevice;
}

int updateMassStorageFontsSetting(GPrinterInstance* instance) {
    return instance ? instance->updateMassStorageFontsSetting() : 0;
}
