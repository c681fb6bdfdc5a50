#include "ui/fontdimm/font_dimm_list_feature.h"

#include "fonts/font_data_file_reader.h"
#include "fonts/mass_storage_fonts.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/services/byte_cursor.h"
#include "framework/services/os_factory.h"
#include "platform/win32/code_pages.h"
#include "ui/fontdimm/font_data_file_writer.h"

#include <algorithm>

namespace {

constexpr int kFontDimmListFeatureFirstDimm = 6;
constexpr int kFontDimmListFeatureLastDimm = 9;
constexpr int kActive = 1;
constexpr int kRemoved = 2;
constexpr BYTE kFontDimmListFeatureDisabled = 0x80;
constexpr size_t kNameLength = 12;

int addFont(const std::string& name, const std::string&, const GFontDataRecord& record, void* dimm) {
    static_cast<GNamedValueList*>(dimm)->add(widenText(name, CP_ACP), (record.hiddenAndFormat & kFontDimmListFeatureDisabled) ? 0 : 1);
    return 1;
}

/// The DIMM name of a loaded file when its offset lies inside the header
/// block; none otherwise.
bool dimmName(const std::vector<BYTE>& bytes, std::string& name) {
    GByteCursor header(bytes);
    const DWORD block = header.seek(4).le32();
    const WORD length = header.seek(kNameLength).le16();
    const DWORD offset = header.le32();
    if (!header.ok() || offset >= block || offset >= bytes.size())
        return false;
    const auto begin = bytes.begin() + offset;
    const auto limit = begin + static_cast<std::ptrdiff_t>(std::min<size_t>(length, bytes.size() - offset));
    name.assign(begin, std::find(begin, limit, BYTE{0}));
    return true;
}

}  // namespace

GFontDimmListFeature::GFontDimmListFeature(GUIContext* context, GPrinterInstance* instance)
    : GFeature(context), fInstance(instance) {}

std::unique_ptr<GNamedValueList> GFontDimmListFeature::readDimm(int device) const {
    GFontDataFileReader reader(device, fInstance);
    DWORD listId = 0;
    std::string name;
    if (!reader.open(listId) || !reader.load(listId) || !dimmName(*reader.bytes(), name))
        return nullptr;
    auto dimm = std::make_unique<GNamedValueList>(widenText(name, CP_ACP), reader.path(), device);
    reader.enumerateFonts(addFont, dimm.get());
    dimm->setModified(0);
    return dimm;
}

void GFontDimmListFeature::rebuild() {
    fDimms.clear();
    for (int device = kFontDimmListFeatureFirstDimm; device <= kFontDimmListFeatureLastDimm; ++device) {
        if (getMassStorageDeviceState(fInstance, device) != kActive)
            continue;
        if (std::unique_ptr<GNamedValueList> dimm = readDimm(device))
            addDimm(std::move(dimm));
    }
}

bool GFontDimmListFeature::hasFreeDevice() const {
    return findFreeMassStorageDevice(fInstance, kFontDimmListFeatureFirstDimm, kFontDimmListFeatureLastDimm) != kNoMassStorageDevice;
}

void GFontDimmListFeature::addDimm(std::unique_ptr<GNamedValueList> dimm) {
    if (dimm)
        fDimms.push_back(std::move(dimm));
}

void GFontDimmListFeature::removeDimm(size_t index) {
    if (index >= fDimms.size())
        return;
    setMassStorageDeviceState(fInstance, fDimms[index]->kind(), kRemoved);
    fRemoved.push_back(std::move(fDimms[index]));
    fDimms.erase(fDimms.begin() + static_cast<std::ptrdiff_t>(index));
}

// A removal made the cached font lists stale: an empty set of added fonts
// makes the printer read them from the files again.
void GFontDimmListFeature::storeEmptyAddedFonts() const {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return;
    const GDeviceFontListComposite empty;
    factory->storeObject(fInstance, u"AddedFonts", &empty);
}

void GFontDimmListFeature::writeFlags(const GNamedValueList& dimm) const {
    GFontDataFileWriter writer(dimm.kind(), fInstance);
    DWORD listId = 0;
    writer.load(listId);
    std::u16string name;
    for (int i = 0; i < dimm.count(); ++i) {
        const int enabled = dimm.itemAt(i, name);
        writer.setFontEnabled(narrowText(name, CP_ACP), enabled != 0);
    }
    writer.save();
}

void GFontDimmListFeature::commit() {
    fCommittedNames.clear();
    for (const auto& dimm : fDimms)
        fCommittedNames.push_back(dimm->name());
    if (!fRemoved.empty())
        storeEmptyAddedFonts();
    fRemoved.clear();
    for (const auto& dimm : fDimms) {
        if (dimm->modified()) {
            writeFlags(*dimm);
            dimm->setModified(0);
        }
    }
}

// A DIMM removed since the last commit comes back as it was: its path and
// its active state.
void GFontDimmListFeature::cancel() {
    std::erase_if(fDimms, [&](const std::unique_ptr<GNamedValueList>& dimm) {
        const bool added = std::find(fCommittedNames.begin(), fCommittedNames.end(), dimm->name()) ==
                           fCommittedNames.end();
        if (added)
            setMassStorageDeviceState(fInstance, dimm->kind(), kRemoved);
        return added;
    });
    for (const auto& dimm : fRemoved) {
        writeMassStorageFontPath(fInstance, dimm->kind(), dimm->location());
        setMassStorageDeviceState(fInstance, dimm->kind(), kActive);
    }
    fRemoved.clear();
}
