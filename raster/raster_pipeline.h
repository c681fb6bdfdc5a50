// The head of a raster chain: builds and owns the chain from a bitmap to a
// row encoder, and answers the rows of its last stage. A writer reads from
// it until its row total reaches the destination height, then deletes it,
// which deletes every stage.
//
// The builder adds the optional stages an image needs: scaling to the
// destination (or a same-size stage), a cut to a rectangular clip, and
// halftoning to one bit. A stage whose `init` answers 0 is left out. An
// encoder that cannot take the image is kept (and freed with the chain) but
// the pipeline is then not ready and delivers no row, so no unencoded row
// ever reaches the writer.
#pragma once

#include "framework/services/grey_conversion.h"
#include "graphics/bitmap.h"
#include "graphics/geometry.h"
#include "raster/raster_stage.h"

#include <memory>
#include <vector>

class GClip;
class GDitherMatrix;
class GRowEncoder;

/// How the builder fits an image to its destination.
enum GScalingKind : int {
    kScaleWhenReduced = 0,  // scale only an image sent smaller than it is
    kAlwaysDither = 1,      // scale as needed and halftone
    kDitherWhenReduced = 2, // both, when the image carries more than it shows
};

class GRasterPipeline : public GRasterStage {
public:
    /// `destination` becomes the destination cut to the clip when a clip
    /// stage is made. `clip` and `matrix` are borrowed; the pipeline owns
    /// `encoder` from now on.
    GRasterPipeline(GRect sourceRectangle, GRect& destination, const GClip* clip, GBitmap bitmap, int format,
                    int scalingKind, GDitherMatrix* matrix, GRowEncoder* encoder, BOOL forceScaling,
                    GGreyConversion conversion);
    /// Chains `first`, the stages that are not null, and `encoder`, in that
    /// order; the pipeline owns them all.
    GRasterPipeline(GRasterStage* first, GRasterStage* stage1, GRasterStage* stage2, GRasterStage* stage3,
                    GRasterStage* stage4, GRowEncoder* encoder);
    /// Deletes every stage, last to first.
    ~GRasterPipeline() override;

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;

    /// The stages kept, first to last; for inspection.
    const std::vector<std::unique_ptr<GRasterStage>>& stages() const { return fStages; }

private:
    /// Chains `stage` after the last one kept; answers whether it was kept.
    bool append(GRasterStage* stage);
    void appendEncoder(GRowEncoder* encoder);

    std::vector<std::unique_ptr<GRasterStage>> fStages;
    std::unique_ptr<GRowEncoder> fRefusedEncoder;
};
