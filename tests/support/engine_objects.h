// Engine objects a test creates, each given back to the engine call that
// deletes it when the test lets go of it.
#pragma once

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/path_objects.h"

#include <memory>
#include <vector>

struct EngineBrushDeleter {
    void operator()(BRUSHOBJ* pbo) const { EngDeleteBrush(pbo); }
};
using EngineBrush = std::unique_ptr<BRUSHOBJ, EngineBrushDeleter>;

struct EnginePathDeleter {
    void operator()(PATHOBJ* ppo) const { EngDeletePath(ppo); }
};
using EnginePath = std::unique_ptr<PATHOBJ, EnginePathDeleter>;

struct EngineClipDeleter {
    void operator()(CLIPOBJ* pco) const { EngDeleteClip(pco); }
};
using EngineClip = std::unique_ptr<CLIPOBJ, EngineClipDeleter>;

/// A clip object of the region of `rects`.
inline EngineClip regionClip(const std::vector<RECTL>& rects) {
    EngineClip clip(EngCreateClip());
    EngSetClipRegion(clip.get(), rects.data(), static_cast<ULONG>(rects.size()), nullptr);
    return clip;
}
