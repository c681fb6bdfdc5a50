/*
 * Turns each image, raster pattern and scan call into a PCL XL operator on the caller's stream,
 * attributes first and operator last, since an operator in that protocol takes the attribute list
 * written before it. Two templates hold the lists that images and patterns share; the public
 * functions fix the wire types through their argument types and pick the operator. Nothing here
 * remembers whether a Begin is open, so the caller must put Begin, Read and End in order itself.
 */
#include "pclxl/xl_image_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

// Size is deduced from width and height together, so both must have one type. Destination is a
// separate parameter because xlBeginImageU32 pairs 32-bit source sizes with a 16-bit destination.
// No operator is written here; the caller has to follow with one.
template <class Size, class Destination>
void imageAttributes(XLStream* s, uint8_t mapping, uint8_t depth, Size width, Size height,
                     XLPoint<Destination> destination) {
    xlAttributes(s, xlAttribute(A::ColorMapping, mapping), xlAttribute(A::ColorDepth, depth),
                 xlAttribute(A::SourceWidth, width), xlAttribute(A::SourceHeight, height),
                 xlAttribute(A::DestinationSize, destination));
}

// Line is deduced from both numbers, so a 16-bit start line can't be mixed with a 32-bit height.
// The attributes stay pending until the caller writes its Read operator.
template <class Line>
void block(XLStream* s, Line startLine, Line blockHeight, uint8_t compressMode) {
    xlAttributes(s, xlAttribute(A::StartLine, startLine), xlAttribute(A::BlockHeight, blockHeight),
                 xlAttribute(A::CompressMode, compressMode));
}

}  // namespace

void xlBeginImageU16(XLStream* s, uint8_t mapping, uint8_t depth, uint16_t width, uint16_t height,
                     uint16_t destinationWidth, uint16_t destinationHeight) {
    imageAttributes(s, mapping, depth, width, height,
                    XLPoint<uint16_t>{destinationWidth, destinationHeight});
    xlOperator(s, Op::BeginImage);
}

// Needed once a source side passes 65535: a width of 70000 would wrap to 4464 in a uint16_t.
void xlBeginImageU32(XLStream* s, uint8_t mapping, uint8_t depth, uint32_t width, uint32_t height,
                     uint16_t destinationWidth, uint16_t destinationHeight) {
    imageAttributes(s, mapping, depth, width, height,
                    XLPoint<uint16_t>{destinationWidth, destinationHeight});
    xlOperator(s, Op::BeginImage);
}

void xlReadImageU16(XLStream* s, uint16_t startLine, uint16_t blockHeight, uint8_t compressMode) {
    block(s, startLine, blockHeight, compressMode);
    xlOperator(s, Op::ReadImage);
}

void xlReadImageU32(XLStream* s, uint32_t startLine, uint32_t blockHeight, uint8_t compressMode) {
    block(s, startLine, blockHeight, compressMode);
    xlOperator(s, Op::ReadImage);
}

void xlReadImageU32Pad(XLStream* s, uint32_t startLine, uint32_t blockHeight,
                       uint8_t compressMode, uint8_t padBytesMultiple) {
    block(s, startLine, blockHeight, compressMode);
    // The extra attribute has to go out between the block's three and the operator, so it travels
    // with ReadImage in one call.
    xlOperatorWith(s, A::PadBytesMultiple, padBytesMultiple, Op::ReadImage);
}

void xlEndImage(XLStream* s) { xlOperator(s, Op::EndImage); }

void xlBeginRastPatternU16(XLStream* s, uint8_t mapping, uint8_t depth, uint16_t width,
                           uint16_t height, uint16_t destinationWidth, uint16_t destinationHeight,
                           int16_t patternDefineId, uint8_t patternPersistence) {
    imageAttributes(s, mapping, depth, width, height,
                    XLPoint<uint16_t>{destinationWidth, destinationHeight});
    // Two attributes remain after the common five: the id goes out alone and the persistence goes
    // with the operator.
    xlAttr(s, A::PatternDefineID, patternDefineId);
    xlOperatorWith(s, A::PatternPersistence, patternPersistence, Op::BeginRastPattern);
}

void xlBeginRastPatternU32(XLStream* s, uint8_t mapping, uint8_t depth, uint32_t width,
                           uint32_t height, uint32_t destinationWidth, uint32_t destinationHeight,
                           int16_t patternDefineId) {
    // Unlike xlBeginImageU32, the destination is 32-bit here too.
    imageAttributes(s, mapping, depth, width, height,
                    XLPoint<uint32_t>{destinationWidth, destinationHeight});
    xlOperatorWith(s, A::PatternDefineID, patternDefineId, Op::BeginRastPattern);
}

void xlReadRastPatternU16(XLStream* s, uint16_t startLine, uint16_t blockHeight,
                          uint8_t compressMode) {
    block(s, startLine, blockHeight, compressMode);
    xlOperator(s, Op::ReadRastPattern);
}

void xlReadRastPatternU32(XLStream* s, uint32_t startLine, uint32_t blockHeight,
                          uint8_t compressMode) {
    block(s, startLine, blockHeight, compressMode);
    xlOperator(s, Op::ReadRastPattern);
}

void xlEndRastPattern(XLStream* s) { xlOperator(s, Op::EndRastPattern); }

void xlBeginScan(XLStream* s) { xlOperator(s, Op::BeginScan); }
void xlEndScan(XLStream* s) { xlOperator(s, Op::EndScan); }
