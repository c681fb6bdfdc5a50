/*
 * Ties a driver record to an engine font object through `pvConsumer`: looks it up, makes it on
 * first use while refreshing its view of the font file, and frees it. The refresh has to precede
 * reads of the image.
 */
#include "winnt/fonts/font_record_nt.h"

#include "platform/gdi/font_objects.h"
#include "winnt/fonts/tt_font_file_nt.h"

#include <new>

GFontRecordNT* fontRecordOf(void* font) {
    return font ? static_cast<GFontRecordNT*>(static_cast<FONTOBJ*>(font)->pvConsumer) : nullptr;
}

GFontRecordNT* refreshFontRecord(FONTOBJ* font) {
    if (!font)
        return nullptr;
    if (!font->pvConsumer)
        font->pvConsumer = new (std::nothrow) GFontRecordNT;
    auto* record = static_cast<GFontRecordNT*>(font->pvConsumer);
    if (!record)
        return nullptr;
    ULONG size = 0;
    record->fileImage = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
    // Without an image the size is stored as 0, so the two fields agree.
    record->fileSize = record->fileImage ? size : 0;
    record->directoryOffset = 0;
    if (record->fileImage)
        findFontInCollection(font, std::span(record->fileImage, record->fileSize), record->directoryOffset);
    return record;
}

void deleteFontRecord(FONTOBJ* font) {
    if (!font)
        return;
    delete static_cast<GFontRecordNT*>(font->pvConsumer);
    font->pvConsumer = nullptr;
}
