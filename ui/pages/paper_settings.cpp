/*
 * Reads the unit and decimal separator from the Windows profile, falling back on millimetres and a
 * point.
 */
#include "ui/pages/paper_settings.h"

#include "platform/win32/profile.h"

int effectivePaperUnits(int stored) {
    if (stored != 0)
        return stored;
    return GetProfileIntA("intl", "iMeasure", 0) == 1 ? 1 : 2;
}

char profileDecimalSeparator() {
    char text[2] = {};
    GetProfileStringA("intl", "sDecimal", ".", text, sizeof text);
    return text[0] ? text[0] : '.';
}
