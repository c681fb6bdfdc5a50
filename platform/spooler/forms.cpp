/*
 * Keeps named paper forms for callers that hold an open printer: a constant built-in table, plus a
 * user list stored as one binary registry value. A read joins the two into one vector and packs it
 * into the caller's buffer. A change takes UserFormsLock, decodes the whole list, edits it in
 * memory and encodes it back, so no list is kept between calls. Failures are answered as FALSE
 * with the last error set. Code that adds another kind of change must hold the lock from the read
 * through the store, or a concurrent change is lost.
 */
#include "platform/spooler/forms.h"

#include "platform/spooler/printer_handle.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/mutex.h"
#include "platform/win32/registry_key.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kFormsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
constexpr const char16_t* kUserFormsValue = u"User Forms";
// Far above any name a dialog lets a user type; bounds a damaged record.
constexpr size_t kMaxNameLength = 255;
// Flags, width, height and the four edges of the area, 4 bytes each, make 28 bytes after every
// name. encodeForms and decodeForms must agree on this count and on the order.
constexpr size_t kFieldsSize = 7 * 4;

struct Form {
    std::u16string name;
    DWORD flags;
    SIZEL size;
    RECTL area;
};

struct BuiltIn {
    const char16_t* name;
    LONG width;
    LONG height;
};

// In the order of the platform's paper codes, from 1.
constexpr std::array<BuiltIn, 20> kBuiltIns = {{
    {u"Letter", 215900, 279400},       {u"Letter Small", 215900, 279400}, {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},       {u"Legal", 215900, 355600},        {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},    {u"A3", 297000, 420000},           {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},     {u"A5", 148000, 210000},           {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},     {u"Folio", 215900, 330200},        {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},        {u"11x17", 279400, 431800},        {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},   {u"Envelope #10", 104775, 241300},
}};

// Folds only the ASCII letters: b (98) becomes 98 - 97 + 65 = 66, which is B, while an accented
// letter stays as it is and so differs from its capital.
char16_t folded(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return folded(x) == folded(y); });
}

