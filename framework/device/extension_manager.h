// The per-printer host of device extensions: add-on libraries that describe
// accessories the driver does not know (input devices with trays, output
// devices with bins) and add their own data to every job (job-header lines,
// raw writer bytes, bytes around each page).
//
// Installation and removal load the extension's library from the driver's
// directory, ask it to describe itself, keep that description in the
// document settings (list 987 in item 368, private data in list 997 in item
// 367), add or remove its devices in the printer's device pool and tray and
// bin maps, store those as named objects, and free the library again.
//
// A job loads each extension's job library at document start, collects
// their strings into document attributes 985 (PJL lines) and 986 (writer
// bytes), wraps page starts and ends with their pass-through commands, and
// finishes and frees them at document end.
//
// Ownership: the printer instance owns its manager; the manager owns the
// job's descriptions, job tables, job libraries and its context. Commands
// handed in stay the caller's, except that a page command answered inside a
// new composite is held by that composite. Module memory is copied before
// the module releases or is freed.
//
// Threads: no lock. Installation runs on the thread that changes the
// printer's settings; a job's operations, and the modules' calls back into
// the driver, on the thread that drives its pipeline.
#pragma once

#include "framework/device/extension_context.h"
#include "framework/device/extension_records.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <memory>
#include <string>

class GDynamicLibrary;
class GPrinterInstance;
class MPersistent;

class GExtensionManager {
public:
    static constexpr size_t kSlots = ExtensionContext::kSlots;

    /// Statuses of installation and removal besides the modules' own.
    static constexpr WORD kNotFound = 1;
    static constexpr WORD kTrayMapMissing = 7;
    static constexpr WORD kBinMapMissing = 8;
    static constexpr WORD kTooMany = 9;
    static constexpr WORD kNotListed = 10;
    static constexpr WORD kKeyListed = 13;
    static constexpr WORD kEmptyString = 14;
    static constexpr WORD kDataTooLong = 15;

    static constexpr WORD kMaxPrivateData = 50;

    explicit GExtensionManager(GPrinterInstance& owner);
    ~GExtensionManager();
    GExtensionManager(const GExtensionManager&) = delete;
    GExtensionManager& operator=(const GExtensionManager&) = delete;

    /// The manager whose context `context` is, when it is a live manager; a
    /// module may hand back anything.
    static GExtensionManager* fromContext(void* context);

    /// Installs the extension in library `file` (a name in the driver's
    /// directory); answers a status. A failure leaves the lists as they were.
    WORD addExtension(const std::string& file);
    /// Removes it; answers a status.
    WORD removeExtension(const std::string& file);

    void documentStart(MPersistent* command);
    void documentEnd(MPersistent* command);
    /// The command to pass on: `command` itself, or a new command composite
    /// holding it after (start) or before (end) the extensions' pass-through
    /// commands. `second` selects the requests of the second position.
    MPersistent* pageStart(MPersistent* command, int second);
    MPersistent* pageEnd(MPersistent* command, int second);

    ExtensionContext* extensionContext() { return fContext.get(); }
    /// 1 and item 368 of the owner's document settings as the extension
    /// section; 0 when the owner has no document settings.
    int openExtensionSection();

    WORD registerDevices(const ExtensionInstallTable& table, DWORD flags);
    WORD unregisterDevices(const ExtensionInstallTable& table, DWORD flags);
    /// Add or remove the devices of a device array in `pool`; answer 0.
    WORD addInputDevices(MPersistent& pool, const void* devices, WORD count);
    WORD addOutputDevices(MPersistent& pool, const void* devices, WORD count);
    WORD removeInputDevices(MPersistent& pool, const void* devices, WORD count);
    WORD removeOutputDevices(MPersistent& pool, const void* devices, WORD count);

    /// The writer kind a module is told: 12 for the PCL XL writer, 11 for
    /// the PCL 5e writer, else 0.
    DWORD writerKind() const;

private:
    struct Installation;
    struct DeviceWork;

    /// The module's status, or its description's when it describes itself.
    WORD describe(Installation& installation);
    WORD listExtension(const ExtensionDescription& description, DWORD& index);
    WORD storePrivateData(const ExtensionInstallTable& table, DWORD index);
    WORD removeFromLists(const ExtensionDescription& description, DWORD& removedIndex);
    void askForDevices(const ExtensionInstallTable& table, DWORD flags, DeviceWork& work) const;
    /// Find the maps the devices go into; a missing map sets the work's
    /// input (or output) status and answers false.
    bool findTrayMaps(DeviceWork& work) const;
    bool findBinMap(DeviceWork& work) const;
    void registerTrays(DeviceWork& work);
    void registerBins(DeviceWork& work);
    void unregisterTrays(DeviceWork& work);
    void unregisterBins(DeviceWork& work);
    void storeDeviceObjects(const DeviceWork& work) const;

    /// Fills the job's descriptions and private data from the lists.
    void readExtensions();
    void loadJobModules();
    void startJobModules();
    /// Hands `take` the bytes of every module that wants `request` and
    /// answers it, before the module releases them.
    template <class Take>
    void askModules(DWORD request, Take take);
    void collectStrings(MPersistent& command, DWORD request, DWORD compositeId);
    MPersistent* wrapPageCommand(MPersistent* command, DWORD mask, bool commandFirst);

    GPrinterInstance& fOwner;  // borrowed: the owner outlives its manager
    WORD fCount = 0;
    std::array<std::unique_ptr<ExtensionDescription>, kSlots> fDescriptions;
    std::array<std::unique_ptr<ExtensionJobTable>, kSlots> fJobTables;
    std::array<std::unique_ptr<GDynamicLibrary>, kSlots> fJobModules;
    std::array<DWORD, kSlots> fRequestFlags{};
    MPersistent* fExtensionSection = nullptr;  // borrowed from the owner's document settings
    std::unique_ptr<ExtensionContext> fContext;
};
