#pragma once

// Deleters that hand a test's font, string and brush objects back to the
// driver and the engine, for holding them in unique_ptr.

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "winnt/ddi/ddi_functions.h"

struct FontDeleter {
    void operator()(FONTOBJ* pfo) const {
        DrvDestroyFont(pfo);
        deleteFontObject(pfo);
    }
};
struct StringDeleter {
    void operator()(STROBJ* pstro) const { deleteStringObject(pstro); }
};
struct BrushDeleter {
    void operator()(BRUSHOBJ* pbo) const { EngDeleteBrush(pbo); }
};