// Low byte first, whatever the host's byte order: 210000 is 0x00033450 and is stored as 50 34 03
// 00.
void putDword(std::vector<BYTE>& out, DWORD value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

DWORD getDword(const BYTE* at) {
    return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16 | DWORD{at[3]} << 24;
}

// Each form is a 2-byte name length in characters, the name without a terminator, then the seven
// fields. A form named A4 takes 2 + 4 + 28 = 34 bytes. The length fits its two bytes because
// describedForm refuses names over kMaxNameLength.
std::vector<BYTE> encodeForms(const std::vector<Form>& forms) {
    std::vector<BYTE> out;
    for (const Form& form : forms) {
        out.push_back(static_cast<BYTE>(form.name.size()));
        out.push_back(static_cast<BYTE>(form.name.size() >> 8));
        for (char16_t c : form.name) {
            out.push_back(static_cast<BYTE>(c));
            out.push_back(static_cast<BYTE>(c >> 8));
        }
        for (const LONG value : {static_cast<LONG>(form.flags), form.size.cx, form.size.cy, form.area.left,
                                 form.area.top, form.area.right, form.area.bottom})
            putDword(out, static_cast<DWORD>(value));
    }
    return out;
}

// A damaged list yields the forms read before the damage.
std::vector<Form> decodeForms(const std::vector<BYTE>& bytes) {
    std::vector<Form> forms;
    size_t at = 0;
    while (bytes.size() - at >= 2) {
        const size_t length = bytes[at] | size_t{bytes[at + 1]} << 8;
        at += 2;
        // The order of the tests matters: the second proves that 2 * length bytes remain, so the
        // subtraction in the third cannot wrap. With 30 bytes left and a length of 2, 26 remain
        // after the name, short of the 28 needed, and reading stops.
        if (length > kMaxNameLength || (bytes.size() - at) / 2 < length || bytes.size() - at - 2 * length < kFieldsSize)
            break;
        Form form{};
        for (size_t i = 0; i < length; ++i, at += 2)
            form.name += static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
        LONG fields[7];
        for (LONG& field : fields) {
            field = static_cast<LONG>(getDword(bytes.data() + at));
            at += 4;
        }
        form.flags = static_cast<DWORD>(fields[0]);
        form.size = {fields[1], fields[2]};
        form.area = {fields[3], fields[4], fields[5], fields[6]};
        forms.push_back(std::move(form));
    }
    return forms;
}

std::vector<Form> userForms() {
    const auto key = RegistryKey::open(kFormsKey);
    if (!key)
        return {};
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key->handle(), kUserFormsValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return {};
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key->handle(), kUserFormsValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return {};
    bytes.resize(size);
    return decodeForms(bytes);
}

// Replaces the whole value, so the caller must pass every user form that is to remain, and must
// have held UserFormsLock since it read them.
bool storeUserForms(const std::vector<Form>& forms) {
    const auto key = RegistryKey::create(kFormsKey);
    const std::vector<BYTE> bytes = encodeForms(forms);
    return key && RegSetValueExW(key->handle(), kUserFormsValue, 0, REG_BINARY, bytes.data(),
                                 static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

// Built-in entries go first and keep their table order, because their position carries the paper
// code: A4 at index 8 is code 9. Their imageable area is the full sheet.
std::vector<Form> allForms() {
    std::vector<Form> forms;
    for (const BuiltIn& form : kBuiltIns)
        forms.push_back({form.name, FORM_BUILTIN, {form.width, form.height}, {0, 0, form.width, form.height}});
    for (Form& form : userForms())
        forms.push_back(std::move(form));
    return forms;
}

/// Lays the records out, then their names, in the caller's buffer.
BOOL deliver(const std::vector<Form>& forms, BYTE* buffer, DWORD size, DWORD* needed) {
    size_t total = forms.size() * sizeof(FORM_INFO_1W);
    for (const Form& form : forms)
        total += 2 * (form.name.size() + 1);
    if (needed)
        *needed = static_cast<DWORD>(total);
    // Nothing is written to the buffer unless everything fits. A call with a null buffer is thus a
    // way to ask for the size.
    if (!buffer || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    size_t text = forms.size() * sizeof(FORM_INFO_1W);
    for (size_t i = 0; i < forms.size(); ++i) {
        auto* name = reinterpret_cast<WCHAR*>(buffer + text);
        std::memcpy(name, forms[i].name.c_str(), 2 * (forms[i].name.size() + 1));
        text += 2 * (forms[i].name.size() + 1);
        // The name pointer is an address inside the caller's buffer, so the records hold only
        // while that buffer stays in place.
        const FORM_INFO_1W record{forms[i].flags, name, forms[i].size, forms[i].area};
        std::memcpy(buffer + i * sizeof record, &record, sizeof record);
    }
    return TRUE;
}

bool usable(HANDLE printer, DWORD level) {
    if (!printerOf(printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    return true;
}

/// The form a caller describes, or nothing (last error set).
std::optional<Form> describedForm(const BYTE* record) {
    const auto* info = reinterpret_cast<const FORM_INFO_1W*>(record);
    if (!info || !info->pName || !*info->pName) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return std::nullopt;
    }
    const std::u16string name(info->pName);
    if (name.size() > kMaxNameLength) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return std::nullopt;
    }
    if (info->Size.cx <= 0 || info->Size.cy <= 0) {
        SetLastError(ERROR_INVALID_FORM_SIZE);
        return std::nullopt;
    }
    // Only FORM_PRINTER survives from the caller's flags: 0x3 & 0x2 leaves 0x2, so no caller can
    // have a form stored as FORM_BUILTIN.
    return Form{name, info->Flags & FORM_PRINTER, info->Size, info->ImageableArea};
}

/// The user forms are one stored list: a change reads it and stores it
/// again, all while this lock is held, one lock for every process, so
/// that changes made at once (two sheets saving a size each) all stay.
class UserFormsLock {
public:
    // FALSE leaves the new mutex unowned; ownership comes from the wait alone, which has no time
    // limit. The name is what makes separate processes meet on the same mutex.
    UserFormsLock() : fMutex(CreateMutexW(nullptr, FALSE, u"Spooler:User Forms")) {
        fHeld = fMutex && WaitForSingleObject(fMutex, INFINITE) == WAIT_OBJECT_0;
        if (!fHeld)
            SetLastError(ERROR_WRITE_FAULT);
    }
    ~UserFormsLock() {
        if (fHeld)
            ReleaseMutex(fMutex);
        if (fMutex)
            CloseHandle(fMutex);
    }
    UserFormsLock(const UserFormsLock&) = delete;
    UserFormsLock& operator=(const UserFormsLock&) = delete;

    explicit operator bool() const { return fHeld; }

private:
    HANDLE fMutex;
    bool fHeld = false;
};

bool isBuiltIn(std::u16string_view name) {
    return std::any_of(kBuiltIns.begin(), kBuiltIns.end(), [name](const BuiltIn& form) { return sameName(form.name, name); });
}

}  // namespace

BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
    if (!usable(printer, level))
        return FALSE;
    const std::vector<Form> forms = allForms();
    // Zeroed before the packing, so a call that fails for lack of room reports no forms.
    if (returned)
        *returned = 0;
    if (!deliver(forms, buffer, size, needed))
        return FALSE;
    if (returned)
        *returned = static_cast<DWORD>(forms.size());
    return TRUE;
}

BOOL GetFormW(HANDLE printer, const WCHAR* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
    if (!usable(printer, level))
        return FALSE;
    const std::vector<Form> forms = allForms();
    // A null name matches nothing, since it is tested before sameName makes a view of it. Null
    // thus ends as ERROR_INVALID_FORM_NAME.
    const auto found = std::find_if(forms.begin(), forms.end(),
                                    [name](const Form& form) { return name && sameName(form.name, name); });
    if (found == forms.end()) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    return deliver({*found}, buffer, size, needed);
}

BOOL AddFormW(HANDLE printer, DWORD level, BYTE* record) {
    if (!usable(printer, level))
        return FALSE;
    const std::optional<Form> form = describedForm(record);
    if (!form)
        return FALSE;
    const UserFormsLock lock;
    if (!lock)
        return FALSE;
    // Read only once the lock is held: were the duplicate test made earlier, two processes could
    // both find the name free and both add it.
    std::vector<Form> forms = userForms();
    if (isBuiltIn(form->name) ||
        std::any_of(forms.begin(), forms.end(), [&](const Form& other) { return sameName(other.name, form->name); })) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    forms.push_back(*form);
    if (!storeUserForms(forms)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL SetFormW(HANDLE printer, const WCHAR* name, DWORD level, BYTE* record) {
    if (!usable(printer, level))
        return FALSE;
    const std::optional<Form> form = describedForm(record);
    if (!form)
        return FALSE;
    if (!name || isBuiltIn(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const UserFormsLock lock;
    if (!lock)
        return FALSE;
    std::vector<Form> forms = userForms();
    const auto found =
        std::find_if(forms.begin(), forms.end(), [name](const Form& other) { return sameName(other.name, name); });
    if (found == forms.end()) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    // The stored name and flags stay. The record must carry a valid name to pass describedForm,
    // but that name is not used, so this call cannot rename a form.
    found->size = form->size;
    found->area = form->area;
    if (!storeUserForms(forms)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFormW(HANDLE printer, const WCHAR* name) {
    if (!printerOf(printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const UserFormsLock lock;
    if (!lock)
        return FALSE;
    std::vector<Form> forms = userForms();
    const auto found = std::find_if(forms.begin(), forms.end(),
                                    [name](const Form& other) { return name && sameName(other.name, name); });
    if (found == forms.end()) {
        // The lookup covers user forms only, so a built-in name also ends here; the second look
        // tells a form that may not be deleted from one that does not exist.
        SetLastError(name && isBuiltIn(name) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    forms.erase(found);
    if (!storeUserForms(forms)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
