#include "winnt/services/unicode_converter_nt.h"

#include "platform/gdi/code_page_conversion.h"

namespace {

struct KindCodePage {
    int kind;
    UINT codePage;
};

constexpr KindCodePage kCodePages[] = {
    {4, 1252}, {5, 1250},  {6, 1254},  {7, 1253},  {8, 1255},  {9, 1256},  {12, 1257}, {14, 1251},
    {15, 874}, {17, 932},  {18, 936},  {19, 936},  {20, 949},  {21, 949},  {22, 1361}, {23, 950},
};

}  // namespace

UINT GUnicodeConverterNT::codePageOf(int kind) {
    for (const KindCodePage& entry : kCodePages) {
        if (entry.kind == kind)
            return entry.codePage;
    }
    return 0;
}

WORD GUnicodeConverterNT::toUnicode(WORD code, int kind) {
    const char byte = static_cast<char>(code & 0xFF);
    WCHAR value = 0;
    return EngMultiByteToWideChar(codePageOf(kind), &value, sizeof value, &byte, 1) == sizeof value ? value : 0;
}

// The engine puts '?' for a value the code page lacks; that is no code.
WORD GUnicodeConverterNT::fromUnicode(WORD value, int kind) {
    const WCHAR wide = static_cast<WCHAR>(value);
    char bytes[2] = {};
    const int written = EngWideCharToMultiByte(codePageOf(kind), &wide, sizeof wide, bytes, sizeof bytes);
    if (written == 1)
        return bytes[0] == '?' && value != u'?' ? 0 : static_cast<BYTE>(bytes[0]);
    if (written == 2)
        return static_cast<WORD>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1]));
    return 0;
}
