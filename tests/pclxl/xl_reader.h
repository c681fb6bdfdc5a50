#pragma once

// A small PCL XL reader for the tests, written from the stream format alone
// (header line, data-type tags, attribute identifiers, operators, embedded
// data lengths) and sharing no code with the writers it judges. Every read
// is checked against the bytes left; the first fault ends the read and is
// reported with its offset.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

struct XLValue {
    uint8_t tag = 0;
    std::vector<double> elements;  // one for a scalar, two for xy, four for a box
    bool operator==(const XLValue&) const = default;
};

struct XLAttr {
    uint8_t id = 0;
    XLValue value;
    bool operator==(const XLAttr&) const = default;
};

struct XLOp {
    uint8_t code = 0;
    std::vector<XLAttr> attributes;
    bool hasData = false;  // embedded data (or vendor data) followed the operator
    std::vector<uint8_t> data;
    bool operator==(const XLOp&) const = default;
};

struct XLReadResult {
    std::string header;  // the header line without its line feed; empty when absent
    std::vector<XLOp> ops;
    std::string fault;   // empty when the whole stream was read
    size_t faultOffset = 0;
};

/// Reads a whole stream. A leading header line is taken when the stream
/// starts with ')'.
XLReadResult readXL(std::span<const uint8_t> bytes);

void PrintTo(const XLValue& value, std::ostream* out);
void PrintTo(const XLAttr& attr, std::ostream* out);
void PrintTo(const XLOp& op, std::ostream* out);

/// Checks that the operators nest as a printer requires: one session holding
/// one data source, pages inside it, images, raster patterns and scan lines
/// opened and closed inside a page (a pattern also between pages), reads
/// only inside their block, and drawing only inside a page. Answers an empty
/// text when they do, else what is wrong and at which operator.
std::string checkNesting(const std::vector<XLOp>& ops);

/// One relative step of a LineRelPath or BezierRelPath.
struct XLStep {
    int x = 0;
    int y = 0;
    bool operator==(const XLStep&) const = default;
};

/// The steps a LineRelPath or BezierRelPath carries, read from its data by
/// its NumberOfPoints and PointType (1: signed bytes, 3: sint16 pairs, low
/// byte first); `ok` false when the operator is neither, the attributes are
/// missing, or the data is not exactly that long.
struct XLPointRun {
    bool ok = false;
    uint8_t pointType = 0;
    std::vector<XLStep> steps;
};
XLPointRun decodePointRun(const XLOp& op);

/// The first value of attribute `id` of `op`; -1 when it has none.
double attrValue(const XLOp& op, uint8_t id);
