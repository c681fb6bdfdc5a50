/*
 * Keeps a running byte count between 0 and the limit; comparing `n` with the remaining room,
 * rather than adding first, avoids unsigned wrap-around.
 */
#include "framework/device/download_budget.h"

DWORD GDownloadBudget::consume(DWORD n) {
    if (fLimit - fUsed < n)
        fUsed = fLimit;
    else
        fUsed += n;
    return fLimit - fUsed;
}

DWORD GDownloadBudget::release(DWORD n) {
    fUsed = n > fUsed ? 0 : fUsed - n;
    return fLimit - fUsed;
}

void GDownloadBudget::setLimit(DWORD n) {
    fUsed = 0;
    fLimit = n;
}

DWORD GDownloadBudget::reset() {
    fUsed = 0;
    return fLimit;
}
