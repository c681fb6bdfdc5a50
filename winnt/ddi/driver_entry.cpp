#include "winnt/ddi/driver_entry.h"

#include "fonts/download_table.h"
#include "fonts/unicode_converter.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "framework/services/provider_registry.h"
#include "platform/win32/error_codes.h"
#include "winnt/ddi/ddi_table.h"
#include "winnt/device/font_monitor.h"
#include "winnt/device/render_os_factory_nt.h"
#include "winnt/fonts/tt_font_pool_nt.h"
#include "winnt/services/export_frame.h"
#include "winnt/services/memory_reserve.h"
#include "winnt/services/spooler_provider.h"

#include <cstring>
#include <new>

#ifdef PD_KERNEL
#include "kernel/runtime.h"
#include "winnt/ddi/module_initialisers.h"
#endif

namespace {

constexpr DWORD kMemoryReserveBytes = 1024;

// The registered provider, from enable to disable; the registry only
// borrows it.
GSpoolerProvider* gSpoolerProvider = nullptr;

// A second enable keeps the provider of the first: the registry keeps the
// first one it was given, and disable must delete that one.
bool registerSpoolerProvider() {
    if (gSpoolerProvider)
        return true;
    auto* provider = new (std::nothrow) GSpoolerProvider;
    if (!provider)
        return false;
    if (GProviderRegistry::instance().add(provider, GSpoolerProvider::kRegisteredName) != 0) {
        delete provider;
        return false;
    }
    gSpoolerProvider = provider;
    return true;
}

void unregisterSpoolerProvider() {
    if (!gSpoolerProvider)
        return;
    GProviderRegistry::instance().remove(GSpoolerProvider::kRegisteredName);
    delete gSpoolerProvider;
    gSpoolerProvider = nullptr;
}

bool installDriverServices(ULONG engineVersion) {
    installRenderFactory();
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return false;
    factory->setEngineVersion(engineVersion);
    if (!installMemoryReserve(kMemoryReserveBytes) || !GDriverServer::create() || !installTTFontPool())
        return false;
    GDownloadTable::createLock();
    return registerSpoolerProvider();
}

// The server itself stays: only its devices go.
void releaseDevices() {
    if (GDriverServer* server = GDriverServer::instance()) {
        server->releaseCached();
        server->releaseAll();
    }
}

#ifdef PD_KERNEL
// The kernel runtime is the module's C runtime: it starts before anything of
// the module runs and stops after everything else has ended.
bool startRuntime() {
    std::size_t count = 0;
    const KMInitialiser* initialisers = moduleInitialisers(count);
    return KMRuntimeStart(initialisers, count) != 0;
}

// What a user-mode library leaves to process exit, the driver server and
// the platform services, the kernel-mode module deletes before its runtime
// stops, so that its heap is empty when reported.
void stopRuntime() {
    GUnicodeConverter::release();
    delete GDriverServer::instance();
    delete GOSFactory::instance();
    KMRuntimeStop();
}
#else
bool startRuntime() {
    return true;
}

void stopRuntime() {}
#endif

}  // namespace

extern "C" {

BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    if (!startRuntime())
        return FALSE;
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || !pded || cj < sizeof(DRVENABLEDATA))
            return;
        pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
        pded->c = kDdiTableCount;
        pded->pdrvfn = ddiTable();
        if (installDriverServices(iEngineVersion))
            result = TRUE;
    });
}

void DrvDisableDriver() {
    runInDdiFrame([] {
        releaseDevices();
        GFontMonitor::release();
        unregisterSpoolerProvider();
        GDownloadTable::destroyLock();
        removeTTFontPool();
        removeMemoryReserve();
    });
    stopRuntime();
}

#ifndef PD_KERNEL

BOOL DrvQueryDriverInfo(DWORD dwMode, void* pBuffer, DWORD cbBuf, DWORD* pcbNeeded) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        if (dwMode != DRVQUERY_USERMODE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return;
        }
        constexpr DWORD kUserModeDriver = 1;
        if (pcbNeeded)
            *pcbNeeded = sizeof(DWORD);
        if (!pBuffer || cbBuf < sizeof(DWORD)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return;
        }
        std::memcpy(pBuffer, &kUserModeDriver, sizeof kUserModeDriver);
        result = TRUE;
    });
}

#endif

}  // extern "C"
