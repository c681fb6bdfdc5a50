// Which path a DDI call takes once it has its device: the device itself,
// which records the call as a command, or the band bitmap, into which the
// engine draws it. The call kind and the job's rendering mode decide.
#pragma once

class GRenderDeviceNT;

enum class DdiCallKind {
    kDeviceOnly = 0,  // escapes, font management, banding, per-band information
    kText = 2,
    kBrush = 3,
    kDrawing = 4,  // paths, bit-block transfers, copies
    kPaint = 5,
};

/// Text is rasterised only when everything is; brushes and drawing
/// whenever graphics are.
bool routesToBandBitmap(const GRenderDeviceNT& device, DdiCallKind kind);
