/*
 * Converts single characters between Unicode and the Windows code page of a kind, and makes the
 * services the font tests run on. Both directions look the page up first and answer 0 when the
 * kind has none or the character has no counterpart. The factory methods each return a new object,
 * some from the Windows layer and some scripted for the tests.
 */
#include "tests/fonts/font_test_factory.h"

#include "platform/win32/code_pages.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/plain_render_device.h"
#include "winnt/device/resource_dictionary_nt.h"
#include "winnt/fonts/bitmap_font_manager_nt.h"

#include <thread>

UINT CodePageTestConverter::codePageOf(int kind) {
    switch (kind) {
    case 4: return 1252;
    case 5: return 1250;
    case 14: return 1251;
    case 17: return 932;
    case 18:
    case 19: return 936;
    case 20:
    case 21: return 949;
    case 23: return 950;
    default: return 0;
    }
}

WORD CodePageTestConverter::toUnicode(WORD code, int kind) {
    const UINT codePage = codePageOf(kind);
    if (codePage == 0)
        return 0;
    // The high byte goes first, as a lead byte does in double-byte pages. Code 0x82A0 is passed as
    // 82 A0, while 0x41 skips the zero byte and is passed as one byte.
    char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const bool doubleByte = code > 0xFF;
    WCHAR wide = 0;
    const int made = MultiByteToWideChar(codePage, 0, doubleByte ? bytes : bytes + 1, doubleByte ? 2 : 1, &wide, 1);
    return made == 1 ? wide : 0;
}

WORD CodePageTestConverter::fromUnicode(WORD value, int kind) {
    const UINT codePage = codePageOf(kind);
    if (codePage == 0)
        return 0;
    const WCHAR wide = value;
    char bytes[2] = {};
    BOOL usedDefault = FALSE;
    const int made = WideCharToMultiByte(codePage, 0, &wide, 1, bytes, 2, nullptr, &usedDefault);
    // Windows substitutes a default character for one the page lacks; without this check that
    // substitute would pass for a real code.
    if (usedDefault)
        return 0;
    if (made == 1)
        return static_cast<BYTE>(bytes[0]);
    // Joins the lead byte back on top, the reverse of toUnicode: 82 A0 gives 0x82A0. The BYTE
    // casts keep values above 0x7F from being sign-extended.
    if (made == 2)
        return static_cast<WORD>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1]));
    return 0;
}

GUnicodeConverter* FontTestFactory::createCodePageConverter() {
    ++fConvertersMade;
    // Widens the window in which a second thread could slip past the lock.
    std::this_thread::yield();
    return new CodePageTestConverter;
}

namespace {

class FailingLock : public GLock {
public:
    int lock() override { return 1; }
    int unlock() override { return -2; }
};

}  // namespace

GPrinterInstance* FontTestFactory::createRenderDevice(const GPrinterRecord& record) {
    const auto* plain = dynamic_cast<const PlainPrinterRecord*>(&record);
    return plain ? new PlainRenderDevice(0, plain->fPrinter) : nullptr;
}

// The flag is read when a lock is made, so a lock already handed out keeps its behaviour when the
// flag changes.
std::unique_ptr<GLock> FontTestFactory::newLock() {
    if (fLocksFail)
        return std::make_unique<FailingLock>();
    return GOSFactoryNT::newLock();
}

GFontMetrics* FontTestFactory::createFontMetrics() {
    return new TestMetrics;
}

GBitmapFontManager* FontTestFactory::createBitmapFontManager() {
    return new GBitmapFontManagerNT;
}

GResourceDictionary* FontTestFactory::createResourceDictionary(GRenderDevice* device) {
    return new GResourceDictionaryNT(device);
}
