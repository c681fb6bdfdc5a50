#pragma once

// Operator functions for raster images, raster patterns and scan-line
// blocks. ReadImage and ReadRastPattern write only the operator: the caller
// follows each with the data length and the block's bytes. The U16 and U32
// suffixes name the wire type of the sizes and line numbers.

#include <cstdint>

struct XLStream;

void xlBeginImageU16(XLStream* s, uint8_t colorMapping, uint8_t colorDepth, uint16_t sourceWidth,
                     uint16_t sourceHeight, uint16_t destinationWidth, uint16_t destinationHeight);
/// 32-bit source sizes; the destination size stays uint16_xy.
void xlBeginImageU32(XLStream* s, uint8_t colorMapping, uint8_t colorDepth, uint32_t sourceWidth,
                     uint32_t sourceHeight, uint16_t destinationWidth, uint16_t destinationHeight);
void xlReadImageU16(XLStream* s, uint16_t startLine, uint16_t blockHeight, uint8_t compressMode);
void xlReadImageU32(XLStream* s, uint32_t startLine, uint32_t blockHeight, uint8_t compressMode);
void xlReadImageU32Pad(XLStream* s, uint32_t startLine, uint32_t blockHeight,
                       uint8_t compressMode, uint8_t padBytesMultiple);
void xlEndImage(XLStream* s);

void xlBeginRastPatternU16(XLStream* s, uint8_t colorMapping, uint8_t colorDepth,
                           uint16_t sourceWidth, uint16_t sourceHeight, uint16_t destinationWidth,
                           uint16_t destinationHeight, int16_t patternDefineId,
                           uint8_t patternPersistence);
/// 32-bit sizes and no PatternPersistence.
void xlBeginRastPatternU32(XLStream* s, uint8_t colorMapping, uint8_t colorDepth,
                           uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                           uint32_t destinationHeight, int16_t patternDefineId);
void xlReadRastPatternU16(XLStream* s, uint16_t startLine, uint16_t blockHeight,
                          uint8_t compressMode);
void xlReadRastPatternU32(XLStream* s, uint32_t startLine, uint32_t blockHeight,
                          uint8_t compressMode);
void xlEndRastPattern(XLStream* s);

void xlBeginScan(XLStream* s);
void xlEndScan(XLStream* s);
