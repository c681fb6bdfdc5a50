/*
 * Builds and takes down the state a user-interface test runs in: a temporary root, the attached
 * module, the resource module and, on request, an installed printer with a session in the driver
 * server. The installation keeps a full-access printer handle for the test, while the session
 * works over a second, use-only one. An assertion that fails in set-up leaves the later members
 * null, and tear-down still runs.
 */
#include "tests/winnt40/ui_fixture.h"

#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/platform/installed_printer.h"
#include "tests/support/build_paths.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt40/ui_module.h"

#include <gtest/gtest.h>

void UILayerTest::SetUp() {
    EveryClassRegistered::SetUp();
    fRoot = std::make_unique<TemporaryRoot>();
    ASSERT_TRUE(attachUIModule(nullptr));
    // The library's texts: its resource file stands in for the library, so
    // that the resource module the printer names is found beside it.
    fResources = loadDataModule(kPdui5Resources);
    ASSERT_NE(fResources, nullptr);
    GOSFactory::instance()->setModuleHandle(fResources);
}

bool UILayerTest::installModelPrinter() {
    InstalledPrinter printer;
    printer.dataFile = widenText(kModelFile, CP_UTF8);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return installPrinter(printer) && OpenPrinterW(kPrinter, &fPrinter, &defaults);
}

void UILayerTest::openModelSession() {
    ASSERT_TRUE(installModelPrinter());
    PRINTER_DEFAULTSW useOnly{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &fUseHandle, &useOnly));
    fSession = GDriverServer::instance()->openSession(
        std::make_unique<GPrinterRecordNT>(fUseHandle, kPrinter, nullptr), fHandle);
    ASSERT_NE(fSession, nullptr);
}

void UILayerTest::closeModelSession() {
    // The null tests and resets let a test close the session itself; the call from tear-down then
    // finds nothing left to do.
    if (fSession)
        GDriverServer::instance()->closeSession(fHandle);
    fSession = nullptr;
    if (fUseHandle)
        ClosePrinter(fUseHandle);
    fUseHandle = nullptr;
}

void UILayerTest::TearDown() {
    // The session goes first, while the module and the service factory are still there.
    closeModelSession();
    detachUIModule();
    FreeLibrary(fResources);
    delete GOSFactory::instance();
    if (fPrinter)
        ClosePrinter(fPrinter);
    fRoot.reset();
    EveryClassRegistered::TearDown();
}
