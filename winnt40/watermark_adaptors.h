// The watermark adaptors: the choice of watermark, which brings the stored
// watermark of that number forward and reads its appearance, and one
// adaptor per appearance property (shade, font style, pages, text angle,
// font, colour). The property imports work on the current watermark's
// group (379 of 364), adding a missing property with its default first;
// their exports read the object they are given (a stored watermark).
#pragma once

#include "winnt40/uniform_adaptor.h"

#include <functional>

class GWatermarksAdaptor : public GSettingsKeyAdaptor {
public:
    using GSettingsKeyAdaptor::GSettingsKeyAdaptor;

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    static MPersistent* storedWatermark(MPersistent* root, DWORD id, const std::function<bool(MPersistent*)>& match);
    void importAppearance(MPersistent* root, GAttributeComposite* imported);
    /// The stored watermark takes the current one's properties.
    static void bringUpToDate(MPersistent* entry, MPersistent* watermark);
    void exportAppearance(MPersistent* root, MPersistent* entry);
};

/// A property of one value chosen from an option table.
class GWatermarkValueAdaptor : public GSettingsKeyAdaptor {
public:
    GWatermarkValueAdaptor(GDMCBridge* bridge, const GUniformKey& key, SHORT fallback)
        : GSettingsKeyAdaptor(bridge), fKey(key), fFallback(fallback) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

    /// The property `id` of `watermark`, added with `fallback` when missing;
    /// null when it is not a value.
    static GValueAttribute* propertyOf(MPersistent* watermark, DWORD id, SHORT fallback);

protected:
    const GUniformKey& fKey;
    SHORT fFallback;
};

class GWMShadeLevelAdaptor : public GWatermarkValueAdaptor {
public:
    static const GUniformKey kKey;
    explicit GWMShadeLevelAdaptor(GDMCBridge* bridge);
};

class GWMFontStyleAdaptor : public GWatermarkValueAdaptor {
public:
    static const GUniformKey kKey;
    explicit GWMFontStyleAdaptor(GDMCBridge* bridge);
};

/// Exports the pages of the current watermark of the object it is given.
class GWMFirstPageOnlyAdaptor : public GWatermarkValueAdaptor {
public:
    static const GUniformKey kKey;
    explicit GWMFirstPageOnlyAdaptor(GDMCBridge* bridge);

    int exportValue(MPersistent* root) override;
};

/// The text angle; the choice "Custom" carries its angle in a sub-key.
class GWMFontEscapementAdaptor : public GWatermarkValueAdaptor {
public:
    static const GUniformKey kKey;
    explicit GWMFontEscapementAdaptor(GDMCBridge* bridge);

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
};

class GWMFontAdaptor : public GSettingsKeyAdaptor {
public:
    using GSettingsKeyAdaptor::GSettingsKeyAdaptor;

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
};

/// The colour as three bytes (398, 399, 400) named together.
class GWMColorAdaptor : public GSettingsKeyAdaptor {
public:
    using GSettingsKeyAdaptor::GSettingsKeyAdaptor;

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
};
