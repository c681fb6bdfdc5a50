/*
 * Turns each handler call into a text entry and answers with the status a test has stored for that
 * text. The handlers for document, page and abort commands run the GPeripheral handler first and
 * then `record`; the others go straight to `record`, so the base class does not see those calls.
 */
#include "recording_stage.h"

#include "framework/settings/string_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"

WORD RecordingStage::record(MPersistent* visitor, const std::string& entry) {
    // Items for which `asAttribute` gives null are logged without having a flag cleared.
    if (GAttribute* attribute = asAttribute(visitor))
        attribute->setModified(0);
    fLog.push_back(entry);
    if (fSharedLog)
        fSharedLog->push_back(name().str() + ":" + entry);
    // The key is the entry without the stage name, such as "string 261". `find` is used because
    // indexing would add the missing key to the map; an unknown entry answers 0.
    auto status = fStatus.find(entry);
    return status == fStatus.end() ? 0 : status->second;
}

WORD RecordingStage::handleValueAttribute(GValueAttribute* attribute) {
    return record(attribute, "value " + std::to_string(attribute->objectId()));
}

WORD RecordingStage::handleStringAttribute(GStringAttribute* attribute) {
    return record(attribute, "string " + std::to_string(attribute->objectId()));
}

WORD RecordingStage::handleReserved1(MPersistent* visitor) {
    return record(visitor, "drawing " + std::to_string(visitor->objectId()));
}

WORD RecordingStage::handleReserved2(MPersistent* visitor) {
    return record(visitor, "transform");
}

WORD RecordingStage::handleDocumentStart(GDocumentStart* start) {
    GPeripheral::handleDocumentStart(start);
    // Deactivation follows the base handler, and the start is still recorded afterwards.
    if (fDeactivateAtDocumentStart)
        deactivate();
    return record(start, "document start");
}

WORD RecordingStage::handleDocumentEnd(GDocumentEnd* end) {
    GPeripheral::handleDocumentEnd(end);
    return record(end, "document end");
}

WORD RecordingStage::handlePageStart(GPageStart* page) {
    GPeripheral::handlePageStart(page);
    return record(page, "page start");
}

WORD RecordingStage::handlePageEnd(GPageEnd* page) {
    GPeripheral::handlePageEnd(page);
    return record(page, "page end");
}

WORD RecordingStage::handleJobAbort(GJobAbort* abort) {
    GPeripheral::handleJobAbort(abort);
    return record(abort, "job abort");
}

WORD RecordingStage::handlePassThrough(GPassThroughCommand* command) {
    return record(command, "pass-through");
}
