// The class version of a class that still reads some of its older stored
// forms.
#pragma once

#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

/// Reads the class version into `version`. One outside lowest..highest marks
/// the stream bad, so that nothing after it is misread. Answers whether the
/// stream is still good.
inline bool restoreVersionIn(RWvistream& in, DWORD lowest, DWORD highest, DWORD& version) {
    in >> version;
    if (in.good() && (version < lowest || version > highest))
        in.setBad();
    return in.good();
}
