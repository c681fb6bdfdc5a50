/*
 * Builds a raster chain one stage at a time and passes row requests to its end. Each new stage is
 * linked to the last one kept and initialised at once, so it can ask the stages before it for
 * their size and depth. The encoder has to be appended last, because that step also picks the
 * stage rows are read from. Until then there is no such stage and a read delivers nothing.
 */
#include "raster/raster_pipeline.h"

#include "graphics/clip.h"
#include "raster/bitmap_source.h"
#include "raster/clip_stage.h"
#include "raster/dither_stage.h"
#include "raster/rect_source.h"
#include "raster/row_encoder.h"
#include "raster/scaling_source.h"

namespace {

DWORD area(const GRect& r) {
    // A reversed rectangle counts as 0 instead of wrapping to a huge unsigned width.
    const DWORD w = r.right > r.left ? DWORD(r.right - r.left) : 0;
    const DWORD h = r.bottom > r.top ? DWORD(r.bottom - r.top) : 0;
    return w * h;
}

// Compares extents, not positions, so an image merely moved still has the same size.
bool sameSize(const GRect& a, const GRect& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

bool rasterPipelineIsGreyFormat(int format) {
    return format == kGreyFetch || format == kComplementedGrey || format == kInvertedGrey;
}

}  // namespace

GRasterPipeline::GRasterPipeline(GRect sourceRectangle, GRect& destination, const GClip* clip, GBitmap bitmap,
                                 int format, int scalingKind, GDitherMatrix* matrix, GRowEncoder* encoder,
                                 BOOL forceScaling, GGreyConversion conversion) {
    bitmap.setGrayConversion(conversion);
    DWORD bitsPerPixel = bitmap.bitsPerPixel();
    // A grey fetch counts as 8 bits a pixel at most, so a 24-bit image enters the dither test
    // below as 8.
    if (rasterPipelineIsGreyFormat(format) && bitsPerPixel > 8)
        bitsPerPixel = 8;
    auto* source = new GBitmapSource(format, sourceRectangle, bitmap);
    // Has to be in the list before the first `append`, which links to the last entry.
    fStages.emplace_back(source);
    GRect from;
    source->bounds(from);

    GRect cut = destination;
    GRect clipBounds;
    if (clip && clip->bounds(clipBounds))
        cut = destination.intersection(clipBounds);
    const DWORD sourceArea = area(from);
    const DWORD destinationArea = area(cut);

    bool fit = false;
    bool dither = false;
    switch (scalingKind) {
    case kScaleWhenReduced:
        // Both areas are in pixels, and the destination's is the part left by the clip. An image
        // that is enlarged is not scaled here unless forceScaling is exactly 1.
        fit = sourceArea > destinationArea || forceScaling == 1;
        break;
    case kAlwaysDither:
        fit = dither = true;
        break;
    case kDitherWhenReduced:
        // Compares the source's bits with the destination's pixels, which show one bit each once
        // halftoned. An 8-bit image of 100 x 100 carries 80000 bits: it is dithered onto 200 x 200
        // = 40000 pixels but not onto 300 x 300 = 90000.
        fit = dither = std::uint64_t{bitsPerPixel} * sourceArea > destinationArea;
        break;
    default:
        break;
    }
    if (fit) {
        const bool plain = sameSize(destination, from) && (dither || !clip);
        append(plain ? static_cast<GRasterStage*>(new GSameSizeStage(destination))
                     : new GScalingSource(destination));
        // Narrowed only when the clip stage was kept, and before the dither stage takes its size
        // from it.
        if (clip && append(new GClipStage(clip)))
            destination = cut;
    }
    if (dither)
        append(new GDitherStage(destination, matrix, conversion));
    appendEncoder(encoder);
}

GRasterPipeline::GRasterPipeline(GRasterStage* first, GRasterStage* stage1, GRasterStage* stage2,
                                 GRasterStage* stage3, GRasterStage* stage4, GRowEncoder* encoder) {
    // `first` is stored without a call to `init`; only the stages after it are initialised here.
    fStages.emplace_back(first);
    for (GRasterStage* stage : {stage1, stage2, stage3, stage4}) {
        if (stage)
            append(stage);
    }
    appendEncoder(encoder);
}

GRasterPipeline::~GRasterPipeline() {
    // Popping from the back deletes each stage before the source it borrows, an order the vector's
    // own destructor does not promise.
    while (!fStages.empty())
        fStages.pop_back();
}

bool GRasterPipeline::append(GRasterStage* stage) {
    std::unique_ptr<GRasterStage> owned(stage);
    // The source is set before `init` because stages measure it there; a refused stage is deleted
    // on return and the next one links to the same source.
    owned->setSource(fStages.back().get());
    if (!owned->init())
        return false;
    fStages.push_back(std::move(owned));
    return true;
}

void GRasterPipeline::appendEncoder(GRowEncoder* encoder) {
    if (!encoder) {
        fSource = fStages.back().get();
        fReady = 1;
        return;
    }
    encoder->setSource(fStages.back().get());
    if (!encoder->init()) {
        fRefusedEncoder.reset(encoder);
        fSource = nullptr;
        fReady = 0;
        return;
    }
    fStages.emplace_back(encoder);
    fSource = encoder;
    fReady = 1;
}

LONG GRasterPipeline::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    byteCount = 0;
    if (!fSource)
        return 0;
    return fSource->readRow(buffer, rowNumber, byteCount, repeat, covered);
}
