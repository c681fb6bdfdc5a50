/*
 * Builds and rewrites the font data file of a mass storage device from a list of fonts kept in
 * memory. load() takes the header of the existing file or sets up a new one, readFonts() fills the
 * list once, and the editing methods change the list and mark it modified. save() then lays out
 * the whole image, writes it to a temporary file and renames that over the real one, so the old
 * file stays until the new one is complete.
 */
#include "ui/fontdimm/font_data_file_writer.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/services/byte_cursor.h"
#include "framework/services/os_factory.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/file_system.h"
#include "platform/win32/code_pages.h"

#include <algorithm>
#include <array>

namespace {

// 4 bytes of length, two string fields of 2 + 4 bytes, then weight, italic, pitch, kind, height
// and code count make 26; the codes follow. The kind byte comes after 4 + 12 + 2 + 2 + 1 = 21
// bytes.
constexpr size_t kEntryFixed = 26;
constexpr size_t kKindByte = 21;
constexpr BYTE kFontKind = 2;
constexpr BYTE kDisabled = 0x80;
constexpr size_t kSmallHeader = 36;
constexpr DWORD kNewKeptField = 0x00010000;
/// No font data file comes near this; a larger image is not written.
constexpr size_t kLargestFile = size_t{1} << 24;
constexpr std::string_view kFontDataFileWriterEnd = "FDX";
constexpr const char* kNewVendor = "ZQ Tarrow Lab";
constexpr const char* kNewName = "New Font DIMM";
constexpr int kFontDataFileWriterInUse = 1;

constexpr std::array<const char16_t*, kMassStorageDevices> kTemplates = {
    u"zqrom&&1.fdx", u"zqrom&&2.fdx", u"zqdsk&&1.fdx", u"zqdsk&&2.fdx", u"zqfls&&1.fdx",
    u"zqfls&&2.fdx", u"zqdim&&1.fdx", u"zqdim&&2.fdx", u"zqdim&&3.fdx", u"zqdim&&4.fdx",
};

/// The text at `offset` of `length` bytes, to its NUL or the end of the
/// bytes; empty when it lies outside.
std::string textAt(const std::vector<BYTE>& bytes, size_t offset, size_t length) {
    if (offset >= bytes.size())
        return {};
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto limit = begin + static_cast<std::ptrdiff_t>(std::min(length, bytes.size() - offset));
    return std::string(begin, std::find(begin, limit, BYTE{0}));
}

/// The name as written: the display endings for bold and italic cut off.
std::string storedName(const std::string& name) {
    // A missing ending gives npos, the largest value, so min() picks the ending that comes first,
    // and without either the whole name stays: "Roman -Bd -It" becomes "Roman".
    return name.substr(0, std::min(name.find(" -Bd"), name.find(" -It")));
}

size_t headerSize(size_t fonts) {
    // The fixed fields take 32 bytes and each font a 4-byte slot, so 3 fonts make 44. An empty
    // list still keeps one slot, hence 36.
    return fonts <= 1 ? kSmallHeader : 32 + 4 * fonts;
}

/// Whether a string's length and NUL fit their 16-bit field.
bool fitsLength(const std::string& text) {
    return text.size() < 0xFFFF;
}

}  // namespace

std::vector<BYTE> GFontDataFileWriter::makeEntry(WORD weight, WORD italic, BYTE pitchAndFamily, WORD height,
                                                 const std::vector<WORD>& codes) {
    GLittleEndianBytes out(kEntryFixed + 2 * codes.size());
    out.put32(static_cast<DWORD>(kEntryFixed + 2 * codes.size()));
    for (int i = 0; i < 2; ++i) {
        out.put16(0);  // a string's length and offset, filled in when written
        out.put32(0);
    }
    out.put16(weight);
    out.put16(italic);
    out.put8(pitchAndFamily);
    out.put8(kFontKind);
    out.put16(height);
    out.put16(static_cast<WORD>(codes.size()));
    for (WORD code : codes)
        out.put16(code);
    return out.bytes();
}

GFontDataFileWriter::GFontDataFileWriter(int device, GPrinterInstance* instance)
    : GFontDataFileReader(device, instance), fInstance(instance) {}

GFontDataFileWriter::~GFontDataFileWriter() = default;

