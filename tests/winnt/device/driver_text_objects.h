// The font and string objects a test makes for the driver's text output,
// each deleted as the engine deletes its own when the test lets go of it.
#pragma once

#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "winnt/ddi/ddi_functions.h"

#include <memory>

struct DriverFontDeleter {
    void operator()(FONTOBJ* pfo) const {
        DrvDestroyFont(pfo);
        deleteFontObject(pfo);
    }
};
using DriverFont = std::unique_ptr<FONTOBJ, DriverFontDeleter>;

struct DriverStringDeleter {
    void operator()(STROBJ* pstro) const { deleteStringObject(pstro); }
};
using DriverString = std::unique_ptr<STROBJ, DriverStringDeleter>;
