#include "winnt/services/spooler_form.h"

#include "platform/win32/error_codes.h"
#include "winnt/services/last_error.h"
#include "winnt/services/spooler_calls.h"

namespace {

GSpoolerForm formOf(const FORM_INFO_1W& info) {
    return {info.Flags, info.pName ? std::u16string(info.pName) : std::u16string(), info.Size.cx, info.Size.cy};
}

}  // namespace

bool GSpoolerForm::builtIn() const {
    return (flags & FORM_BUILTIN) != 0;
}

std::vector<GSpoolerForm> enumerateSpoolerForms(HANDLE printer) {
    DWORD needed = 0;
    DWORD count = 0;
    if (spoolerEnumForms(printer, 1, nullptr, 0, &needed, &count) || lastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!spoolerEnumForms(printer, 1, buffer.data(), needed, &needed, &count) ||
        count > buffer.size() / sizeof(FORM_INFO_1W))
        return {};
    std::vector<GSpoolerForm> forms;
    for (DWORD i = 0; i < count; ++i)
        forms.push_back(formOf(reinterpret_cast<const FORM_INFO_1W*>(buffer.data())[i]));
    return forms;
}

std::optional<GSpoolerForm> getForm(HANDLE printer, const std::u16string& name) {
    DWORD needed = 0;
    if (spoolerGetForm(printer, name.c_str(), 1, nullptr, 0, &needed) || lastError() != ERROR_INSUFFICIENT_BUFFER)
        return std::nullopt;
    std::vector<BYTE> buffer(needed);
    if (needed < sizeof(FORM_INFO_1W) || !spoolerGetForm(printer, name.c_str(), 1, buffer.data(), needed, &needed))
        return std::nullopt;
    return formOf(*reinterpret_cast<const FORM_INFO_1W*>(buffer.data()));
}
