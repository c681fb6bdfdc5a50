// The 12-byte records the user-interface library hands the graphics
// library with its private escapes: three little-endian 32-bit words, the
// first naming the record.
#pragma once

#include "platform/win32/windows_types.h"

#include <array>
#include <cstddef>

constexpr size_t kPrivateRecordSize = 12;

inline std::array<char, kPrivateRecordSize> privateRecord(DWORD tag, DWORD flag, DWORD value) {
    const DWORD words[3] = {tag, flag, value};
    std::array<char, kPrivateRecordSize> record{};
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return record;
}
