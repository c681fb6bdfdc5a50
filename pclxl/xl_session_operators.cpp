/*
 * Turns each session, page, data source or user stream request into attributes and the operator
 * that uses them. In PCL XL an attribute belongs to the operator that follows it, so one written
 * after the operator would attach to the next. Small helpers hold the attribute groups that
 * several variants share, which keeps their order the same across variants. No record is kept of
 * what is open: the caller must pair begin and end calls. Failures are not returned but show in
 * the stream's error field, so the steps run on without checks between them.
 */
#include "pclxl/xl_session_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

// Both units travel as one x, y value under a single identifier, so they cannot be sent apart.
void units(XLStream* s, uint16_t x, uint16_t y, uint8_t measure) {
    xlAttr(s, A::UnitsPerMeasure, XLPoint<uint16_t>{x, y});
    xlAttr(s, A::Measure, measure);
}

// Width goes as x and height as y, unswapped whatever the orientation. The parameter units hides
// the helper function of the same name here.
void customSize(XLStream* s, uint8_t orientation, uint16_t width, uint16_t height, uint8_t units) {
    xlAttr(s, A::Orientation, orientation);
    xlAttr(s, A::CustomMediaSize, XLPoint<uint16_t>{width, height});
    xlAttr(s, A::CustomMediaSizeUnits, units);
}

void standardSize(XLStream* s, uint8_t orientation, uint8_t mediaSize) {
    xlAttr(s, A::Orientation, orientation);
    xlAttr(s, A::MediaSize, mediaSize);
}

// The type is a byte array of the given length, not a terminated string, so typeLength must not
// count a closing zero unless it is meant to be sent.
void typeAndSource(XLStream* s, const uint8_t* mediaType, size_t typeLength, uint8_t source) {
    xlAttrBytes(s, A::MediaType, mediaType, typeLength);
    xlAttr(s, A::MediaSource, source);
}

// Serves the operators whose single attribute is a byte array; the attribute identifier and the
// operator must be chosen to match, as nothing here compares them.
void byteArrayOperator(XLStream* s, A id, const uint8_t* data, size_t length, Op op) {
    xlAttrBytes(s, id, data, length);
    xlOperator(s, op);
}

}  // namespace

void xlBeginSession(XLStream* s, uint16_t unitsX, uint16_t unitsY, uint8_t measure) {
    units(s, unitsX, unitsY, measure);
    xlOperator(s, Op::BeginSession);
}

// Sends the same operator as xlBeginSession; the extra attribute has to go in before it, which is
// why this does not simply call that function.
void xlBeginSessionErrorReport(XLStream* s, uint16_t unitsX, uint16_t unitsY, uint8_t measure,
                               uint8_t errorReport) {
    units(s, unitsX, unitsY, measure);
    xlAttr(s, A::ErrorReport, errorReport);
    xlOperator(s, Op::BeginSession);
}

void xlEndSession(XLStream* s) { xlOperator(s, Op::EndSession); }

void xlBeginPage(XLStream* s, uint8_t orientation, uint8_t mediaSize) {
    standardSize(s, orientation, mediaSize);
    xlOperator(s, Op::BeginPage);
}

void xlBeginPageSource(XLStream* s, uint8_t orientation, uint8_t mediaSize, uint8_t mediaSource) {
    standardSize(s, orientation, mediaSize);
    xlAttr(s, A::MediaSource, mediaSource);
    xlOperator(s, Op::BeginPage);
}

// The type and the source come after the size, as in the custom variant, so both forms differ just
// in their size attributes.
void xlBeginPageTypeSource(XLStream* s, uint8_t orientation, uint8_t mediaSize,
                           const uint8_t* mediaType, size_t typeLength, uint8_t mediaSource) {
    standardSize(s, orientation, mediaSize);
    typeAndSource(s, mediaType, typeLength, mediaSource);
    xlOperator(s, Op::BeginPage);
}

void xlBeginPageCustom(XLStream* s, uint8_t orientation, uint16_t width, uint16_t height,
                       uint8_t units) {
    customSize(s, orientation, width, height, units);
    xlOperator(s, Op::BeginPage);
}

