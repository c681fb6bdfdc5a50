/*
 * Turns the font files a user picked into font DIMMs of a printer. install() lists the location's
 * files, keeps the chosen ones and either copies each .fdx file as a DIMM of its own or imports
 * PFM or PCM files into one new DIMM through a font data file writer. Both ways read their sources
 * first, then take the printer's data lock, claim a free device, store the file and mark the
 * device in use. A device found before that is only provisional.
 */
#include "ui/fontdimm/add_font_dimm_feature.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/core/lock.h"
#include "framework/device/printer_instance.h"
#include "framework/services/os_factory.h"
#include "pipeline/pdl.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/file_system.h"
#include "platform/win32/code_pages.h"
#include "ui/fontdimm/font_data_file_writer.h"
#include "ui/fontdimm/font_file_list.h"
#include "ui/fontdimm/pcm_import.h"
#include "ui/fontdimm/pfm_import.h"

#include <algorithm>
#include <memory>

namespace {

// Devices 6 to 9 are searched for a free place; they index the four zqdim templates of the font
// data file writer.
constexpr int kFirstDimm = 6;
constexpr int kLastDimm = 9;
constexpr int kInUse = 1;
constexpr size_t kLargestFontDataFile = 64535;
constexpr std::string_view kEnd = "FDX";

/// The file's bytes when it is a font data file: shorter than the limit and
/// ending with "FDX"; else empty.
std::vector<BYTE> readFontDataFile(const std::u16string& path) {
    RWFile file(hostPath(path).c_str(), "rb");
    // Refusing files under three bytes keeps the end comparison below inside the buffer.
    if (!file.isValid() || file.bytesLeft() >= kLargestFontDataFile || file.bytesLeft() < kEnd.size())
        return {};
    std::vector<BYTE> bytes(static_cast<size_t>(file.bytesLeft()));
    if (!file.read(bytes.data(), bytes.size()) || !std::equal(kEnd.begin(), kEnd.end(), bytes.end() - 3))
        return {};
    return bytes;
}

/// Writes the new file whole; a part written is removed again.
bool writeCopy(const std::u16string& path, const std::vector<BYTE>& bytes) {
    bool written = false;
    {
        RWFile out(hostPath(path).c_str(), "w+b");
        // A failed flush counts as a failed write; the scope ends the stream before the file is
        // removed.
        written = out.isValid() && out.write(bytes.data(), bytes.size()) && out.Flush();
    }
    if (!written)
        RWCurrentFileSystem().remove(hostPath(path).c_str());
    return written;
}

// Only `text` is folded, so `part` must be given in lower case.
bool contains(std::u16string_view text, std::u16string_view part) {
    return foldCase(std::u16string(text)).find(part) != std::u16string::npos;
}

}  // namespace

