// Stage handlers for the tests: each call of a drawing or attribute handler
// is logged by the handler's name, so a test sees which handler a class
// reaches, and how often.
#pragma once

#include "framework/settings/peripheral_handlers.h"

#include <string>
#include <vector>

// A handler of the base class that is not overridden here leaves no entry, so a class reaching one
// shows up as a missing name. A new handler needs an override whose logged text matches its own
// name, since the tests compare the strings.
class RecordingHandlers : public GPeripheralHandlers {
public:
    // The graphic or attribute passed in is ignored, here and in the overrides below, so a test
    // may dispatch an object with null or empty parts.
    WORD handleEllipseGraphic(GEllipseGraphic*) override { return log("handleEllipseGraphic"); }
    WORD handlePathGraphic(GPathGraphic*) override { return log("handlePathGraphic"); }
    WORD handlePolyBezierGraphic(GPolyBezierGraphic*) override { return log("handlePolyBezierGraphic"); }
    WORD handlePolyBezierToGraphic(GPolyBezierToGraphic*) override { return log("handlePolyBezierToGraphic"); }
    WORD handlePolyLineGraphic(GPolyLineGraphic*) override { return log("handlePolyLineGraphic"); }
    WORD handlePolyLineToGraphic(GPolyLineToGraphic*) override { return log("handlePolyLineToGraphic"); }
    WORD handlePolygonGraphic(GPolygonGraphic*) override { return log("handlePolygonGraphic"); }
    WORD handleRectangleGraphic(GRectangleGraphic*) override { return log("handleRectangleGraphic"); }
    // Also reached by pre-scaled images, which have no handler of their own, so the log does not
    // tell the two apart.
    WORD handleRasterGraphic(GRasterGraphic*) override { return log("handleRasterGraphic"); }
    WORD handleBrush(GBrush*) override { return log("handleBrush"); }
    WORD handleCap(GCap*) override { return log("handleCap"); }
    WORD handleClipToPage(GClipToPage*) override { return log("handleClipToPage"); }
    WORD handleClipToPath(GClipToPath*) override { return log("handleClipToPath"); }
    WORD handleClipToRectangle(GClipToRectangle*) override { return log("handleClipToRectangle"); }
    WORD handleClipToSingleRectangle(GClipToSingleRectangle*) override {
        return log("handleClipToSingleRectangle");
    }
    WORD handleDashedPen(GDashedPen*) override { return log("handleDashedPen"); }
    WORD handleFillMode(GFillMode*) override { return log("handleFillMode"); }
    WORD handleJoint(GJoint*) override { return log("handleJoint"); }
    WORD handleMiterJoint(GMiterJoint*) override { return log("handleMiterJoint"); }
    WORD handleNoBrush(GNoBrush*) override { return log("handleNoBrush"); }
    WORD handleNoPen(GNoPen*) override { return log("handleNoPen"); }
    WORD handlePen(GPen*) override { return log("handlePen"); }
    WORD handleRasterOperation(GRasterOperation*) override { return log("handleRasterOperation"); }
    WORD handleTransform(GTransformAttribute*) override { return log("handleTransform"); }
    WORD handleTextGraphic(GTextGraphic*) override { return log("handleTextGraphic"); }

    // Names are added in the order of the calls and stay there. A test that wants one object's
    // calls alone uses a new RecordingHandlers for it.
    std::vector<std::string> fLog;
    /// What every handler answers.
    WORD fStatus = 0;

private:
    // Reads fStatus at the time of the call, so a test must set it before dispatching. The name is
    // logged whatever the status is, so a nonzero answer does not hide the call.
    WORD log(const char* name) {
        fLog.emplace_back(name);
        return fStatus;
    }
};
