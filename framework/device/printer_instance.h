// Everything the driver knows about one printer: its names, the settings
// root of the driver's data file (object id 353) with the printer stage
// (id 76) whose configuration the operations below read, the maps between
// the platform's paper and source codes and the device's items, and the
// document settings. The device object and the user interface's per-printer
// session both derive from it as a virtual base; the deriving classes supply
// what depends on the platform and the printer's model.
//
// Ownership: the instance holds the settings root, the three maps, the
// document settings and the cached symmetric-margin pool by count and lets
// go of each when it is replaced or the instance goes. It owns its device
// extension manager, made with it. Accessors answer
// borrowed pointers. An instance is used by one thread at a time.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/settings/setting_ids.h"
#include "platform/win32/windows_types.h"

#include <functional>
#include <memory>
#include <string>

class GAttribute;
class GConfiguration;
class GCustomMediaSize;
class GDeviceFontList;
class GDeviceFontListComposite;
class GExtensionManager;
class GMediaPool;
class GPaperHandlingDevice;
class GPrinterRecord;
class GRenderDevice;
class GResourceMapping;
class GResourceMappingList;
class GUISession;
class MPersistent;

/// What an enumeration offers its visitor: the item, its mapping (or null),
/// the running counter, the caller's data and the found flag to set. The
/// visitor answers 1 to go on.
using GItemVisitor = std::function<int(MPersistent* item, GResourceMapping* mapping, LONG counter,
                                       void* userData, int& found)>;

class GPrinterInstance {
public:
    GPrinterInstance();
    virtual ~GPrinterInstance();
    GPrinterInstance(const GPrinterInstance&) = delete;
    GPrinterInstance& operator=(const GPrinterInstance&) = delete;

    // ---- what the deriving classes supply ----
    virtual void clearDerivedFlag() = 0;
    /// The device that holds this instance, or null (a session answers null).
    virtual GRenderDevice* owner() = 0;
    /// The user-interface session that holds this instance, or null.
    virtual GUISession* sessionOwner() = 0;
    /// A new settings group with id 360 built from the configuration and the
    /// form settings; the template of the compact settings encoding starts
    /// from it. The caller owns it; null when it cannot be built.
    virtual std::unique_ptr<MPersistent> buildSettingsGroup360() const = 0;
    /// New document settings (caller owns), or null.
    virtual std::unique_ptr<MPersistent> createDocumentSettings() = 0;
    /// Releases what the device holds for a job.
    virtual void releaseDeviceObjects() = 0;
    /// A new record naming this printer (caller owns).
    virtual std::unique_ptr<GPrinterRecord> createPrinterIdentity() const = 0;

    // ---- operations with a base behaviour ----
    /// Copies the installable options of `settings` (or of the document
    /// settings) into the device description; answers 1, or 0 when there is
    /// nothing to copy from.
    virtual int synchronizeSettings(MPersistent* settings);
    /// The printer is opened again: settings are read anew when next asked.
    virtual void invalidate(const GPrinterRecord* record);
    /// Answers 0: the base keeps nothing it could give back.
    virtual int releaseMemory() { return 0; }
    /// Item 339 of the configuration, read once after each `invalidate`.
    virtual SHORT cachedSetting();
    virtual int isRemotePrinter() { return 0; }
    /// 1 when a tray of an optional input device maps to source `code`.
    virtual int hasTrayForSourceCode(WORD code);
    /// 1 when a child of item 206 holds items 323 and 324 with these values.
    virtual int hasEntryPair(SHORT first, SHORT second);
    /// 1 when platform form `index` can be printed at the angle and
    /// resolution (with `check`, within the paper limits); the base knows
    /// the forms of the form index map.
    virtual int formByIndex(LONG angle, WORD xResolution, WORD yResolution, int check, WORD index);
    /// 1 when the Windows tray map has a mapping for source `code`.
    virtual int hasListedId(WORD code);
    /// The device form of a platform form index: 1 and `formId`, else 0.
    virtual int formIdForIndex(WORD index, SHORT& formId);
    /// The platform form index of a device form: 1 and `index`, else 0.
    virtual int indexForFormId(SHORT formId, WORD& index);
    /// 1 for the Americas, 23 elsewhere, from the user's country; computed once.
    virtual WORD platformCode();
    /// Gives `size` the first free code from 16385 to 17383 among `list`'s,
    /// replaces an entry of the same name and appends it: 1, or 0 when every
    /// code is taken. The list takes `size` over either way.
    virtual int addForm(GCustomMediaSize* size, MPersistent& list);
    /// Removes `size` from `list` and deletes it: 1, or 0 when not there.
    virtual int deleteForm(GCustomMediaSize* size, MPersistent& list);
    /// 2 for user-defined sizes (ids above 0x3FFF) and forms the device does
    /// not list in association list 192; 1 otherwise.
    virtual int formKind(SHORT formId, WORD xResolution, WORD yResolution, LONG orientation);
    /// `formKind` with the resolution (249: 323, 324) and orientation (265)
    /// of `settings`.
    virtual int checkFormForMedia(const MPersistent* settings, SHORT formId);
    /// Item 401 of the configuration; empty when absent.
    virtual std::u16string dataFilePath();
    /// Hands item 370 of the first child of item 360 whose item 369 names
    /// `name` (case-insensitively) to `visitor`: 1, else 0.
    virtual int hasNamedEntry(const std::string& name, const std::function<void(MPersistent*)>& visitor);
    /// Finds the entry of list 369 whose name 370 equals `name` (both in
    /// upper case) and brings `settings` to the values of the entry's group
    /// 360, setting by setting of the same id: 1 for a found entry, else 0.
    virtual int hasNamedEntry(const std::u16string& name, MPersistent* settings);
    virtual SHORT mapFormId(const MPersistent*, SHORT formId) { return formId; }
    /// Copies the page-layout values 266, 267 and 268 from group 362 of
    /// `from` to group 329 of `to`, each where both items exist; answers `to`.
    MPersistent* copyMappedSettingValues(const MPersistent* from, MPersistent* to);
    /// With an empty name, the value of item 984 of the configuration
    /// (whether the printer takes device extensions); 5 when that value is
    /// 0; otherwise the status of installing (`remove` 0) or removing the
    /// extension in library `library`.
    virtual WORD changeExtension(const std::string& library, int remove);
    /// Automatic configuration: the request a provider of the registry makes
    /// for mask 0x10000 runs once over the configuration with the model
    /// check on; its 16-bit status (0 success), or 603 when no provider made
    /// one.
    virtual WORD loadSettingsObject(int flag);

