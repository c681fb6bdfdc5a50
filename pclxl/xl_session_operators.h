#pragma once

// Operator functions for the session, the pages, the data source, comments,
// queries, user streams and pass-through data. Each writes its attributes
// in protocol order (tagged value, then identifier) and then the operator
// byte; values are sent as given, enumerations unchecked. Nothing is
// written on a dead stream.

#include <cstddef>
#include <cstdint>

struct XLStream;

/// UnitsPerMeasure (x, y) and Measure.
void xlBeginSession(XLStream* s, uint16_t unitsX, uint16_t unitsY, uint8_t measure);
/// As xlBeginSession, then ErrorReport.
void xlBeginSessionErrorReport(XLStream* s, uint16_t unitsX, uint16_t unitsY, uint8_t measure,
                               uint8_t errorReport);
void xlEndSession(XLStream* s);

// BeginPage: Orientation, the size (MediaSize, or CustomMediaSize and
// CustomMediaSizeUnits), then MediaType and MediaSource where the variant
// has them.
void xlBeginPage(XLStream* s, uint8_t orientation, uint8_t mediaSize);
void xlBeginPageSource(XLStream* s, uint8_t orientation, uint8_t mediaSize, uint8_t mediaSource);
void xlBeginPageTypeSource(XLStream* s, uint8_t orientation, uint8_t mediaSize,
                           const uint8_t* mediaType, size_t typeLength, uint8_t mediaSource);
void xlBeginPageCustom(XLStream* s, uint8_t orientation, uint16_t width, uint16_t height,
                       uint8_t units);
void xlBeginPageCustomSource(XLStream* s, uint8_t orientation, uint16_t width, uint16_t height,
                             uint8_t units, uint8_t mediaSource);
void xlBeginPageCustomTypeSource(XLStream* s, uint8_t orientation, uint16_t width,
                                 uint16_t height, uint8_t units, const uint8_t* mediaType,
                                 size_t typeLength, uint8_t mediaSource);

void xlEndPage(XLStream* s);
void xlEndPageCopies(XLStream* s, uint16_t pageCopies);
void xlEndPageCopiesSource(XLStream* s, uint16_t pageCopies, uint8_t mediaSource);
void xlEndPageSource(XLStream* s, uint8_t mediaSource);

void xlComment(XLStream* s, const uint8_t* data, size_t length);
void xlEchoComment(XLStream* s, const uint8_t* data, size_t length);
void xlQuery(XLStream* s, const uint8_t* key, size_t length);

void xlOpenDataSource(XLStream* s, uint8_t sourceType);
void xlOpenDataSourceDataOrg(XLStream* s, uint8_t sourceType, uint8_t dataOrg);
void xlCloseDataSource(XLStream* s);

/// The operator, then the data as an embedded block in the four-byte
/// length form.
void xlPassThrough(XLStream* s, const uint8_t* data, size_t length);

void xlBeginStream(XLStream* s, const uint8_t* name, size_t length);
/// StreamDataLength; the caller then writes the length and the data.
void xlReadStream(XLStream* s, uint32_t length);
void xlEndStream(XLStream* s);
/// The value goes as a uint32 under the StreamDataLength identifier.
void xlExecStream(XLStream* s, uint32_t value);
void xlRemoveStream(XLStream* s, uint32_t value);
