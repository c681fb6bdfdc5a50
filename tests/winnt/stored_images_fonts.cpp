// Stored images of text strings and escapements.
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "framework/core/iterator.h"
#include "tests/winnt/stored_images.h"

std::vector<StoredImage> fontsImages() {
    return {
        {"GTextString of two 16-bit codes",
         [] {
             static WORD codes[] = {0x3042, 0x0041};
             return pinned(new GTextString(GArrayHolder<WORD>(codes, 2, 0), 2, 16));
         },
         // tag, 802, root (id 0), version, length 2, width 2, type 16, codes
         "01 2203 01000000 00000000 4D000000 01000000 0200 02000000 10000000 4230 4100"},
        {"GTextString of one-byte codes",
         [] {
             static BYTE codes[] = {0xE9};
             return pinned(new GTextString(GArrayHolder<BYTE>(codes, 1, 0), 1, 4));
         },
         "01 2203 01000000 00000000 4D000000 01000000 0100 01000000 04000000 E9"},
        {"GTextEscapements with y advances only",
         [] {
             static SHORT y[] = {3, -1};
             return pinned(new GTextEscapements(GArrayHolder<SHORT>(), GArrayHolder<SHORT>(y, 2, 0), 2));
         },
         // tag, 803, root, version, count 2, no x, y flag, two advances
         "01 2303 01000000 00000000 4D000000 01000000 0200 00000000 01000000 0300 FFFF"},
    };
}
