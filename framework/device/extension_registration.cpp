/*
 * Runs one extension change inside a short-lived driver server session; a missing server, a
 * refused session and a session without an instance all answer 1.
 */
#include "framework/device/extension_registration.h"

#include "framework/device/driver_server.h"
#include "framework/device/printer_instance.h"
#include "framework/device/printer_record.h"

namespace {
constexpr WORD kNoSession = 1;
}  // namespace

WORD registerExtension(std::unique_ptr<GPrinterRecord> record, const std::string& library, int remove) {
    GDriverServer* server = GDriverServer::instance();
    DWORD handle = 0;
    if (!server || !server->openSession(std::move(record), handle))
        return kNoSession;
    GPrinterInstance* instance = server->sessionInstance(handle);
    // Kept in a local because the session closes before the answer is returned.
    const WORD status = instance ? instance->changeExtension(library, remove) : kNoSession;
    server->closeSession(handle);
    return status;
}
