// The four watermark records an empty list gets: none, "Confidential",
// "SAMPLE" and "Draft", in the face and character set of the resource
// module's code page, with the resource module's texts and sizes. This
// table is the property sheets' own; the session's table, made when a
// printer is set up, differs in its faces.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class MPersistent;

/// The face (8-bit, in the code page's bytes) and character set the
/// default records get for a code page on an operating-system family.
struct GWMDefaultFace {
    std::string face;
    SHORT characterSet;
};
GWMDefaultFace defaultWatermarkFace(WORD codePage, int family);

/// Appends the four records to `list` when it holds none; answers 1 when it
/// did. `grey` is the shade and the three colour bytes of every record.
int buildDefaultList(MPersistent& list, WORD codePage, int family, SHORT grey);