    // ---- accessors ----
    const std::u16string& printerName() const { return fPrinterName; }
    const std::u16string& driverName() const { return fDriverName; }
    const std::u16string& portName() const { return fPortName; }
    const std::u16string& fourthName() const { return fFourthName; }
    void setPrinterName(const std::u16string& name) { fPrinterName = name; }
    void setDriverName(const std::u16string& name) { fDriverName = name; }
    void setPortName(const std::u16string& name) { fPortName = name; }
    void setFourthName(const std::u16string& name) { fFourthName = name; }
    DWORD flags() const { return fFlags; }
    /// The device extension manager (borrowed; lives as long as the instance).
    GExtensionManager* extensionHost() const { return fExtensionHost.get(); }
    void setFlags(DWORD flags) { fFlags = flags; }

    /// The settings root, or null before one is set.
    MPersistent* settingsRoot() const { return fSettingsRoot.get(); }
    GResourceMappingList* formIndexMap() const;
    GResourceMappingList* osTrayMap() const;
    GResourceMappingList* formList() const;
    MPersistent* documentSettings() const { return fDocumentSettings.get(); }
    /// Each setter holds its object (null allowed) and lets go of the old one.
    void setSettingsRoot(MPersistent* root);
    void setFormIndexMap(GResourceMappingList* map);
    void setOSTrayMap(GResourceMappingList* map);
    void setFormList(GResourceMappingList* list);
    void setDocumentSettings(MPersistent* settings);

    /// The printer stage (id 76 in the settings root), or null.
    MPersistent* printerPeripheral() const;
    /// The printer stage's configuration, or null without a printer stage.
    GConfiguration* configuration() const;
    /// The first writer stage under the printer stage, or null.
    MPersistent* pdlWriter() const;
    /// Item 189 (90) of the configuration, or null.
    GMediaPool* defaultMediaPool() const;
    /// Item 195 of the configuration, the media set whose margins a job may
    /// emulate (711), or null where the model keeps none.
    GMediaPool* secondMediaPool() const;
    MPersistent* paperHandlingPool() const;
    /// The 16-bit value of item 958 of the configuration, 0 when absent.
    SHORT attribute958() const;
    /// 1 when this printer keeps its named objects (all but "ZEZBinPool") in
    /// the compact encoding: the value of setting 940 in group 366 of group
    /// 359 of the settings root; 0 when the setting is missing or not 1.
    SHORT compactStoreFlag() const;

    // ---- added fonts: the named object "AddedFonts" ----
    /// Brings the stored added fonts up to date with the font data of the
    /// printer's mass-storage devices, storing them when anything changed;
    /// answers them (caller owns), or null when there are none.
    std::unique_ptr<GDeviceFontListComposite> refreshAddedFonts();
    /// Keeps in the resident fonts (414) the mass-storage lists `lists` holds
    /// and merges them in; with no lists every mass-storage list goes.
    void applyAddedFonts(const GDeviceFontListComposite* lists);
    /// A mass-storage device's state (0 to 3) from "DisabledMSDs": 0 not
    /// decided, 1 in use, 2 and 3 switched off by the user.
    int massStorageState(int device) const;
    void setMassStorageState(int device, int state);
    /// Recomputes "MassStorageFonts": 1 when a device other than a font DIMM
    /// names a font data file, or a DIMM that is not switched off does.
    /// Answers 1 when the setting changed.
    int updateMassStorageFontsSetting();

