#include "fonts/font_data_file_reader.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/device/device_font_description.h"
#include "framework/device/device_font_list.h"
#include "framework/services/byte_cursor.h"

#include <algorithm>
#include <optional>

namespace {

constexpr size_t kRecordCountOffset = 28;
constexpr size_t kRecordOffsets = 32;
constexpr size_t kMaxCodes = 16;
constexpr BYTE kHidden = 0x80;
constexpr LONG kUnicodeKind = 16;
constexpr WORD kUnicodeCode = 207;
constexpr LONG kSymbolKind = 3;
constexpr WORD kFontDataFileReaderBold = 700;

struct CodeKind {
    WORD code;
    LONG kind;
};

constexpr CodeKind kCodeKinds[] = {
    {5, 3},     {6, 53},    {7, 55},    {8, 54},    {51, 9},    {52, 9},    {53, 9},    {54, 9},
    {58, 9},    {214, 9},   {55, 7},    {153, 7},   {211, 7},   {56, 12},   {215, 12},  {57, 8},
    {213, 8},   {101, 4},   {102, 4},   {106, 4},   {107, 4},   {210, 4},   {103, 5},   {208, 5},
    {105, 6},   {152, 6},   {212, 6},   {108, 14},  {151, 14},  {209, 14},  {201, 15},  {202, 17},
    {203, 18},  {204, 19},  {205, 21},  {206, 23},  {207, 16},  {216, 22},  {217, 20},
};

/// The text of `length` bytes at `offset`, up to its first NUL; none when
/// the bytes lie outside the file.
std::optional<std::string> textAt(const GByteCursor& file, size_t offset, size_t length) {
    GByteCursor text = file.slice(offset, length);
    if (!text.ok())
        return std::nullopt;
    const std::span<const BYTE> bytes = text.bytes();
    const auto end = std::find(bytes.begin(), bytes.end(), BYTE{0});
    return std::string(bytes.begin(), end);
}

/// The family class when the byte names one of the five, else 0.
LONG familyOf(BYTE pitchAndFamily) {
    const LONG family = pitchAndFamily & 0xF0;
    return family >= 16 && family <= 80 ? family : 0;
}

LONG scalableKindOf(BYTE hiddenAndFormat) {
    switch (hiddenAndFormat & 0x7F) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 5;
    default:
        return 0;
    }
}

/// The kinds of the record's codes, and the font's own kind: a font of more
/// than one code set (the second no symbol set) is a Unicode font.
std::vector<LONG> kindsOf(const std::vector<WORD>& codes, LONG& ownKind) {
    std::vector<LONG> kinds;
    for (WORD code : codes)
        kinds.push_back(GFontDataFileReader::fontKindForCode(code));
    if (kinds.size() == 1 || kinds[1] == kSymbolKind) {
        ownKind = kinds[0];
        return kinds;
    }
    ownKind = kUnicodeKind;
    if (std::find(codes.begin(), codes.end(), kUnicodeCode) == codes.end())
        kinds.push_back(kUnicodeKind);
    return kinds;
}

}  // namespace

LONG GFontDataFileReader::fontKindForCode(WORD code) {
    for (const CodeKind& entry : kCodeKinds) {
        if (entry.code == code)
            return entry.kind;
    }
    return 0;
}

bool GFontDataFileReader::ensureLoaded() {
    if (!isOpen())
        return false;
    DWORD listId = 0;
    return bytes() || load(listId);
}

std::unique_ptr<GDeviceFontList> GFontDataFileReader::buildFontList() {
    if (!ensureLoaded())
        return nullptr;
    GByteCursor header(*bytes());
    header.seek(kRecordCountOffset).le32();
    if (!header.ok())
        return nullptr;
    auto list = std::make_unique<GDeviceFontList>(massStorageFontListId(device()));
    parse(list.get());
    list->setSourceStamp(sourceStamp());
    return list;
}

int GFontDataFileReader::enumerateFonts(EnumerateCallback callback, void* caller) {
    fTotal = 0;
    if (!callback || !ensureLoaded())
        return 0;
    fCallback = callback;
    fCaller = caller;
    parse(nullptr);
    fCallback = nullptr;
    fCaller = nullptr;
    return fTotal;
}

// The record count is bounded by the offsets the file holds: an offset past
// the loaded bytes ends the walk.
void GFontDataFileReader::parse(GDeviceFontList* list) {
    GByteCursor file(*bytes());
    const DWORD count = file.seek(kRecordCountOffset).le32();
    for (DWORD i = 0; i < count && file.ok(); ++i) {
        const DWORD offset = file.seek(kRecordOffsets + 4 * size_t{i}).le32();
        if (!file.ok() || !parseRecord(offset, list))
            break;
    }
}

bool GFontDataFileReader::parseRecord(size_t offset, GDeviceFontList* list) {
    const GByteCursor file(*bytes());
    GByteCursor record = file.sliceFrom(offset);
    GFontDataRecord fields;
    record.skip(4);
    const WORD nameLength = record.le16();
    const DWORD nameOffset = record.le32();
    const WORD selectionLength = record.le16();
    const DWORD selectionOffset = record.le32();
    fields.weight = record.le16();
    fields.italic = record.le16();
    fields.pitchAndFamily = record.u8();
    fields.hiddenAndFormat = record.u8();
    fields.height = record.le16();
    fields.codeCount = record.le16();
    const size_t kept = std::min<size_t>(fields.codeCount, kMaxCodes);
    for (size_t c = 0; c < kept; ++c)
        fields.codes.push_back(record.le16());
    if (!record.ok())
        return false;
    if ((list && (fields.hiddenAndFormat & kHidden)) || fields.codeCount == 0)
        return true;

    const std::optional<std::string> name = textAt(file, offset + nameOffset, nameLength);
    const std::optional<std::string> selection = textAt(file, offset + selectionOffset, selectionLength);
    if (!name || !selection)
        return false;
    if (!list) {
        std::string styled = *name;
        if (fields.weight >= kFontDataFileReaderBold)
            styled += " -Bd";
        if (fields.italic != 0)
            styled += " -It";
        fTotal += fCallback(styled, *selection, fields, fCaller);
        return true;
    }
    LONG ownKind = 0;
    const std::vector<LONG> kinds = kindsOf(fields.codes, ownKind);
    const LONG scalable = scalableKindOf(fields.hiddenAndFormat);
    const LONG fixedPitch = scalable == 0 ? 1 : (fields.pitchAndFamily & 1);
    list->addFont(GDeviceFontDescription(RWCString(*name), RWCString(*selection), ownKind, kinds, fields.weight,
                                         fields.italic, familyOf(fields.pitchAndFamily), fixedPitch, scalable,
                                         static_cast<SHORT>(fields.height), 0, massStorageFontLocation(device())));
    return true;
}