std::u16string foldCase(std::u16string name) {
    for (char16_t& c : name) {
        // Letters outside A to Z stay as they are, so names that differ in the case of an accented
        // letter don't match.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return name;
}

GAddFontDimmFeature::GAddFontDimmFeature(GUIContext* context, GPrinterInstance* instance)
    : GFeature(context), fInstance(instance),
      fDevice(findFreeMassStorageDevice(instance, kFirstDimm, kLastDimm)) {}

namespace {

/// Holds the printer's data lock while it lives, shared with every process
/// that opens the printer: sheets open at once each claim a DIMM device
/// and store its file under it, so no DIMM takes another's place.
class PrinterDataHold {
public:
    explicit PrinterDataHold(const GPrinterInstance* instance) {
        GOSFactory* factory = GOSFactory::instance();
        fLock = factory ? factory->printerDataLock(instance) : nullptr;
        // A missing factory or lock leaves the hold false, like a failed lock(), so callers must
        // test it before they claim a device.
        fHeld = fLock && fLock->lock() == 0;
    }
    ~PrinterDataHold() {
        if (fHeld)
            fLock->unlock();
    }
    PrinterDataHold(const PrinterDataHold&) = delete;
    PrinterDataHold& operator=(const PrinterDataHold&) = delete;

    explicit operator bool() const { return fHeld; }

private:
    std::unique_ptr<GLock> fLock;
    bool fHeld = false;
};

/// As findFreeMassStorageDevice judges a device.
bool isFreeDevice(const GPrinterInstance* instance, int device) {
    const int state = getMassStorageDeviceState(instance, device);
    return readMassStorageFontPath(instance, device).empty() || state == 0 || state == 2;
}

}  // namespace

// Needs the lock, else the answer could be outdated at once. If 7 was found earlier and another
// sheet has since stored a path there with state 1, 7 is no longer free and the search starts
// again at 6.
int GAddFontDimmFeature::claimDevice() {
    if (fDevice == kNoMassStorageDevice || !isFreeDevice(fInstance, fDevice))
        fDevice = findFreeMassStorageDevice(fInstance, kFirstDimm, kLastDimm);
    return fDevice;
}

// A device once found is not checked again here; claimDevice() does that under the lock.
int GAddFontDimmFeature::device() {
    if (fDevice == kNoMassStorageDevice)
        fDevice = findFreeMassStorageDevice(fInstance, kFirstDimm, kLastDimm);
    return fDevice;
}

void GAddFontDimmFeature::choose(const std::vector<std::u16string>& names) {
    fErrors.clear();
    fChosen.clear();
    for (const std::u16string& name : names)
        fChosen.push_back(foldCase(name));
}

bool GAddFontDimmFeature::isChosen(const std::u16string& name) const {
    return std::find(fChosen.begin(), fChosen.end(), foldCase(name)) != fChosen.end();
}

const GPdl* GAddFontDimmFeature::pdl() const {
    return fInstance ? dynamic_cast<const GPdl*>(fInstance->pdlWriter()) : nullptr;
}

int GAddFontDimmFeature::install(const std::u16string& location, const std::u16string& pattern) {
    const GFontFileList files(location, pattern);
    std::vector<std::u16string> paths;
    for (size_t i = 0; i < files.count(); ++i) {
        if (isChosen(files.name(i)))
            paths.push_back(files.path(i));
    }
    // A pattern naming *.fdx, even among others, takes the copying way.
    if (!contains(pattern, u"*.fdx"))
        return importFonts(paths, pattern) ? 1 : 0;
    bool added = false;
    // The call stands before || so that a file is tried even after an earlier one was added.
    for (const std::u16string& path : paths)
        added = copyFontDataFile(path) || added;
    return added ? 1 : 0;
}

bool GAddFontDimmFeature::importFonts(const std::vector<std::u16string>& paths, const std::u16string& pattern) {
    if (device() == kNoMassStorageDevice)
        return false;
    GFontDataFileWriter writer(fDevice, fInstance);
    DWORD listId = 0;
    // load() sets the name from the file or a default, so it must come before setName(), which
    // also marks the writer modified and so makes save() write.
    writer.load(listId);
    writer.setName(fName);
    const bool cartridges = contains(pattern, u"*.pcm");
    bool added = false;
    for (const std::u16string& path : paths) {
        if (cartridges) {
            GPCMImport cartridge(path, writer, fErrors, fInstance, pdl());
            if (cartridge.import()) {
                fName = cartridge.title();
                added = true;
            }
        } else {
            GPFMImport font(path, pdl());
            added = importPfmFont(font, writer, fErrors, font.path()) || added;
        }
    }
    if (!added)
        return false;
    // Nothing is written when no device is left: no file stays behind.
    const PrinterDataHold hold(fInstance);
    if (!hold || claimDevice() == kNoMassStorageDevice)
        return false;
    // The claim may have settled on another device than the writer was made with, and save()
    // records the path under the writer's own device.
    writer.moveTo(fDevice);
    setMassStorageDeviceState(fInstance, fDevice, kInUse);
    // The state goes back to 0 after a failed save, so the device counts as free again.
    if (!writer.save()) {
        setMassStorageDeviceState(fInstance, fDevice, 0);
        return false;
    }
    fDevice = findFreeMassStorageDevice(fInstance, kFirstDimm, kLastDimm);
    return true;
}

// The copy goes under a new name of the device's own, so that a file of the
// same name, another DIMM's perhaps, is never overwritten.
bool GAddFontDimmFeature::copyFontDataFile(const std::u16string& path) {
    if (device() == kNoMassStorageDevice)
        return false;
    const std::vector<BYTE> bytes = readFontDataFile(path);
    const PrinterDataHold hold(fInstance);
    if (!hold || claimDevice() == kNoMassStorageDevice)
        return false;
    // The target only supplies a fresh path for the claimed device, so it is made after the claim;
    // the bytes are copied unparsed.
    GFontDataFileWriter target(fDevice, fInstance);
    target.makeDefaultPath();
    if (bytes.empty() || target.path().empty() || !writeCopy(target.path(), bytes)) {
        fErrors.damaged.push_back(narrowText(path, CP_ACP));
        return false;
    }
    writeMassStorageFontPath(fInstance, fDevice, target.path());
    setMassStorageDeviceState(fInstance, fDevice, kInUse);
    fDevice = findFreeMassStorageDevice(fInstance, kFirstDimm, kLastDimm);
    return true;
}
