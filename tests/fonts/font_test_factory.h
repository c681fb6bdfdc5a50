// The platform services for the font tests: the Windows layer's services,
// with a code-page converter over the code-page stand-in and a scripted
// metrics service, each counted; the system version can be pinned and the
// locks made to fail. Made with `make`, which installs it; the
// next one made deletes it.
#pragma once

#include "fonts/unicode_converter.h"
#include "winnt/services/os_factory_nt.h"

#include <atomic>
#include <memory>
#include <optional>

/// Converts through the code-page stand-in with the Windows code page of
/// each kind; a kind without one has no codes.
class CodePageTestConverter : public GUnicodeConverter {
public:
    WORD toUnicode(WORD code, int kind) override;
    WORD fromUnicode(WORD value, int kind) override;

    /// The code page of a kind, 0 for none.
    static UINT codePageOf(int kind);
};

class FontTestFactory : public GOSFactoryNT {
public:
    static FontTestFactory& make() { return *new FontTestFactory; }

    HANDLE printerHandle(const GPrinterInstance*) override { return fPrinterHandle; }
    std::u16string printerName(const GPrinterInstance*) override { return u"Office Laser"; }
    std::u16string settingsFilePath(const GPrinterInstance*) override { return fDataFile; }
    /// A plain device for a plain printer record, so that a driver server
    /// of the test's own keeps it (tests/support/served_devices.h).
    GPrinterInstance* createRenderDevice(const GPrinterRecord& record) override;
    GUnicodeConverter* createCodePageConverter() override;
    GOSVersion osVersion() override { return fPinnedVersion ? *fPinnedVersion : GOSFactoryNT::osVersion(); }
    /// A lock that fails to be taken and released while `fLocksFail` is set.
    std::unique_ptr<GLock> newLock() override;
    /// A test metrics service with no widths.
    GFontMetrics* createFontMetrics() override;
    /// The engine's glyph source and the dictionary that keeps the font
    /// monitor in step, as the graphics module's factory makes them.
    GBitmapFontManager* createBitmapFontManager() override;
    GResourceDictionary* createResourceDictionary(GRenderDevice* device) override;
    /// The driver directory the test names, else the program's.
    std::u16string moduleDirectory() override {
        return fModuleDirectory ? *fModuleDirectory : GOSFactoryNT::moduleDirectory();
    }

    std::u16string fDataFile;
    std::atomic<int> fConvertersMade{0};
    std::optional<GOSVersion> fPinnedVersion;
    std::optional<std::u16string> fModuleDirectory;
    HANDLE fPrinterHandle = nullptr;  // borrowed: the test opens and closes it
    std::atomic<bool> fLocksFail{false};

private:
    FontTestFactory() = default;
};
