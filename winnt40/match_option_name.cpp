/*
 * Walks both names in step until both end, so a mere prefix fails: "Tray1" against "Tray10" gives
 * 0.
 */
#include "winnt40/match_option_name.h"

int matchOptionName(const WCHAR* first, const WCHAR* second) {
    const WCHAR* left = first ? first : u"";
    const WCHAR* right = second ? second : u"";
    if (!*left && !*right)
        return 1;
    int compared = 0;
    for (; *left || *right; ++left, ++right, ++compared) {
        if (*left != *right)
            return 0;
    }
    return compared;
}
