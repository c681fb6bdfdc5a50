// The operating-system version record: a platform code (1 to 14, see
// `family`), the version (major << 16 | minor) and the low 16 bits of the
// build number. The platform services answer their version query with one.
#pragma once

#include "platform/win32/windows_types.h"

struct GOSVersion {
    LONG platformCode = 0;
    DWORD version = 0;
    DWORD build = 0;

    bool equals(const GOSVersion& other) const {
        return platformCode == other.platformCode && version == other.version && build == other.build;
    }

    /// Fills `out` from the system and answers 1, or answers 0 and leaves it.
    static int detect(GOSVersion& out);
    /// The family of a platform code: 1, 2 (Win32s and early Windows),
    /// 3 (Windows), 4 (NT), 6, or 0 for codes that belong to none.
    static int family(LONG code);
};
