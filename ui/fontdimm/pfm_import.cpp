#include "ui/fontdimm/pfm_import.h"

#include "framework/services/byte_cursor.h"
#include "pipeline/pdl.h"
#include "platform/toolsh/file.h"
#include "platform/win32/code_pages.h"
#include "ui/fontdimm/character_set_codes.h"
#include "ui/fontdimm/font_data_file_writer.h"
#include "ui/fontdimm/screen_font.h"

#include <algorithm>
#include <optional>

namespace {

// PFM header fields.
constexpr size_t kItalic = 80;
constexpr size_t kWeight = 83;
constexpr size_t kCharSet = 85;
constexpr size_t kPixelHeight = 88;
constexpr size_t kPitchAndFamily = 90;
constexpr size_t kFirstChar = 95;
constexpr size_t kLastChar = 96;
constexpr size_t kDevice = 101;
constexpr size_t kFace = 105;
constexpr size_t kExtension = 117;
constexpr size_t kWidthTable = 121;
constexpr size_t kDriverInfoField = 22;
constexpr size_t kSelectionField = 8;

constexpr std::string_view kOtherWriterMark = "~XL~";
constexpr WORD kUnicodeCode = 207;
constexpr WORD kBold = 700;

/// The string at `offset` up to its NUL; none when the offset lies outside
/// or the file ends before the NUL.
std::optional<std::string> stringAt(std::span<const BYTE> file, size_t offset) {
    if (offset >= file.size())
        return std::nullopt;
    const auto begin = file.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, file.end(), BYTE{0});
    if (end == file.end())
        return std::nullopt;
    return std::string(begin, end);
}

std::optional<DWORD> le32At(std::span<const BYTE> file, size_t offset) {
    GByteCursor cursor(file);
    const DWORD value = cursor.seek(offset).le32();
    return cursor.ok() ? std::optional<DWORD>(value) : std::nullopt;
}

/// The part between the second and third "!" (to the end without a third);
/// the whole string when it has no second one.
std::string bangPart(const std::string& selection) {
    const size_t first = selection.find('!');
    const size_t second = first == std::string::npos ? first : selection.find('!', first + 1);
    if (second == std::string::npos)
        return selection;
    const size_t third = selection.find('!', second + 1);
    return selection.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
}

}  // namespace

GPFMImport::GPFMImport(std::u16string path, const GPdl* writer) : fPath(std::move(path)), fWriter(writer) {}

bool GPFMImport::import() {
    RWFile file(hostPath(fPath).c_str(), "rb");
    if (!file.isValid() || file.bytesLeft() >= kLargestFile)
        return false;
    std::vector<BYTE> bytes(static_cast<size_t>(file.bytesLeft()));
    if (!file.read(bytes.data(), bytes.size()) || !convert(bytes))
        return false;
    installScreenFont(fPath, fFaceName, fErrorText);
    fInstalled = isScreenFaceInstalled(fFaceName);
    GByteCursor fields(bytes);
    if (fields.seek(kWeight).le16() >= kBold)
        fFaceName += " -Bd";
    if (bytes[kItalic] != 0)
        fFaceName += " -It";
    return true;
}

bool GPFMImport::convert(std::span<const BYTE> file) {
    if (file.size() >= kLargestFile)
        return false;
    const std::optional<DWORD> faceOffset = le32At(file, kFace);
    const std::optional<std::string> face = faceOffset ? stringAt(file, *faceOffset) : std::nullopt;
    if (!face)
        return false;
    fFaceName = *face;
    fErrorText = *face;
    fFaceRead = true;
    const std::optional<DWORD> deviceOffset = le32At(file, kDevice);
    const std::optional<std::string> device = deviceOffset ? stringAt(file, *deviceOffset) : std::nullopt;
    if (!device)
        return false;
    size_t extension = kExtension;
    if ((file[kPitchAndFamily] & 1) && *device != "PostScript") {
        const int span = int{file[kLastChar]} - int{file[kFirstChar]};
        if (span < 0)
            return false;
        extension = kWidthTable + 2 * static_cast<size_t>(span);
    }
    const std::optional<DWORD> driverInfo = le32At(file, extension + kDriverInfoField);
    const std::optional<DWORD> selection = driverInfo ? le32At(file, size_t{*driverInfo} + kSelectionField)
                                                      : std::nullopt;
    return selection && readSelection(file, *selection);
}

bool GPFMImport::acceptsSelection(const std::string& selection) const {
    return fWriter && fWriter->containsMarkerCharacter(selection);
}

bool GPFMImport::refuse() {
    fErrorText += "  (" + narrowText(fPath, CP_ACP) + ")";
    return false;
}

// A selection for another writer may carry one for the printer's own after
// its NUL, behind a mark.
bool GPFMImport::readSelection(std::span<const BYTE> file, size_t offset) {
    std::optional<std::string> selection = stringAt(file, offset);
    if (!selection)
        return false;
    if (!acceptsSelection(*selection)) {
        const size_t after = offset + selection->size() + 1;
        const bool marked = after < file.size() && file.size() - after > kOtherWriterMark.size() &&
                            std::equal(kOtherWriterMark.begin(), kOtherWriterMark.end(),
                                       file.begin() + static_cast<std::ptrdiff_t>(after));
        if (!marked)
            return refuse();
        selection = stringAt(file, after + kOtherWriterMark.size());
        if (!selection || !acceptsSelection(*selection))
            return refuse();
    }
    const std::string& accepted = *selection;
    fBangForm = accepted.find('!') != std::string::npos;
    fSelection = fBangForm ? bangPart(accepted) : accepted;
    if (accepted.size() >= 4 && accepted[0] == '\x1b' && accepted[1] == '(') {
        fBangForm = false;
        fSelection = accepted;
    }
    makeEntry(file, accepted);
    return true;
}

void GPFMImport::makeEntry(std::span<const BYTE> file, const std::string& accepted) {
    GByteCursor fields(file);
    const WORD weight = fields.seek(kWeight).le16();
    const WORD height = fields.seek(kPixelHeight).le16();
    const WORD pfmCode = pfmCharacterSetCode(file[kCharSet]);
    const WORD symbolCode = symbolSetCode(symbolSetValue(accepted, fBangForm));
    std::vector<WORD> codes{pfmCode};
    if (symbolCode != 0 && symbolCode != pfmCode)
        codes = {symbolCode, pfmCode};
    else if (fBangForm)
        codes.push_back(kUnicodeCode);
    fEntry = GFontDataFileWriter::makeEntry(weight, file[kItalic], file[kPitchAndFamily], height, codes);
}
