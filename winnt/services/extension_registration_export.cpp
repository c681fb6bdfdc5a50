/*
 * Turns the exported call's 8-bit arguments into a printer record and a library name and hands
 * them to registerExtension. The status starts as 1, so a null printer name or an exception before
 * the registration answers the same as a printer without a session.
 */
#include "winnt/services/extension_registration_export.h"

#include "winnt/services/export_frame.h"
#include "winnt/services/last_error.h"
#include "winnt/services/printer_record_nt.h"

#include "platform/win32/error_codes.h"

#include "framework/device/extension_registration.h"
#include "framework/services/string_conversion.h"

namespace {
constexpr WORD kExtensionRegistrationExportNoSession = 1;
}  // namespace

extern "C" WORD ZQDrv_RegisterExtension(const char* printerName, DWORD, const char* library, DWORD remove) {
    return runInDdiFrame(kExtensionRegistrationExportNoSession, [&](WORD& result) {
        if (!printerName)
            return;
        std::u16string name;
        toWideString(printerName, name);
        // A printer without a session leaves the caller's last error alone.
        const DWORD callerError = lastError();
        // A null library becomes an empty string, since a string cannot be built from null, and a
        // nonzero remove counts as 1.
        result = registerExtension(std::make_unique<GPrinterRecordNT>(nullptr, name, nullptr), library ? library : "",
                                   remove != 0 ? 1 : 0);
        if (result == kExtensionRegistrationExportNoSession)
            setLastError(callerError);
    });
}
