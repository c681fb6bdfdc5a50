// CRC-32C (Castagnoli), the checksum of the record store's headers and
// blocks: a page file's every block is checked as it is written and again
// as it is read, so the checksum costs as much as the bytes. Where the
// processor has its own CRC-32C instruction (SSE 4.2) eight bytes take one
// instruction; elsewhere a table takes one byte at a time. Both give the
// same value.
#pragma once

#include <cstddef>
#include <cstdint>

/// The CRC-32C of `count` bytes, carrying on from `crc` (0 to start), so
/// that a checksum over two ranges equals the one over the two joined.
std::uint32_t rwCrc32c(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0);
