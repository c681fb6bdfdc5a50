// The property-sheet glue over a session of the model printer whose driver
// directory is the test's: the scripted UI extension modules, the test
// add-on and the library's resource file live there. The session's call
// record is made for a document sheet; `useModules` sets its module list.
#pragma once

#include "tests/winnt40/scripted_ui_module.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt40/ui_data.h"

#include <initializer_list>
#include <string>

/// One scripted module, loaded from the driver directory for the test.
class ScriptedModule {
public:
    explicit ScriptedModule(const char* name);
    ~ScriptedModule();
    ScriptedModule(const ScriptedModule&) = delete;
    ScriptedModule& operator=(const ScriptedModule&) = delete;

    void script(ScriptedModuleScript script);
    std::string calls() const;
    HMODULE handle() const { return fModule; }

private:
    HMODULE fModule;
};

class GlueTest : public UILayerTest {
public:
    /// The path of a file of the driver directory.
    static std::u16string driverPath(const char* name);

protected:
    void SetUp() override;
    void TearDown() override;

    /// The module list (setting 63) of the record's settings.
    void useModules(std::initializer_list<const char*> names);
    GUISession* fSession = nullptr;
    DWORD fHandle = 0;
    GUIData* fRecord = nullptr;
    HMODULE fDriverResources = nullptr;
};
