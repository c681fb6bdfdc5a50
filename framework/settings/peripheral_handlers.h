// The handlers of a pipeline stage, one per command or attribute class that
// visits it: the visitor's `dispatchTo` calls the one handler of its class
// with itself (double dispatch). Every handler answers a 16-bit status: 0 for
// handled, anything else an error code that travels on as an error command.
// The defaults answer 0; stages override what they handle.
//
// The writer primitives (drawArc, drawChord, drawPie, drawRoundRectangle and
// the scan-line calls) are called by no class: a writer calls them on itself
// while it renders a composite graphic.
#pragma once

#include "platform/win32/windows_types.h"

class GGraphic;
class GEllipseGraphic;
class GPathGraphic;
class GPolyBezierGraphic;
class GPolyBezierToGraphic;
class GPolyLineGraphic;
class GPolyLineToGraphic;
class GPolygonGraphic;
class GRectangleGraphic;
class GRasterGraphic;
class GTextStringGraphic;
class GDownloadFace;
class GDocumentStart;
class GDocumentEnd;
class GManualDuplexFirstHalf;
class GPageStart;
class GPageEnd;
class GJobAbort;
class GErrorCommand;
class GPassThroughCommand;
class GDownloadHeaderCommand;
class GTextGraphic;
class GBrush;
class GCap;
class GClipToPage;
class GClipToPath;
class GClipToRectangle;
class GClipToSingleRectangle;
class GColorMap;
class GDashedPen;
class GFillMode;
class GHalftone;
class GHalftoneEnhanced;
class GNeutralGrays;
class GEdgeControl;
class GSRGBColor;
class GJoint;
class GMiterJoint;
class GNoBrush;
class GNoPen;
class GPen;
class GRasterOperation;
class GValueAttribute;
class GStringAttribute;
class GEnumAttribute;
class GRangeAttribute;
class GPeripheral;
class GMedia;
class GTray;
class GTransformAttribute;
class MPersistent;
class GConfiguration;

class GPeripheralHandlers {
public:
    virtual ~GPeripheralHandlers() = default;

    virtual WORD drawArc(GGraphic*) { return 0; }
    virtual WORD drawChord(GGraphic*) { return 0; }
    virtual WORD handleEllipseGraphic(GEllipseGraphic*) { return 0; }
    virtual WORD endScanlines(GGraphic*) { return 0; }
    virtual WORD handlePathGraphic(GPathGraphic*) { return 0; }
    virtual WORD drawPie(GGraphic*) { return 0; }
    virtual WORD handlePolyBezierGraphic(GPolyBezierGraphic*) { return 0; }
    virtual WORD handlePolyBezierToGraphic(GPolyBezierToGraphic*) { return 0; }
    virtual WORD handlePolyLineGraphic(GPolyLineGraphic*) { return 0; }
    virtual WORD handlePolyLineToGraphic(GPolyLineToGraphic*) { return 0; }
    virtual WORD handlePolygonGraphic(GPolygonGraphic*) { return 0; }
    virtual WORD handleRectangleGraphic(GRectangleGraphic*) { return 0; }
    /// Raster graphics, pre-scaled ones included.
    virtual WORD handleRasterGraphic(GRasterGraphic*) { return 0; }
    virtual WORD drawRoundRectangle(GGraphic*) { return 0; }
    virtual WORD writeScanline(GGraphic*) { return 0; }
    virtual WORD beginScanlines(GGraphic*) { return 0; }
    virtual WORD handleTextStringGraphic(GTextStringGraphic*) { return 0; }
    virtual WORD handleDownloadFace(GDownloadFace*) { return 0; }
    virtual WORD handleDocumentStart(GDocumentStart*) { return 0; }
    virtual WORD handleDocumentEnd(GDocumentEnd*) { return 0; }
    virtual WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) { return 0; }
    virtual WORD handlePageStart(GPageStart*) { return 0; }
    virtual WORD handlePageEnd(GPageEnd*) { return 0; }
    virtual WORD handleJobAbort(GJobAbort*) { return 0; }
    virtual WORD handleErrorCommand(GErrorCommand*) { return 0; }
    virtual WORD handlePassThrough(GPassThroughCommand*) { return 0; }
    virtual WORD handleDownloadHeader(GDownloadHeaderCommand*) { return 0; }
    virtual WORD handleTextGraphic(GTextGraphic*) { return 0; }
    virtual WORD handleReserved1(MPersistent*) { return 0; }
    virtual WORD handleBrush(GBrush*) { return 0; }
    virtual WORD handleCap(GCap*) { return 0; }
    virtual WORD handleClipToPage(GClipToPage*) { return 0; }
    virtual WORD handleClipToPath(GClipToPath*) { return 0; }
    virtual WORD handleClipToRectangle(GClipToRectangle*) { return 0; }
    virtual WORD handleClipToSingleRectangle(GClipToSingleRectangle*) { return 0; }
    virtual WORD handleColorMap(GColorMap*) { return 0; }
    virtual WORD handleDashedPen(GDashedPen*) { return 0; }
    virtual WORD handleFillMode(GFillMode*) { return 0; }
    virtual WORD handleHalftone(GHalftone*) { return 0; }
    virtual WORD handleHalftoneEnhanced(GHalftoneEnhanced*) { return 0; }
    virtual WORD handleNeutralGrays(GNeutralGrays*) { return 0; }
    virtual WORD handleEdgeControl(GEdgeControl*) { return 0; }
    virtual WORD handleSRGBColor(GSRGBColor*) { return 0; }
    virtual WORD handleReserved2(MPersistent*) { return 0; }
    virtual WORD handleJoint(GJoint*) { return 0; }
    virtual WORD handleMiterJoint(GMiterJoint*) { return 0; }
    virtual WORD handleNoBrush(GNoBrush*) { return 0; }
    virtual WORD handleNoPen(GNoPen*) { return 0; }
    virtual WORD handlePen(GPen*) { return 0; }
    virtual WORD handleRasterOperation(GRasterOperation*) { return 0; }
    virtual WORD handleValueAttribute(GValueAttribute*) { return 0; }
    virtual WORD handleStringAttribute(GStringAttribute*) { return 0; }
    /// Enumerations, the media pool included.
    virtual WORD handleEnumAttribute(GEnumAttribute*) { return 0; }
    virtual WORD handleRangeAttribute(GRangeAttribute*) { return 0; }
    /// A writer (or the PJL stage) dispatched as an attribute, handing itself
    /// to the stage that installs it.
    virtual WORD handleLynxel(GPeripheral*) { return 0; }
    virtual WORD handlePcl5e(GPeripheral*) { return 0; }
    virtual WORD handlePostScript(GPeripheral*) { return 0; }
    /// Called by no class; the printer stage uses it to install a PJL stage.
    virtual WORD handlePjl(GPeripheral*) { return 0; }
    virtual WORD handleMedia(GMedia*) { return 0; }
    virtual WORD handleTray(GTray*) { return 0; }
    virtual WORD handleTransform(GTransformAttribute*) { return 0; }

    /// The stage's settings (borrowed), or null: how code below the pipeline
    /// reads the settings of a stage it meets in the settings tree.
    virtual GConfiguration* configuration() const { return nullptr; }
};
