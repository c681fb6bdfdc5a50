// The metrics service every font implementation owns: widths of characters
// and the placement of underline and strikeout, asked of the platform's
// font. Each platform supplies a subclass; one that cannot measure answers 0
// to every operation, and the font's measuring then reports failure.
//
// The platform font is the platform's own font object, borrowed for the
// call. Every operation answers non-zero on success; on failure its out
// values are unspecified.
#pragma once

#include "framework/core/persistent.h"

#include <span>

class GFontMetrics : public MPersistent {
    PD_ABSTRACT_CLASS(GFontMetrics, MPersistent, 866)

public:
    /// Takes any version: the service has no field of its own.
    PD_STORED_FIELDS

    /// One width per code from `firstCode` to `lastCode`; `widths` holds
    /// that many.
    virtual BOOL widthsOfRange(void* platformFont, WORD firstCode, WORD lastCode, std::span<SHORT> widths) = 0;
    virtual BOOL widthOf(void* platformFont, WORD code, SHORT& width) = 0;
    /// Position and thickness for a character cell `cellHeight` high.
    virtual BOOL underlineMetrics(void* platformFont, SHORT cellHeight, SHORT& position, SHORT& thickness) = 0;
    virtual BOOL strikeoutMetrics(void* platformFont, SHORT cellHeight, SHORT& position, SHORT& thickness) = 0;

protected:
    GFontMetrics() = default;
    explicit GFontMetrics(const DWORD& objectId) : MPersistent(objectId) {}
    GFontMetrics(const GFontMetrics& other) = default;
};