const std::vector<BYTE>* GFontDataFileWriter::load(DWORD& listId) {
    // The header is taken only once; a second call must not undo a name set since.
    if (fLoaded)
        return GFontDataFileReader::bytes();
    fLoaded = true;
    if (getMassStorageDeviceState(fInstance, device()) != kFontDataFileWriterInUse || path().empty())
        makeDefaultPath();
    GFontDataFile::open(listId);
    const std::vector<BYTE>* bytes = GFontDataFile::load(listId);
    if (bytes) {
        takeHeader(*bytes);
        return bytes;
    }
    // No bytes means a new file here, not an error.
    fVendor = kNewVendor;
    fName = kNewName;
    return nullptr;
}

void GFontDataFileWriter::takeHeader(const std::vector<BYTE>& bytes) {
    GByteCursor header(bytes);
    fFirstField = header.le32();
    header.le32();
    fCounter = header.le32();
    const WORD nameLength = header.le16();
    const DWORD nameOffset = header.le32();
    const WORD vendorLength = header.le16();
    const DWORD vendorOffset = header.le32();
    fKeptField = header.le32();
    fName = textAt(bytes, nameOffset, nameLength);
    fVendor = textAt(bytes, vendorOffset, vendorLength);
}

void GFontDataFileWriter::setName(const std::string& name) {
    fName = name;
    fModified = true;
}

void GFontDataFileWriter::makeDefaultPath() {
    GOSFactory* factory = GOSFactory::instance();
    // The device indexes the template table, so its range is checked first. On an early return the
    // path stays as it was, and write() refuses an empty one.
    if (!factory || device() < 0 || device() >= kMassStorageDevices)
        return;
    const std::u16string directory = factory->moduleDirectory();
    std::u16string made = factory->uniqueTempName(directory, kTemplates[static_cast<size_t>(device())], 0);
    if (made.empty())
        made = directory + u"\\pdstoreXXX.dat";
    setPath(made);
}

int GFontDataFileWriter::collectFont(const std::string& name, const std::string& selection,
                                     const GFontDataRecord& record, void* writer) {
    std::vector<BYTE> entry = makeEntry(record.weight, record.italic, record.pitchAndFamily, record.height,
                                        record.codes);
    // makeEntry() puts in the plain font kind; the record's own byte replaces it so that its flags
    // survive a rewrite.
    entry[kKindByte] = record.hiddenAndFormat;
    static_cast<GFontDataFileWriter*>(writer)->addFont(name, selection, entry);
    return 1;
}

void GFontDataFileWriter::readFonts() {
    if (fFontsRead)
        return;
    fFontsRead = true;
    DWORD listId = 0;
    load(listId);
    // load() does not open the file a second time, so a file closed since is opened again here.
    if (!isOpen() && GFontDataFile::open(listId))
        GFontDataFile::load(listId);
    // While this is set, addFont() appends without a duplicate check and without marking the list
    // modified.
    fLoading = true;
    enumerateFonts(collectFont, this);
    fLoading = false;
    close();
}

const std::list<GFontDataFileWriter::FontRecord>& GFontDataFileWriter::fonts() {
    readFonts();
    return fFonts;
}

bool GFontDataFileWriter::hasFont(const std::string& name) {
    readFonts();
    return std::any_of(fFonts.begin(), fFonts.end(), [&](const FontRecord& font) { return font.name == name; });
}

bool GFontDataFileWriter::addFont(const std::string& name, const std::string& selection,
                                  const std::vector<BYTE>& entry) {
    if (fLoading) {
        fFonts.push_back({name, selection, entry});
        return true;
    }
    // Shorter entries are refused because setFontEnabled() changes byte 21 and build() copies from
    // byte 16 on.
    if (entry.size() < kEntryFixed || hasFont(name))
        return false;
    fFonts.push_front({name, selection, entry});
    fModified = true;
    return true;
}

void GFontDataFileWriter::removeFont(const std::string& name) {
    readFonts();
    const size_t removed = std::erase_if(fFonts, [&](const FontRecord& font) { return font.name == name; });
    if (removed)
        fModified = true;
}

