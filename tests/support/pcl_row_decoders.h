// Test-side decoders of the printer's raster compression methods, reading
// rows as the printer does: run-length (method 2, PackBits), delta row
// (method 3) and adaptive (method 5) blocks. They take the encoded bytes in
// any container of chars or bytes (a token's string, an encoder's vector).
// A read past the input or the seed row throws, which the test reports.
#pragma once

#include "platform/win32/windows_types.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

/// A PackBits row as the printer expands it. A -128 control is a no-op to
/// the printer, but our encoders never write one: it counts as a failure.
template <class Encoded>
std::vector<BYTE> unpackBits(const Encoded& in) {
    std::vector<BYTE> out;
    for (size_t i = 0; i < in.size();) {
        const auto control = static_cast<signed char>(in[i++]);
        if (control >= 0) {
            for (int k = 0; k <= control; ++k)
                out.push_back(static_cast<BYTE>(in.at(i++)));
        } else if (control != -128) {
            const auto value = static_cast<BYTE>(in.at(i++));
            out.insert(out.end(), size_t(1 - control), value);
        } else {
            ADD_FAILURE() << "a -128 PackBits control at byte " << i - 1;
        }
    }
    return out;
}

/// Applies one row of delta-row commands to `seed`, the row before. With
/// `cutAtRowEnd` the bytes that fall past the seed are dropped, as a printer
/// drops what lies past its raster width.
template <class Encoded>
void applyDelta(const Encoded& in, std::vector<BYTE>& seed, bool cutAtRowEnd = false) {
    size_t at = 0;
    for (size_t i = 0; i < in.size();) {
        const auto command = static_cast<BYTE>(in[i++]);
        const size_t count = (command >> 5) + 1;
        size_t offset = command & 0x1F;
        if (offset == 31) {
            BYTE more = 0;
            do {
                more = static_cast<BYTE>(in.at(i++));
                offset += more;
            } while (more == 0xFF);
        }
        at += offset;
        for (size_t k = 0; k < count; ++k, ++at) {
            const auto value = static_cast<BYTE>(in.at(i++));
            if (!cutAtRowEnd || at < seed.size())
                seed.at(at) = value;
        }
    }
}

/// Appends the rows of one adaptive block to `rows`: each row a header (its
/// method and a 16-bit size) and data in method 0, 2 or 3, or a duplicate-
/// rows command (method 5, the size its count). `seed` is the row before,
/// all zero at the start of a raster; its size is the row length, which
/// `cutAtRowEnd` holds delta rows to as well.
template <class Encoded>
void decodeAdaptiveBlock(const Encoded& in, std::vector<BYTE>& seed, std::vector<std::vector<BYTE>>& rows,
                         bool cutAtRowEnd = false) {
    const size_t length = seed.size();
    for (size_t i = 0; i < in.size();) {
        const auto method = static_cast<BYTE>(in[i]);
        const size_t size = size_t(static_cast<BYTE>(in.at(i + 1))) << 8 | static_cast<BYTE>(in.at(i + 2));
        i += 3;
        if (method == 5) {
            rows.insert(rows.end(), size, seed);
            continue;
        }
        if (size > in.size() - i) {
            ADD_FAILURE() << "a row of " << size << " bytes with " << in.size() - i << " left";
            return;
        }
        const std::vector<BYTE> data(in.begin() + i, in.begin() + i + size);
        i += size;
        if (method == 0) {
            seed = data;
        } else if (method == 2) {
            seed = unpackBits(data);
        } else if (method == 3) {
            applyDelta(data, seed, cutAtRowEnd);
        } else {
            ADD_FAILURE() << "unknown method " << int(method);
            return;
        }
        seed.resize(length, 0);
        rows.push_back(seed);
    }
}
