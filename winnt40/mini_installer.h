// The mini installer: the library "pdsmall.DLL" of the printer's maker in
// the driver directory, started for a printer while it is being set up when
// the printer-registry agent was not yet asked about the printer or was
// asked again (the printer data's "ZqrdbUpdateRequest" absent or 1), and
// stopped and unloaded when the object is deleted. A library that is
// missing, lacks its entry or refuses to start leaves the object unloaded,
// and set-up goes on without it.
#pragma once

#include "winnt40/module_holder.h"

/// Loads the library when the printer asks for an update.
class GUpdateRequestModule : public GModuleHolder {
public:
    using GModuleHolder::GModuleHolder;

    /// When the printer's key exists and its update flag is absent or 1, and
    /// nothing blocks it: loads the library and starts it.
    void startIfRequested();
    /// Loads and starts the library; keeps it only when `start` answers 0
    /// or 1.
    void loadModule();
    virtual int isBlocked() { return 0; }
    virtual int setLoading(int) { return 1; }
};

class GMiniInstaller : public GUpdateRequestModule {
public:
    /// Without a handle the printer is opened by name (and closed at the
    /// end); then the library starts when an update is requested.
    GMiniInstaller(const std::u16string& printerName, HANDLE printer);
    /// Stops and unloads a started library, then closes an owned handle.
    ~GMiniInstaller() override;

    /// "InitializeMiniInstaller" (handle, null, 1), or (null, name, 1)
    /// without a handle; -1 without the entry or either.
    int start() override;
    /// "KillMiniInstaller" (handle, null, 1), then unloads; -1 when not
    /// loaded, without the entry or without a handle.
    int stop() override;

private:
    DWORD fOwnsHandle = 0;
};
