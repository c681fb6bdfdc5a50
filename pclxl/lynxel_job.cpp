#include "pclxl/lynxel.h"

WORD GLynxel::handleDocumentStart(GDocumentStart* start) {
    if (const WORD status = GPdl::handleDocumentStart(start))
        return status;
    return takeStatus();
}

WORD GLynxel::handleDocumentEnd(GDocumentEnd*) {
    return takeStatus();
}

WORD GLynxel::handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) {
    return takeStatus();
}

WORD GLynxel::handlePageStart(GPageStart*) {
    return takeStatus();
}

WORD GLynxel::handlePageEnd(GPageEnd*) {
    return takeStatus();
}

WORD GLynxel::handleJobAbort(GJobAbort*) {
    return takeStatus();
}

WORD GLynxel::handlePassThrough(GPassThroughCommand*) {
    return takeStatus();
}

void GLynxel::writeStreamHeader(int) {}
