// The engine's drawing calls answer FALSE when memory runs out, as the
// platform's engine does: an allocation failure never leaves a call.
#pragma once

#include "platform/win32/windows_types.h"

#include <new>

template <typename Call>
BOOL falseWhenOutOfMemory(Call&& call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
