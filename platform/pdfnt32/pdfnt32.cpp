// The font-support library as a stand-in (pdfnt32_calls.h). The face name
// is the string at the offset that the PFM header holds at byte 105; it
// fills the buffer as far as it fits, terminated.
#include "platform/gdi/dc_text.h"
#include "platform/pdfnt32/pdfnt32_calls.h"
#include "platform/win32/code_pages.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kFaceField = 105;

/// The PFM's face name, empty when there is none.
std::string faceOf(const std::vector<char>& file) {
    if (file.size() < kFaceField + 4)
        return {};
    DWORD offset = 0;
    for (size_t i = 0; i < 4; ++i)
        offset |= static_cast<DWORD>(static_cast<BYTE>(file[kFaceField + i])) << (8 * i);
    if (offset >= file.size())
        return {};
    const auto begin = file.begin() + offset;
    return std::string(begin, std::find(begin, file.end(), '\0'));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PFMToFont(const char* pfmPath, char* face, int size,
                                                                DWORD* detail, int addPointSize) {
    (void)addPointSize;
    if (!pfmPath || !face || size <= 0 || !detail)
        return kPfmUnreadable;
    std::ifstream in(hostPath(widenText(pfmPath, CP_ACP)), std::ios::binary);
    if (!in) {
        *detail = 1;
        return kPfmUnreadable;
    }
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string name = faceOf(file);
    if (name.empty()) {
        *detail = static_cast<DWORD>(file.size());
        return kPfmNoFace;
    }
    const size_t copied = std::min(name.size(), static_cast<size_t>(size));
    std::copy_n(name.begin(), copied, face);
    if (copied < static_cast<size_t>(size))
        face[copied] = '\0';
    AddScreenFontFamilyW(widenText(name, CP_ACP).c_str());
    return 0;
}
