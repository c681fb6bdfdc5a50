// The adaptors whose values depend on the printer's own description: paper
// sizes through its form index, input trays through the trays of its
// installed input devices, and media types as names. Each comes in variants
// (the document, the pages after the first, the back cover) that fix the
// setting and the key. Tray and media imports record a lock the library
// sets on their key.
#pragma once

#include "winnt40/uniform_adaptor.h"

#include <span>

class GPrinterInstance;
class GTray;

/// A row of the tray and media tables: the driver's narrow name and the
/// library's option.
struct GNamedOptionRow {
    const char* name;
    const WCHAR* option;
};

std::span<const GOptionRow> paperSizeOptions();
std::span<const GNamedOptionRow> trayOptions();
std::span<const GNamedOptionRow> mediaOptions();

class GPaperSizeAdaptor : public GSettingsKeyAdaptor {
public:
    /// Variant 0: the paper (260); 1: the size fit-to-other-size targets (272).
    GPaperSizeAdaptor(GDMCBridge* bridge, GPrinterInstance* instance, int variant = 0);

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    GPrinterInstance* fInstance;  // borrowed
    DWORD fSetting;
    const WCHAR* fKey;
};

class GFitToOtherSizeChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    GFitToOtherSizeChoiceAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GUniformAdaptor(bridge, kKey), fInstance(instance) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    GPrinterInstance* fInstance;  // borrowed
};

class GInputBinAdaptor : public GSettingsKeyAdaptor {
public:
    /// Variant 0: the document's tray (258); 1: the pages after the first
    /// (263); 2: the back cover (921).
    GInputBinAdaptor(GDMCBridge* bridge, GPrinterInstance* instance, int variant = 0);

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    SHORT trayCodeFor(const std::u16string& option) const;
    /// The first tray of an active input device that `accept` takes.
    template <typename Accept>
    const GTray* findTray(Accept accept) const;

    GPrinterInstance* fInstance;  // borrowed
    int fVariant;
    DWORD fSetting;
    const WCHAR* fKey;
};

class GMediaTypeAdaptor : public GSettingsKeyAdaptor {
public:
    /// Variant 0: the document's media (261); 1: the pages after the first
    /// (262); 2: the back cover (973).
    explicit GMediaTypeAdaptor(GDMCBridge* bridge, int variant = 0);

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    int fVariant;
    DWORD fSetting;
    const WCHAR* fKey;
};