    // ---- settings packages, when a printer is upgraded ----
    /// The named object stored in the portable text form, stored again in
    /// this printer's form: the store's result, 0 when there is none.
    int migrateNamedSettings(const std::u16string& name);
    /// Stores `object` (taken over) under `name`, or under its object id in
    /// decimal, after a trip through the compact encoding that gives it this
    /// printer's template; saved packages take the shape of item 375. Answers
    /// the store's result, or 0 when the object cannot be encoded or stored.
    int normaliseAndStore(std::unique_ptr<MPersistent> object, const std::u16string& name);

    /// The media pool a job chooses from: 195 when the document settings ask
    /// for it (711) and the printer has one, else 189, or its
    /// symmetric-margin twin (713).
    GMediaPool* mediaPoolForJob();

    // ---- enumerations: each answers 1 when a visitor reported found (or,
    // without user data, when any item was offered), else -1 ----
    int forEachMedia(const GItemVisitor& visitor, void* userData, int requireMapping, WORD xResolution,
                     WORD yResolution, LONG orientation, int useCustomBounds, LONG& counter);
    int forEachTray(const GItemVisitor& visitor, void* userData, int requireMapping, LONG& counter);
    /// The mappings of the form list, then those of the user-defined sizes;
    /// with `withItems` a size's mapping comes with the size itself.
    int forEachForm(const GItemVisitor& visitor, void* userData, int withItems, LONG& counter);
    /// Appends to `list` a mapping for each user-defined size of the
    /// document settings (item 701), codes from 16690 and item ids from 50,
    /// making the document settings when there are none; answers item 701.
    MPersistent* buildCustomFormMappings(GResourceMappingList& list);
    /// 1 when the form list or the user-defined sizes offer `code`, else 0.
    int isKnownFormCode(WORD code);
    /// 1 when a medium of the job's pool, or a user-defined size within the
    /// paper limits (with `useBounds`), is offered as platform form
    /// `formCode`; 1 as well without document settings.
    int isFormAvailable(WORD xResolution, WORD yResolution, int useBounds, WORD formCode);

private:
    /// Item `id` of the configuration, or null.
    MPersistent* configurationItem(DWORD id) const;
    /// The configuration of the stage `id` under the printer stage, or null.
    GConfiguration* stageConfiguration(DWORD id) const;
    /// Adds a copy of `item` to the stage's own configuration.
    void addToStageConfiguration(DWORD stageId, const MPersistent* item);
    /// Replaces item `itemId` of the stage's own configuration by a copy of
    /// `replacement`, when both are there.
    void replaceInStage(DWORD stageId, DWORD itemId, std::unique_ptr<MPersistent> replacement);
    void copySettingValues(MPersistent& source);
    /// Answers whether the printer's stored device pool replaced the model's.
    bool replaceFromNamedObjects();
    /// With `storedPool`, the installed-option settings count whether or not
    /// they are still to be applied.
    void applyAccessories(MPersistent& source, bool storedPool);
    static void applyOutputAccessory(GPaperHandlingDevice& device, const GAttribute* name, MPersistent& source);
    static void applyInputAccessory(GPaperHandlingDevice& device, MPersistent& source, bool storedPool);
    /// Makes the part `choice` names current when the device offers a choice.
    static void selectPart(GPaperHandlingDevice& device, const GAttribute* choice);
    static SHORT firstTrayId(const GPaperHandlingDevice& device);
    /// The symmetric-margin twin of pool 189, built once.
    GMediaPool* symmetricMarginPool(GMediaPool& pool);
    int enumerationResult(int found, void* userData, LONG offered) const;
    /// The compact round trip of `object` against this printer's template.
    std::unique_ptr<MPersistent> throughCompactEncoding(const MPersistent& object) const;
    /// Saved packages in the shape of item 375.
    std::unique_ptr<MPersistent> convertPackages(const MPersistent& packages) const;
    /// Takes `list` into `lists` when it is newer than the one held; answers
    /// whether `lists` changed.
    static bool takeFontList(GDeviceFontListComposite& lists, std::unique_ptr<GDeviceFontList> list);

    std::u16string fPrinterName;
    std::u16string fDriverName;
    std::u16string fPortName;
    std::u16string fFourthName;
    DWORD fFlags = 0;
    GCountedRef fSettingsRoot;
    SHORT fStale = 1;
    SHORT fCachedSetting = 0;
    GCountedRef fFormIndexMap;
    GCountedRef fOSTrayMap;
    GCountedRef fFormList;
    GCountedRef fDocumentSettings;
    GCountedRef fSymmetricPool;
    WORD fCountryClass = 0;
    std::unique_ptr<GExtensionManager> fExtensionHost;
};
