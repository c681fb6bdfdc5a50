// The user-interface layer attached in the test program as the library's
// start-up attaches it, over the model printer installed in a fresh
// spooler state. A test may install its own platform services first (a
// factory whose sessions record their calls); the attach keeps them.
#pragma once

#include "tests/platform/temporary_root.h"
#include "tests/winnt/every_class_registered.h"
#include "winnt40/ui_os_factory_nt.h"
#include "winnt40/ui_session.h"

#include <memory>

class UILayerTest : public EveryClassRegistered {
protected:
    static constexpr const WCHAR* kPrinter = u"Office Laser";

    void SetUp() override;
    void TearDown() override;
    /// Installs the printer; false when it cannot be installed.
    bool installModelPrinter();
    /// Installs the printer and opens its session in the driver server over
    /// a use-only handle, as a document's caller does; tear-down closes both.
    void openModelSession();
    /// Closes what `openModelSession` opened (nothing when it opened nothing).
    void closeModelSession();

    std::unique_ptr<TemporaryRoot> fRoot;
    HANDLE fPrinter = nullptr;
    HMODULE fResources = nullptr;
    HANDLE fUseHandle = nullptr;
    DWORD fHandle = 0;
    GUISession* fSession = nullptr;
};
