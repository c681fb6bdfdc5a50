// The generic half of the driver's DEVMODE: between the public DEVMODEW
// fields and the settings tree, the compressed settings image of the
// private part, validation and defaults. The platform half (GDevModeNT)
// adds the form names of the spooler and the printer's stored DEVMODE.
//
// Every DEVMODE handed in is read through GDevModeRecord, within the size
// it declares. Integer answers are 1 for success and 0 for failure. The
// settings tree the object holds is its own: `update` and `mergeFrom`
// replace it, and callers that keep settings take deep copies.
#pragma once

#include "winnt/devmode/dev_mode_buffer.h"

#include <string>

struct DEVMODEW;
class GDevModeRecord;

class GDevMode : public GDevModeBuffer {
public:
    /// What `expandSettings` is asked for: the older zlib image in the
    /// framework's form (1), or the oldest, LZW-compressed one (5).
    static constexpr int kOlderForm = 1;
    static constexpr int kOldestForm = 5;

    using GDevModeBuffer::GDevModeBuffer;

    /// Keeps `instance` and brings both names up to date with its printer's.
    virtual int attach(GPrinterInstance* instance);
    /// Writes this DEVMODE to `out`, which has room for `totalSize` bytes
    /// (or 220 where the application must see the public part only).
    virtual int copyTo(DEVMODEW* out);
    /// Merges an application's DEVMODE into this one.
    virtual int mergeFrom(const DEVMODEW* devmode);
    /// Takes the other object's public part, private header, name and image.
    virtual int assign(const GDevMode& other);
    /// Adopts a copy of `tree` (or keeps the current tree when null) and
    /// rewrites the public fields and the image from it. A failed
    /// compression clears the image and answers 0.
    virtual int update(const MPersistent* tree);
    /// The public fields of the own buffer from the settings.
    virtual int settingsToPublic(const MPersistent& tree);
    /// The settings from the public fields of `record` that dmFields names.
    virtual int publicToSettings(const GDevModeRecord& record, MPersistent& tree);
    std::u16string deviceName() const;
    std::string narrowName() const;
    virtual int platformHook() = 0;
    virtual int privatePartUsable(const GDevModeRecord& record);
    const BYTE* buffer() const { return bytes(); }
    /// The current settings tree (borrowed), or null.
    MPersistent* configuration() const { return fConfiguration.get(); }
    WORD totalSize() const;
    WORD publicSize() const;
    WORD privateHeaderSize() const;
    WORD settingsAreaSize() const;
    WORD fullSize() const { return totalSize(); }
    int printerDevmodeAccepted() const { return fPrinterDevmodeAccepted; }
    SHORT xResolution() const;
    SHORT yResolution() const;
    /// The compressed length of `tree`'s image, written at 270; 0 when it
    /// cannot be written or does not fit.
    virtual WORD compressSettings(const MPersistent& tree);
    /// The tree of the record's image in the form `flags` names, or null.
    virtual std::unique_ptr<MPersistent> expandSettings(const GDevModeRecord& record, int flags);
    void copyPublicOut(BYTE* destination) const;
    void copyPublicIn(const BYTE* source);
    virtual void applyColourRestriction();
    virtual int normalizeCollate();
    virtual WORD specVersion() const = 0;
    virtual WORD driverVersion() const;
    /// Checks an application's DEVMODE against this printer; the failed
    /// checks' bits go into `errors`. With `checkAll` 0 the checks stop at
    /// the first failure.
    virtual int validate(const DEVMODEW* devmode, int checkAll, DWORD& errors);
    virtual int equals(const DEVMODEW* devmode) const;
    int emfSpooling() const { return fEmf; }
    virtual void setDefaults();
    virtual int resolutionForQuality(MPersistent& tree, SHORT quality, SHORT& x, SHORT& y, SHORT& bits);
    virtual int qualityForResolution(const MPersistent& tree, SHORT x, SHORT y, SHORT& quality);
    /// The form of that name at the resolution and angle: 1 and its index.
    virtual int formIdForName(const std::u16string& name, WORD& index, SHORT x, SHORT y, LONG angle);
    virtual int reservedHook(const MPersistent*, int) { return 0; }
    virtual int sourceNameForCode(const MPersistent& tree, WORD code, std::string& name);
    virtual int sourceCodeForName(const MPersistent& tree, const std::string& name, WORD& code);

protected:
    /// The compact-encoding flag of the printer, read once.
    SHORT compactFlag();
    /// Builds the settings tree from the own image: the current form first,
    /// then the older ones, converted. Null when none reads.
    std::unique_ptr<MPersistent> treeFromOwnImage();
    /// A tree of an older form through the compact encoding, with the
    /// mapped values of the old tree copied in.
    std::unique_ptr<MPersistent> convertOlderTree(const MPersistent& old);
    /// A setting of `tree`, else of the printer's configuration.
    MPersistent* lookup(const MPersistent* tree, DWORD id) const;
    /// Setting 231 of the printer stage: printer-based collation offered.
    bool printerCollates() const;
    void setFieldBit(DWORD bit, bool set);
    void setName(size_t offset, const std::u16string& name);
    void writeNarrowName();

private:
    void orientationFromSettings(const MPersistent& tree);
    void paperFromSettings(const MPersistent& tree);
    void sourceFromSettings(const MPersistent& tree);
    void qualityFromSettings(const MPersistent& tree);
    void colourFromSettings(const MPersistent& tree);
    void duplexAndCollateFromSettings(const MPersistent& tree);
    void orientationToSettings(const GDevModeRecord& record, MPersistent& tree);
    void sourceToSettings(const GDevModeRecord& record, MPersistent& tree);
    void resolutionToSettings(const GDevModeRecord& record, MPersistent& tree);
    void paperToSettings(const GDevModeRecord& record, MPersistent& tree);
    void colourToSettings(const GDevModeRecord& record, MPersistent& tree);
    void duplexToSettings(const GDevModeRecord& record, MPersistent& tree);
    int collateToSettings(const GDevModeRecord& record, MPersistent& tree);
    int validateFields(const GDevModeRecord& record, int checkAll, DWORD& errors);
    /// The smallest and largest user-defined sizes, tenths of a millimetre.
    void customSizeLimits(SHORT& minWidth, SHORT& minLength, SHORT& maxWidth, SHORT& maxLength) const;
};
