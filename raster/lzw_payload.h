// The compressed form of a bitmap's pixel data: the expanded byte count as
// 32 bits, low byte first, then the LZW code stream. A payload is made only
// when it comes out smaller than the raw data.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <span>
#include <vector>

/// The payload of `raw`, or nothing when `raw` is shorter than 13 bytes or
/// its codes would not take at least 5 bytes less than it.
std::vector<BYTE> compressPayload(std::span<const BYTE> raw);

/// The pixel data of `payload`, or nothing when the payload is damaged, its
/// stated count is above `limit`, or its codes do not give exactly that many
/// bytes.
std::vector<BYTE> expandPayload(std::span<const BYTE> payload, std::size_t limit);
