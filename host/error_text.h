// The platform's error numbers as the host reports them: the number and
// what it means, so that a message does not end in a bare number.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

/// "error N: meaning", or "error N" alone for a number the platform's
/// list does not hold.
std::string errorText(DWORD error);
