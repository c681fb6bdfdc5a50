// What the context asks of the sheet's model of user-defined paper sizes to
// build the medium of one: the size behind a paper code. The paper tab's
// model implements it and hands it to the context; without one, no code
// names a user-defined size.
#pragma once

#include "platform/win32/windows_types.h"

class GCustomMediaSize;

class GCustomPaperModel {
public:
    virtual ~GCustomPaperModel() = default;
    /// The user-defined size with that paper code (borrowed; valid until the
    /// model changes), or null.
    virtual const GCustomMediaSize* sizeFor(SHORT paperId) const = 0;
};
