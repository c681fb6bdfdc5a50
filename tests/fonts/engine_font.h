// Engine fonts for the tests of the Windows font support: a font object
// realised by the engine stand-in over a DejaVu image, with its per-font
// record pointing at the image (or at another one, for damaged images),
// font collections built from single fonts, and fonts renamed.
#pragma once

#include "platform/gdi/font_objects.h"
#include "winnt/fonts/font_record_nt.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EngineFont {
public:
    /// Realises `image` (which must outlive the font) at `emHeight` pixels;
    /// `valid()` is false when the engine refuses it.
    EngineFont(const std::vector<BYTE>& image, LONG emHeight, ULONG faceIndex = 0, bool vertical = false);
    /// Realises as the engine is asked (simulations and shape included);
    /// the image must outlive the font.
    explicit EngineFont(const FontRealization& realization);
    ~EngineFont();
    EngineFont(const EngineFont&) = delete;
    EngineFont& operator=(const EngineFont&) = delete;

    bool valid() const { return fFont != nullptr; }
    FONTOBJ* object() const { return fFont; }
    void* platformFont() const { return fFont; }
    /// Points the record at `image` (kept by the caller) instead of the
    /// engine's file, with the directory offset `findFontInCollection` finds.
    void showImage(const std::vector<BYTE>& image);

private:
    FONTOBJ* fFont = nullptr;
};

/// A TrueType collection holding the fonts in order.
std::vector<BYTE> buildCollection(const std::vector<std::vector<BYTE>>& fonts);
/// DejaVu Sans, read once.
const std::vector<BYTE>& dejaVuSans();
/// The DejaVu font of `dejaVuFonts()` at `index`, read once.
const std::vector<BYTE>& dejaVuFont(size_t index);
/// The font with every platform-3 name equal to `from` renamed `to` (no
/// longer than `from`).
std::vector<BYTE> renamed(std::vector<BYTE> image, std::u16string_view from, std::u16string_view to);
