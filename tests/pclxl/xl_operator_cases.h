#pragma once

// The catalogue of operator functions for the tests: for each function, a
// maker that draws random arguments and answers the call together with the
// operator a reader must find for it (code, attributes in order with their
// types and values, embedded data). The expectations are transcribed from
// the protocol's attribute table, apart from the library's own ids.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/pclxl/xl_reader.h"

struct XLStream;

class Rand {
public:
    explicit Rand(uint32_t seed) : fGen(seed) {}
    uint8_t u8();
    uint16_t u16();
    int16_t s16();
    uint32_t u32();
    int32_t s32();
    float r32();
    size_t below(size_t bound);
    std::vector<uint8_t> bytes(size_t maxLength);

private:
    std::mt19937 fGen;
};

/// The operator `code` with `attributes` and no embedded data.
inline XLOp op(uint8_t code, std::vector<XLAttr> attributes = {}) {
    return {code, std::move(attributes), false, {}};
}

struct OperatorSample {
    std::function<void(XLStream*)> write;
    XLOp expected;
};

struct OperatorCase {
    std::string name;
    std::function<OperatorSample(Rand&)> make;
};

const std::vector<OperatorCase>& allOperatorCases();
