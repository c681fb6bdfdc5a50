// The printer instance's added fonts: the font lists of the printer's
// mass-storage devices, kept as the named object "AddedFonts".
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/font_data_reader.h"
#include "framework/device/printer_instance.h"
#include "framework/services/os_factory.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr const char16_t* kAddedFontsName = u"AddedFonts";
constexpr const char16_t* kDisabledDevicesName = u"DisabledMSDs";
constexpr const char16_t* kAddedFontsMassStorageFontsName = u"MassStorageFonts";
constexpr int kAddedFontsDevices = 10;
/// Devices 0 to 5 take part unless disabled; the others (the font DIMMs)
/// only when enabled.
constexpr int kLastDefaultDevice = 5;
constexpr int kEnabled = 1;
/// The state bit the user's switching off sets.
constexpr int kSwitchedOff = 2;
/// "DisabledMSDs" as a whole of -1 was never a set of states.
constexpr DWORD kNoStates = 0xFFFFFFFF;
/// The font lists of the mass-storage devices, by their source ids.
constexpr std::array<DWORD, kAddedFontsDevices> kMassStorageListIds = {
    setting::romAddOnFontList1, setting::romAddOnFontList2, setting::diskFontList1, setting::diskFontList2,
    setting::flashFontList1,    setting::flashFontList2,    setting::dimmFontList1, setting::dimmFontList2,
    setting::dimmFontList3,     setting::dimmFontList4};

bool isEmpty(const GDeviceFontListComposite* lists) {
    return !lists || lists->entries() == 0;
}

DWORD storedStates(GOSFactory& factory, const GPrinterInstance* instance) {
    const DWORD states = factory.printerDataNumber(instance, kDisabledDevicesName, 0);
    return states == kNoStates ? 0 : states;
}

bool isValidDevice(int device) {
    return device >= 0 && device < kAddedFontsDevices;
}

}  // namespace

int GPrinterInstance::massStorageState(int device) const {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory || !isValidDevice(device))
        return 0;
    return static_cast<int>((storedStates(*factory, this) >> (2 * device)) & 3);
}

void GPrinterInstance::setMassStorageState(int device, int state) {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory || !isValidDevice(device) || massStorageState(device) == state)
        return;
    DWORD states = storedStates(*factory, this);
    states = (states & ~(3u << (2 * device))) | (static_cast<DWORD>(state & 3) << (2 * device));
    factory->setPrinterDataNumber(this, kDisabledDevicesName, states);
}

int GPrinterInstance::updateMassStorageFontsSetting() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return 0;
    bool any = false;
    for (int device = 0; device < kAddedFontsDevices && !any; ++device) {
        const std::unique_ptr<GFontDataReader> reader = factory->createFontDataReader(this, device);
        const bool switchedOff = device > kLastDefaultDevice && (massStorageState(device) & kSwitchedOff) != 0;
        any = reader && reader->namesFontFile() && !switchedOff;
    }
    const DWORD value = any ? 1 : 0;
    if (factory->printerDataNumber(this, kAddedFontsMassStorageFontsName, 0) == value)
        return 0;
    factory->setPrinterDataNumber(this, kAddedFontsMassStorageFontsName, value);
    return 1;
}

bool GPrinterInstance::takeFontList(GDeviceFontListComposite& lists, std::unique_ptr<GDeviceFontList> list) {
    if (!list)
        return false;
    const auto* held = dynamic_cast<const GDeviceFontList*>(lists.findById(list->objectId()));
    if (held && held->sourceStamp() >= list->sourceStamp())
        return false;
    if (held)
        deleteIfUnheld(lists.removeById(list->objectId()));
    lists.add(list.release());
    return true;
}

std::unique_ptr<GDeviceFontListComposite> GPrinterInstance::refreshAddedFonts() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return nullptr;
    std::unique_ptr<MPersistent> restored = factory->restoreObject(this, kAddedFontsName, 0);
    std::unique_ptr<GDeviceFontListComposite> lists(dynamic_cast<GDeviceFontListComposite*>(restored.get()));
    if (lists)
        restored.release();
    updateMassStorageFontsSetting();
    if (factory->printerDataNumber(this, kAddedFontsMassStorageFontsName, 0) != 1 && isEmpty(lists.get()))
        return lists;
    bool changed = false;
    std::vector<DWORD> taken;
    for (int device = 0; device < kAddedFontsDevices; ++device) {
        const std::unique_ptr<GFontDataReader> reader = factory->createFontDataReader(this, device);
        const bool hasData = reader && reader->hasFontData();
        const int state = massStorageState(device);
        if (hasData && (state == kEnabled || (state == 0 && device <= kLastDefaultDevice))) {
            setMassStorageState(device, kEnabled);
            if (!lists) {
                lists = std::make_unique<GDeviceFontListComposite>();
                changed = true;
            }
            std::unique_ptr<GDeviceFontList> list = reader->takeFontList();
            if (list)
                taken.push_back(list->objectId());
            changed = takeFontList(*lists, std::move(list)) || changed;
        } else if (!hasData) {
            setMassStorageState(device, 0);
        }
    }
    // A list whose device gave no data is gone from the printer, unless the
    // printer is another machine's, whose devices this one cannot see.
    if (lists && !isRemotePrinter()) {
        for (const DWORD id : kMassStorageListIds) {
            if (std::find(taken.begin(), taken.end(), id) == taken.end() && lists->findById(id)) {
                deleteIfUnheld(lists->removeById(id));
                changed = true;
            }
        }
    }
    if (changed && lists) {
        if (lists->entries() > 0)
            factory->setPrinterDataNumber(this, kAddedFontsMassStorageFontsName, 1);
        factory->storeObject(this, kAddedFontsName, lists.get());
    }
    return lists;
}

void GPrinterInstance::applyAddedFonts(const GDeviceFontListComposite* lists) {
    const GConfiguration* configuration = this->configuration();
    auto* resident = dynamic_cast<GDeviceFontListComposite*>(
        configuration ? configuration->findById(setting::deviceFontLists) : nullptr);
    if (!resident)
        return;
    for (const DWORD id : kMassStorageListIds) {
        if (isEmpty(lists) || !lists->findById(id))
            deleteIfUnheld(resident->removeById(id));
    }
    if (lists)
        resident->mergeFrom(*lists);
}