// Differs from xlBeginPageSource only in the size helper; a change to the source attribute belongs
// in both.
void xlBeginPageCustomSource(XLStream* s, uint8_t orientation, uint16_t width, uint16_t height,
                             uint8_t units, uint8_t mediaSource) {
    customSize(s, orientation, width, height, units);
    xlAttr(s, A::MediaSource, mediaSource);
    xlOperator(s, Op::BeginPage);
}

void xlBeginPageCustomTypeSource(XLStream* s, uint8_t orientation, uint16_t width,
                                 uint16_t height, uint8_t units, const uint8_t* mediaType,
                                 size_t typeLength, uint8_t mediaSource) {
    customSize(s, orientation, width, height, units);
    typeAndSource(s, mediaType, typeLength, mediaSource);
    xlOperator(s, Op::BeginPage);
}

void xlEndPage(XLStream* s) { xlOperator(s, Op::EndPage); }

// The count goes out as given, 0 included. Its uint16_t type matters, because the C++ type selects
// the data type tag: a wider parameter would change the bytes sent.
void xlEndPageCopies(XLStream* s, uint16_t pageCopies) {
    xlAttr(s, A::PageCopies, pageCopies);
    xlOperator(s, Op::EndPage);
}

void xlEndPageCopiesSource(XLStream* s, uint16_t pageCopies, uint8_t mediaSource) {
    xlAttr(s, A::PageCopies, pageCopies);
    xlAttr(s, A::MediaSource, mediaSource);
    xlOperator(s, Op::EndPage);
}

void xlEndPageSource(XLStream* s, uint8_t mediaSource) {
    xlAttr(s, A::MediaSource, mediaSource);
    xlOperator(s, Op::EndPage);
}

void xlComment(XLStream* s, const uint8_t* data, size_t length) {
    byteArrayOperator(s, A::CommentData, data, length, Op::Comment);
}

void xlEchoComment(XLStream* s, const uint8_t* data, size_t length) {
    byteArrayOperator(s, A::CommentData, data, length, Op::EchoComment);
}

void xlQuery(XLStream* s, const uint8_t* key, size_t length) {
    byteArrayOperator(s, A::QueryKey, key, length, Op::Query);
}

void xlOpenDataSource(XLStream* s, uint8_t sourceType) {
    xlAttr(s, A::SourceType, sourceType);
    xlOperator(s, Op::OpenDataSource);
}

// As xlOpenDataSource with one more attribute; use that one to leave the data organisation
// unstated rather than passing a placeholder value.
void xlOpenDataSourceDataOrg(XLStream* s, uint8_t sourceType, uint8_t dataOrg) {
    xlAttr(s, A::SourceType, sourceType);
    xlAttr(s, A::DataOrg, dataOrg);
    xlOperator(s, Op::OpenDataSource);
}

void xlCloseDataSource(XLStream* s) { xlOperator(s, Op::CloseDataSource); }

// The reverse order of the other functions: the data is no attribute but embedded data, which PCL
// XL expects right after its operator.
void xlPassThrough(XLStream* s, const uint8_t* data, size_t length) {
    xlOperator(s, Op::PassThrough);
    xlEmbeddedBytes(s, data, length);
}

void xlBeginStream(XLStream* s, const uint8_t* name, size_t length) {
    byteArrayOperator(s, A::StreamName, name, length, Op::BeginStream);
}

// Announces the length only. The caller's data must agree with it, since nothing here counts what
// follows.
void xlReadStream(XLStream* s, uint32_t length) {
    xlAttr(s, A::StreamDataLength, length);
    xlOperator(s, Op::ReadStream);
}

void xlEndStream(XLStream* s) { xlOperator(s, Op::EndStream); }

void xlExecStream(XLStream* s, uint32_t value) {
    xlAttr(s, A::StreamDataLength, value);
    xlOperator(s, Op::ExecStream);
}

void xlRemoveStream(XLStream* s, uint32_t value) {
    xlAttr(s, A::StreamDataLength, value);
    xlOperator(s, Op::RemoveStream);
}
