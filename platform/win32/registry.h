// The platform's registry: keys under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER holding typed values. Key and value names compare
// without regard to case. The keys live in the state store (one directory
// per key, one file per value), so every process sees the same registry.
#pragma once

#include "platform/win32/windows_types.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

extern HKEY const HKEY_LOCAL_MACHINE;
extern HKEY const HKEY_CURRENT_USER;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

/// Each answers ERROR_SUCCESS or an error number. Subkey paths separate
/// their keys with backslashes.
LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options, REGSAM access,
                     void* securityAttributes, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

/// Copies the value into `data` (room for `*size` bytes) and its type into
/// `*type`; `*size` becomes the value's size. Without `data` only the type
/// and size are answered; with too little room, ERROR_MORE_DATA.
LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExW(HKEY key, const WCHAR* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, const WCHAR* name);
