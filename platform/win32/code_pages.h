// Conversions between the platform's wide strings (UTF-16) and narrow
// strings in a code page, over iconv. The ANSI code page of the stand-in is
// 1252 and the OEM one 437, as on a Western European system; the narrow
// names and values the host gives (file names, environment) are UTF-8.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;

/// The ANSI code page that CP_ACP stands for.
UINT GetACP();
/// The OEM code page that CP_OEMCP stands for.
UINT GetOEMCP();

/// Converts `length` bytes of `text` (-1: up to and including its NUL) into
/// `wide`, which has room for `capacity` characters. With capacity 0 answers
/// the characters needed; otherwise the characters written, or 0 (last error
/// ERROR_INSUFFICIENT_BUFFER) when they do not fit. Bytes the code page does
/// not define become U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* wide, int capacity);

/// Converts `length` characters of `wide` (-1: up to and including its NUL)
/// into `text`, with room for `capacity` bytes; answers as
/// MultiByteToWideChar. A character the code page cannot hold becomes
/// `defaultChar` (by default '?') and sets `*usedDefault`.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int length, char* text, int capacity,
                        const char* defaultChar, BOOL* usedDefault);

/// The same conversions for whole strings.
std::u16string widenText(std::string_view text, UINT codePage);
std::string narrowText(std::u16string_view wide, UINT codePage);

/// The host's name of a platform path: UTF-8 with backslashes as slashes;
/// "\\SystemRoot" (any case) stands for a folder of the state root.
std::string hostPath(std::u16string_view path);
