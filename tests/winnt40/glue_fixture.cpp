/*
 * Opens a session of the model printer over the test driver directory and gives tests its call
 * record, along with handles to the scripted modules there. Set-up installs the resource module
 * first, then the printer, then opens the session and makes the record; tear-down goes the other
 * way. Scripts and call logs pass through functions the scripted modules export.
 */
#include "tests/winnt40/glue_fixture.h"

#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/support/build_paths.h"
#include "winnt/services/printer_record_nt.h"

ScriptedModule::ScriptedModule(const char* name) : fModule(LoadLibraryW(GlueTest::driverPath(name).c_str())) {}

ScriptedModule::~ScriptedModule() {
    FreeLibrary(fModule);
}

void ScriptedModule::script(ScriptedModuleScript script) {
    // Filled in here on the by-value copy, so tests can leave the handle out of their scripts.
    script.module = fModule;
    if (auto set = reinterpret_cast<ScriptUIModuleFunction>(GetProcAddress(fModule, "ScriptUIModule")))
        set(&script);
}

std::string ScriptedModule::calls() const {
    auto read = reinterpret_cast<ScriptedModuleCallsFunction>(GetProcAddress(fModule, "ScriptedModuleCalls"));
    // A missing export gives a text no test expects; an empty one would pass for a module that was
    // never called.
    return read ? read() : "no module";
}

std::u16string GlueTest::driverPath(const char* name) {
    return widenText(std::string(kTestDriverDir) + "/" + name, CP_UTF8);
}

void GlueTest::SetUp() {
    UILayerTest::SetUp();
    // The library's directory is where its resource file is.
    fDriverResources = loadDataModule(std::string(kTestDriverDir) + "/pdui5.rc");
    ASSERT_NE(fDriverResources, nullptr);
    GOSFactory::instance()->setModuleHandle(fDriverResources);
    ASSERT_TRUE(installModelPrinter());
    fSession = GDriverServer::instance()->openSession(std::make_unique<GPrinterRecordNT>(fPrinter, kPrinter, nullptr),
                                                      fHandle);
    ASSERT_NE(fSession, nullptr);
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    fRecord = fSession->createUIData();
    ASSERT_NE(fRecord, nullptr);
    fRecord->sheetKind = kDocumentSheet;
}

void GlueTest::TearDown() {
    // Tear-down also runs when an assertion ended set-up early, so there may be no session to
    // close. The record goes first because it belongs to the session.
    if (fSession) {
        fSession->deleteUIData(fRecord);
        GDriverServer::instance()->closeSession(fHandle);
    }
    UILayerTest::TearDown();
    // Freed last, after the session and the base fixture that may still use the resources.
    FreeLibrary(fDriverResources);
}

void GlueTest::useModules(std::initializer_list<const char*> names) {
    MPersistent* list = fRecord->documentSettings->findById(setting::uiModuleList);
    ASSERT_NE(list, nullptr);
    list->clear();
    for (const char* name : names)
        list->add(new GStringAttribute(name, 0));
}
