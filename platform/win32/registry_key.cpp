/*
 * Owns one registry handle at a time: open and create build an object only around a handle they
 * obtained, and a move leaves null behind, so the destructor closes it once. Reads check the
 * stored type as well as the status.
 */
#include "platform/win32/registry_key.h"

#include "platform/win32/error_codes.h"

#include <cstring>
#include <vector>

std::optional<RegistryKey> RegistryKey::open(std::u16string_view path, HKEY root) {
    // A view need not end in a NUL, which the registry call relies on; the copy supplies it.
    const std::u16string subKey(path);
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    return RegistryKey(key);
}

std::optional<RegistryKey> RegistryKey::create(std::u16string_view path, HKEY root) {
    const std::u16string subKey(path);
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return RegistryKey(key);
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    // Without this test a self-move would close the key and lose its handle.
    if (this != &other) {
        if (fKey)
            RegCloseKey(fKey);
        fKey = std::exchange(other.fKey, nullptr);
    }
    return *this;
}

RegistryKey::~RegistryKey() {
    if (fKey)
        RegCloseKey(fKey);
}

std::optional<std::u16string> RegistryKey::readString(const WCHAR* name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(fKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return std::nullopt;
    std::vector<BYTE> bytes(size);
    // The value may have changed since its size was asked: a longer one fails here, and the type
    // is checked again.
    if (RegQueryValueExW(fKey, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // An odd last byte is dropped: 7 bytes give 3 characters.
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), 2 * text.size());
    return text.substr(0, text.find(u'\0'));
}

std::optional<DWORD> RegistryKey::readNumber(const WCHAR* name) const {
    DWORD type = 0;
    DWORD value = 0;
    // Offers room for four bytes only, so a longer value fails the query and a shorter one fails
    // the size check.
    DWORD size = sizeof value;
    if (RegQueryValueExW(fKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

bool RegistryKey::setString(const WCHAR* name, std::u16string_view text) {
    const std::u16string stored(text);
    // Counted in bytes with the NUL: "ab" takes 6.
    const auto size = static_cast<DWORD>(2 * (stored.size() + 1));
    return RegSetValueExW(fKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()), size) == ERROR_SUCCESS;
}
