// What the context needs to read the printer's configuration again: the
// reload of the printer's stored settings object, the mini installer held
// around it, and the copy of the configuration into the edited settings. The
// library's extension host implements it; the context borrows it.
#pragma once

#include "platform/win32/windows_types.h"

struct GUIData;

class GPrinterReload {
public:
    virtual ~GPrinterReload() = default;
    /// Loads the mini installer for the printer; true when it initialised.
    /// Each successful start is followed by one `stopMiniInstaller`.
    virtual bool startMiniInstaller() = 0;
    virtual void stopMiniInstaller() = 0;
    /// Reloads the printer's stored settings object and applies it to the
    /// configuration: a status, 603 when loading fails.
    virtual WORD loadSettingsObject(int flag) = 0;
    /// Copies the printer's configuration into the edited settings of
    /// `record`: a status.
    virtual WORD configToSettings(GUIData& record) = 0;
};
