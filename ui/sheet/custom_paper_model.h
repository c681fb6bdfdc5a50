// What the context asks of the sheet's model of user-defined paper sizes to
// build the medium of one: the size behind a paper code. The paper tab's
// model implements it and hands it to the context; without one, no code
// names a user-defined size.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <string_view>

class GCustomMediaSize;

class GCustomPaperModel {
public:
    virtual ~GCustomPaperModel() = default;
    /// The user-defined size with that paper code (borrowed; valid until the
    /// model changes), or null.
    virtual const GCustomMediaSize* sizeFor(SHORT paperId) const = 0;
    /// The user-defined size of that name, exactly (borrowed, as above), or
    /// null; a model that cannot look names up answers null.
    virtual const GCustomMediaSize* sizeNamed(std::string_view) const { return nullptr; }
    /// The name of the user-defined size with that paper code; empty when
    /// there is none or the model cannot tell.
    virtual std::string nameFor(SHORT) const { return {}; }
};
