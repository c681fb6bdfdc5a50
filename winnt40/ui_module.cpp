#include "winnt40/ui_module.h"

#include "framework/core/critical_error.h"
#include "framework/core/lock.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "framework/services/provider_registry.h"
#include "platform/win32/image_name.h"
#include "platform/win32/system_language.h"
#include "winnt/services/memory_reserve.h"
#include "winnt40/module_keeper.h"
#include "winnt40/tlx_provider.h"
#include "winnt40/ui_os_factory_nt.h"
#include "winnt40/winnt40_classes.h"

#include <array>
#include <atomic>
#include <clocale>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr DWORD kUiModulePathChars = 260;
constexpr DWORD kMemoryReserveBytes = 1024;
constexpr char kHelperLibrary[] = "pdaux32.DLL";
constexpr char kSourceName[] = "nt40qddi";
constexpr DWORD kLockTakeFailed = 301;
constexpr DWORD kLockReleaseFailed = 302;
constexpr int kUnrecoverable = 2;
constexpr WORD kChinese = 4;
constexpr WORD kJapanese = 17;
constexpr WORD kKorean = 18;

using AppFlagsFunction = DWORD (*)();

std::atomic<HMODULE> gModule{nullptr};
std::atomic<DWORD> gApplicationFlags{0};
// The agent provider the registry borrows from the attach to the detach.
GTLXProvider* gAgentProvider = nullptr;
struct SessionUse {
    int users = 0;
    bool ended = false;
};

struct DocumentSessions {
    std::unordered_map<HANDLE, DWORD> printers;
    std::unordered_map<DWORD, SessionUse> uses;
};

// Made by the attach and deleted by the detach, not by the exit-time
// destructors, which may run before the library's own detach.
DocumentSessions* gDocumentSessions = nullptr;
GLockHolder* gDocumentLock = nullptr;

class TableGuard {
public:
    TableGuard() : fLock(gDocumentLock ? gDocumentLock->get() : nullptr) {
        if (fLock && fLock->lock() != 0)
            reportCriticalError(kUnrecoverable, kLockTakeFailed, kSourceName, __LINE__, "document-event lock");
    }
    ~TableGuard() {
        if (fLock && fLock->unlock() != 0)
            reportCriticalError(kUnrecoverable, kLockReleaseFailed, kSourceName, __LINE__, "document-event lock");
    }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;

private:
    GLock* fLock;
};

void setRuntimeLocaleFromLanguage() {
    const WORD primary = GetSystemDefaultLangID() & 0xFF;
    if (primary == kChinese || primary == kJapanese || primary == kKorean)
        setRuntimeLocale(LC_ALL, ".ACP");
    else
        setRuntimeLocale(LC_CTYPE, ".ACP");
}

/// The helper library's path: this module's directory and its file name.
std::string helperPath(HMODULE module) {
    std::array<char, kUiModulePathChars> path{};
    const DWORD length = GetModuleFileNameA(module, path.data(), kUiModulePathChars);
    if (length == 0 || length >= kUiModulePathChars)
        return kHelperLibrary;
    const std::string own(path.data(), length);
    const size_t separator = own.rfind('\\');
    return separator == std::string::npos ? kHelperLibrary : own.substr(0, separator + 1) + kHelperLibrary;
}

DWORD readApplicationFlags(HMODULE module) {
    HMODULE helper = LoadLibraryA(helperPath(module).c_str());
    if (!helper)
        return 0;
    DWORD flags = 0;
    if (auto function = reinterpret_cast<AppFlagsFunction>(GetProcAddress(helper, "GetAppFlags")))
        flags = function();
    FreeLibrary(helper);
    return flags;
}

}  // namespace

bool attachUIModule(HMODULE module) {
    gModule = module;
    installUIFactory();
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return false;
    if (!installMemoryReserve(kMemoryReserveBytes)) {
        detachUIModule();
        return false;
    }
    factory->setModuleHandle(module);
    if (!GDriverServer::create()) {
        detachUIModule();
        return false;
    }
    gDocumentSessions = new DocumentSessions;
    gDocumentLock = new GLockHolder;
    factory->ensureLock(*gDocumentLock);
    setRuntimeLocaleFromLanguage();
    gApplicationFlags = readApplicationFlags(module);
    registerWinnt40Classes();
    gAgentProvider = new GTLXProvider;
    GProviderRegistry::instance().add(gAgentProvider, GTLXProvider::kRegisteredName);
    // Last: exit stops the hold's watchdog before the exit-time destructors
    // of what was made before the watchdog started, so everything the
    // detach uses is made first. A watchdog started before the provider
    // registry could still be unloading the library, the detach removing
    // the provider, while exit destroyed the registry.
    // A null module is the program itself, which is never unloaded.
    if (module)
        moduleKeeper().startHold(module);
    return true;
}

void detachUIModule() {
    {
        TableGuard guard;
        delete gDocumentSessions;
        gDocumentSessions = nullptr;
    }
    delete gDocumentLock;
    gDocumentLock = nullptr;
    if (GDriverServer* server = GDriverServer::instance()) {
        server->releaseCached();
        server->releaseAll();
    }
    if (gAgentProvider) {
        GProviderRegistry::instance().remove(GTLXProvider::kRegisteredName);
        delete gAgentProvider;
        gAgentProvider = nullptr;
        unregisterWinnt40Classes();
    }
    gModule = nullptr;
    removeMemoryReserve();
}

DWORD uiApplicationFlags() {
    return gApplicationFlags.load();
}

DWORD recordDocumentSession(HANDLE printer, DWORD session) {
    TableGuard guard;
    if (!gDocumentSessions)
        return 0;
    DocumentSessions& table = *gDocumentSessions;
    table.uses[session].users += 1;
    const auto [entry, added] = table.printers.try_emplace(printer, session);
    // Under the table's lock, so that the keeper's document flag always
    // agrees with the table, whatever order concurrent events run in.
    moduleKeeper().setDocumentActive(1);
    if (added)
        return 0;
    const DWORD earlier = std::exchange(entry->second, session);
    SessionUse& use = table.uses[earlier];
    use.ended = true;
    if (use.users > 0)
        return 0;
    table.uses.erase(earlier);
    return earlier;
}

int useDocumentSession(HANDLE printer, DWORD& session) {
    TableGuard guard;
    if (!gDocumentSessions)
        return 0;
    const auto found = gDocumentSessions->printers.find(printer);
    if (found == gDocumentSessions->printers.end())
        return 0;
    session = found->second;
    gDocumentSessions->uses[session].users += 1;
    return 1;
}

bool releaseDocumentSession(HANDLE printer, DWORD session, bool end) {
    TableGuard guard;
    if (!gDocumentSessions)
        return false;
    DocumentSessions& table = *gDocumentSessions;
    const auto found = table.uses.find(session);
    if (found == table.uses.end())
        return false;
    SessionUse& use = found->second;
    use.users -= 1;
    if (end) {
        use.ended = true;
        if (const auto entry = table.printers.find(printer); entry != table.printers.end() && entry->second == session)
            table.printers.erase(entry);
        if (table.printers.empty())
            moduleKeeper().setDocumentActive(0);
    }
    if (use.users > 0 || !use.ended)
        return false;
    table.uses.erase(found);
    return true;
}

size_t documentSessionCount() {
    TableGuard guard;
    return gDocumentSessions ? gDocumentSessions->printers.size() : 0;
}