bool GFontDataFileWriter::setFontEnabled(const std::string& name, bool enable) {
    readFonts();
    for (FontRecord& font : fFonts) {
        if (font.name != name)
            continue;
        // Only the top bit changes: 0x02 becomes 0x82 when disabled and 0x02 again when enabled.
        font.entry[kKindByte] = static_cast<BYTE>(enable ? font.entry[kKindByte] & ~kDisabled
                                                         : font.entry[kKindByte] | kDisabled);
        fModified = true;
        return true;
    }
    return false;
}

bool GFontDataFileWriter::save() {
    if (!fModified)
        return true;
    // After a failed write the list stays modified, so a later save() tries again.
    if (!write())
        return false;
    fModified = false;
    return true;
}

bool GFontDataFileWriter::build(GLittleEndianBytes& out) const {
    const size_t header = headerSize(fFonts.size());
    if (!fitsLength(fName) || !fitsLength(fVendor))
        return false;
    out.put32(fFirstField);
    // With one font and 13 characters each in name and vendor, the name starts at 36, the vendor
    // at 36 + 14 = 50 and the first entry at 64, the value put here.
    out.put32(static_cast<DWORD>(header + fName.size() + 1 + fVendor.size() + 1));
    // The image carries the next count; the member follows only once the file is in place.
    out.put32(fCounter + 1);
    out.put16(static_cast<WORD>(fName.size() + 1));
    out.put32(static_cast<DWORD>(header));
    out.put16(static_cast<WORD>(fVendor.size() + 1));
    out.put32(static_cast<DWORD>(header + fName.size() + 1));
    out.put32(fKeptField);
    out.put32(static_cast<DWORD>(fFonts.size()));
    // Reserves the font slots as zeros; each font's slot is patched below with its entry's offset
    // in the file.
    while (out.size() < header)
        out.put32(0);
    out.putText(fName);
    out.putText(fVendor);
    size_t slot = 32;
    for (const FontRecord& font : fFonts) {
        const std::string name = storedName(font.name);
        if (!fitsLength(name) || !fitsLength(font.selection))
            return false;
        const DWORD length = static_cast<DWORD>(font.entry.size());
        out.patch32(slot, static_cast<DWORD>(out.size()));
        slot += 4;
        out.put32(length);
        out.put16(static_cast<WORD>(name.size() + 1));
        // String offsets count from the entry's start. The name follows the entry directly, so its
        // offset equals the entry's length; with 28 bytes and a name of 5 characters the selection
        // lies at 28 + 6 = 34.
        out.put32(length);
        out.put16(static_cast<WORD>(font.selection.size() + 1));
        out.put32(static_cast<DWORD>(length + name.size() + 1));
        // The first 16 bytes, the length and both string fields, were just written with their real
        // values.
        out.putBytes(font.entry.data() + 16, font.entry.size() - 16);
        out.putText(name);
        out.putText(font.selection);
    }
    out.putBytes(reinterpret_cast<const BYTE*>(kFontDataFileWriterEnd.data()), kFontDataFileWriterEnd.size());
    return out.ok();
}

bool GFontDataFileWriter::write() {
    // The fonts must be in memory before the file is closed and replaced.
    readFonts();
    close();
    GOSFactory* factory = GOSFactory::instance();
    GLittleEndianBytes image(kLargestFile);
    if (!factory || path().empty() || !build(image))
        return false;
    const size_t separator = path().rfind(factory->pathSeparator());
    const std::u16string directory = separator == std::u16string::npos ? u"" : path().substr(0, separator);
    // A temporary file in the same directory keeps the rename within one volume.
    const std::u16string temporary = factory->uniqueTempName(directory, u"pd&&&&&&.tmp", 1);
    if (temporary.empty())
        return false;
    bool written = false;
    {
        RWFile file(hostPath(temporary).c_str(), "w+b");
        written = file.isValid() && file.write(image.bytes().data(), image.size()) && file.Flush();
    }
    RWFileSystem& files = RWCurrentFileSystem();
    if (!written || !files.rename(hostPath(temporary).c_str(), hostPath(path()).c_str())) {
        files.remove(hostPath(temporary).c_str());
        return false;
    }
    ++fCounter;
    // The path is recorded only after the rename, so a failed write leaves the device's stored
    // path alone.
    writeMassStorageFontPath(fInstance, device(), path());
    return true;
}
