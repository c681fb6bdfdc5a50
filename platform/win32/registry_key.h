// An open registry key that closes itself, with the string and number reads
// and writes the stand-ins and the platform services share.
#pragma once

#include "platform/win32/registry.h"

#include <optional>
#include <string>
#include <utility>

class RegistryKey {
public:
    static std::optional<RegistryKey> open(std::u16string_view path, HKEY root = HKEY_LOCAL_MACHINE);
    /// Opens the key, creating it and the keys above it when missing.
    static std::optional<RegistryKey> create(std::u16string_view path, HKEY root = HKEY_LOCAL_MACHINE);

    RegistryKey(RegistryKey&& other) noexcept : fKey(std::exchange(other.fKey, nullptr)) {}
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    ~RegistryKey();

    HKEY handle() const { return fKey; }

    /// A REG_SZ value up to its first NUL (or its end), or nothing when it is
    /// missing, empty or of another type.
    std::optional<std::u16string> readString(const WCHAR* name) const;
    /// The same, or the empty string.
    std::u16string string(const WCHAR* name) const { return readString(name).value_or(u""); }
    /// A REG_DWORD value of four bytes, or nothing.
    std::optional<DWORD> readNumber(const WCHAR* name) const;

    /// Stores a REG_SZ value with its terminating NUL.
    bool setString(const WCHAR* name, std::u16string_view text);

private:
    explicit RegistryKey(HKEY key) : fKey(key) {}

    HKEY fKey;
};
