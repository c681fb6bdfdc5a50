// A stage whose work is done by a peripheral that an add-on library creates.
// The kind chooses the library's create and destroy exports; the load mode
// says when the add-on lives: 1 for the proxy's whole life, 0 for one
// command at a time (the library loaded and unloaded around it), anything
// else never (commands pass unchanged).
//
// The add-on belongs to the library: it is handed back to the destroy
// export, never deleted here, and the library stays loaded while an add-on
// of it is alive.
#pragma once

#include "framework/services/dynamic_library.h"
#include "pipeline/peripheral.h"

#include <string>

class GPeripheralProxy : public GPeripheral {
    PD_PERSISTENT_CLASS(GPeripheralProxy, GPeripheral, 779)

public:
    GPeripheralProxy() = default;
    GPeripheralProxy(std::u16string libraryName, LONG kind, LONG loadMode);
    GPeripheralProxy(const GPeripheralProxy& other);
    ~GPeripheralProxy() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    GCommand* process(GCommand* command) override;
    DWORD featureFlags() const override { return 0; }

    /// 1 while an add-on is held.
    int isLoaded() const { return fAddon ? 1 : 0; }
    /// Whether the proxy can do its work: it holds its add-on, or (created
    /// per command) its library can make one.
    bool canWork();
    /// A new add-on from the library, or null.
    GPeripheral* createAddon();
    /// Hands the held add-on back to the library.
    void destroyAddon();

    const GDynamicLibrary& library() const { return fLibrary; }
    LONG kind() const { return fKind; }
    LONG loadMode() const { return fLoadMode; }

private:
    void chooseExports();
    GPeripheral* addon() const;

    GCountedRef fAddon;
    std::u16string fCreateName;
    std::u16string fDestroyName;
    LONG fKind = 6;
    LONG fLoadMode = 2;
    GDynamicLibrary fLibrary;
};
