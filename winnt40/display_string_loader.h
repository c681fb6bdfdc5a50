// Turns a display string (literal text, or a string resource of a named
// module or of the loader's own module) into the text a user sees. A named
// module is loaded as data only: none of its code runs.
#pragma once

#include "framework/settings/display_string.h"
#include "platform/user/dialogs.h"

#include <string>

class GDisplayStringLoader {
public:
    static constexpr int kMaxChars = 256;

    explicit GDisplayStringLoader(HINSTANCE module) : fModule(module) {}

    /// The text of `displayString`: its string resource when it has one and
    /// it loads, else its literal text.
    std::u16string text(const GDisplayString& displayString);

private:
    std::u16string resolve() const;

    HINSTANCE fModule;
    GDisplayString fCurrent;
};
