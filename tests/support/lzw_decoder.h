// A decoder of the LZW code stream kept apart from the codec: a dictionary
// of whole strings, codes 256 end, 257 widen, 258 reset, new strings from
// 259 on; it shares only the bit reader with the code under test.
#pragma once

#include "platform/win32/windows_types.h"

#include <vector>

/// Appends the stream's bytes to `out`; false for a stream that breaks the
/// rules or ends without its end code.
bool referenceLzwDecode(const std::vector<BYTE>& stream, std::vector<BYTE>& out);
