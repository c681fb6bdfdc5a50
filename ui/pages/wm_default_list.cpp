/*
 * Fills an empty watermark list with its starting records. buildDefaultList picks one face for the
 * code page, then makes each row of kRecords into a composite of string and value attributes and
 * appends it. Names, texts and font sizes come from string resources, so they follow the resource
 * module; the shade and the colour bytes come from the caller.
 */
#include "ui/pages/wm_default_list.h"

#include "framework/core/persistent.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "ui/sheet/resource_module.h"

#include <charconv>

namespace {

// The first face serves a family argument of 2, the second every other value. Both must stay
// unconverted bytes, as the record stores narrow text.
struct FaceRow {
    WORD codePage;
    const char* familyTwo;  // bytes in the code page
    const char* other;
    SHORT characterSet;
};

constexpr FaceRow kFaces[] = {
    {874, "Arial", "Arial", 222},
    {932, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 128},
    {936, "\xCB\xCE\xCC\xE5", "\xCB\xCE\xCC\xE5", 134},
    {949, "\xB9\xD9\xC5\xC1\xC3\xBC", "\xB9\xD9\xC5\xC1", 129},
    {950, "\xB2\xD3\xA9\xFA\xC5\xE9", "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", 136},
    {1200, "Arial", "Arial", 0},
    {1252, "Arial", "Arial", 0},
    {1250, "Arial CE", "Arial", 238},
    {1251, "Arial Cyr", "Arial", 204},
    {1253, "Arial", "Arial", 161},
    {1254, "Arial", "Arial", 162},
    {1255, "Arial", "Arial", 177},
    {1256, "Arial", "Arial", 178},
    {1257, "Arial", "Arial", 186},
    {1361, "Arial", "Arial", 130},
};

// name, text and size are string resource identifiers; style and builtin are the stored values
// themselves.
struct RecordRow {
    WORD name;  // 0: the unnamed record
    WORD text;
    SHORT style;
    WORD size;
    SHORT builtin;
};

// The unnamed row must stay first: ensureUnnamedRecord takes the first entry of a fresh list as
// the record for no watermark.
constexpr RecordRow kRecords[] = {
    {0, 11060, 0, 11077, 0},
    {11074, 11074, 1, 11078, 1},
    {11076, 11076, 1, 11079, 3},
    {11075, 11075, 1, 11080, 2},
};

std::string narrowString(WORD id) {
    std::u16string wide;
    std::string narrow;
    if (id != 0 && loadString(id, wide) > 0)
        toNarrowString(wide, narrow);
    return narrow;
}

// from_chars leaves size untouched on failure, so empty text, text without a leading number or a
// number beyond a SHORT gives 0.
SHORT sizeFrom(WORD id) {
    const std::string text = narrowString(id);
    SHORT size = 0;
    std::from_chars(text.data(), text.data() + text.size(), size);
    return size;
}

MPersistent* makeRecord(const RecordRow& row, const GWMDefaultFace& face, SHORT grey) {
    auto* record = new GAttributeComposite(setting::watermarkRecord);
    const auto text = [&](DWORD id, const std::string& value) { record->add(new GStringAttribute(RWCString(value.c_str(), value.size()), id)); };
    const auto value = [&](DWORD id, SHORT number) { record->add(new GValueAttribute(number, id)); };
    text(setting::watermarkName, narrowString(row.name));
    text(setting::watermarkText, narrowString(row.text));
    text(setting::watermarkFace, face.face);
    value(setting::watermarkCharSet, face.characterSet);
    value(setting::watermarkStyle, row.style);
    value(setting::watermarkSpare389, 0);
    value(setting::watermarkFontSize, sizeFrom(row.size));
    value(setting::watermarkFontWidth, 0);
    value(setting::watermarkAngleMode, 1);
    value(setting::watermarkAngle, 0);
    value(setting::watermarkSpare396, 0);
    value(setting::watermarkSpare397, 0);
    // Equal colour bytes give a neutral grey: 224 makes the colour 224, 224, 224.
    for (const DWORD id :
         {setting::watermarkShade, setting::watermarkRed, setting::watermarkGreen, setting::watermarkBlue})
        value(id, grey);
    value(setting::watermarkNumber, row.builtin);
    return record;
}

}  // namespace

GWMDefaultFace defaultWatermarkFace(WORD codePage, int family) {
    for (const FaceRow& row : kFaces)
        if (row.codePage == codePage)
            return {family == 2 ? row.familyTwo : row.other, row.characterSet};
    return {"Arial", 255};
}

int buildDefaultList(MPersistent& list, WORD codePage, int family, SHORT grey) {
    // A second call finds entries and answers 0, so the records are never doubled.
    if (!list.asComposite() || list.entries() > 0)
        return 0;
    const GWMDefaultFace face = defaultWatermarkFace(codePage, family);
    for (const RecordRow& row : kRecords)
        list.add(makeRecord(row, face, grey));
    return 1;
}
