// How a drawing combines with what is on the page. By kind, as the writers
// read it: 0, the low byte of the code is a ternary raster operation (ROP3)
// sent unchanged; 1, the low byte is the ROP3 and a code from 0xA000 to
// 0xAFFF also asks for transparent source and pattern; 2, not set. Two
// raster operations with one code and kind are equal whatever their object
// ids.
#pragma once

#include "graphics/rendering_attribute.h"

class GRasterOperation : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(GRasterOperation, GRenderingAttribute, 401)

public:
    static constexpr LONG kNotSet = 2;

    GRasterOperation() = default;
    GRasterOperation(WORD code, LONG kind, const DWORD& objectId)
        : GRenderingAttribute(objectId), fCode(code), fKind(kind) {}
    GRasterOperation(const GRasterOperation& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    WORD rop() const { return fCode; }
    LONG ropKind() const { return fKind; }

private:
    WORD fCode = 0;
    LONG fKind = kNotSet;
};
