#pragma once

// A PCL 5e writer in a printer stage, printing into a memory channel, with
// helpers to build its configuration and to take what it wrote since the
// last look.

#include "framework/settings/association.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/color_paint.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "raster/dither_matrix.h"
#include "tests/support/association_map.h"
#include "tests/support/writer_printer.h"
#include "tests/support/pcl5e_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// A paint of the opaque colour (red, green, blue).
inline GColorPaint* colourPaint(BYTE red, BYTE green, BYTE blue) {
    return new GColorPaint(new GRGBColor(red, green, blue, 255));
}

/// A configuration holding the capability bits.
inline GConfiguration* configurationWithCapabilities(std::initializer_list<DWORD> bits) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    auto* holder = new GConfiguration(setting::capabilitiesGroup);
    auto* capabilities = new GCapabilities(136, 16);
    for (DWORD bit : bits)
        capabilities->set(bit);
    holder->add(capabilities);
    configuration->add(holder);
    return configuration;
}

/// A 16 x 16 matrix at 600 dpi whose threshold at (row, column) is
/// 16 x row + column, so a row of the turned pattern is a column of it.
inline GDitherMatrix* rampMatrix(BYTE width = 16, BYTE height = 16) {
    std::vector<BYTE> thresholds(size_t{width} * height);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<BYTE>(i);
    return new GDitherMatrix(width, height, thresholds.data(), 600, 600, 1, 0, 0, 0);
}

class WriterTest : public ::testing::Test, public WriterPrinter {
protected:
    /// The writer with `configuration` (null: none) in a started job, with
    /// the job's start bytes already taken.
    void startJob(GConfiguration* configuration = nullptr, GState* document = nullptr) {
        fWriter = new GPcl5e("PCL", nullptr, configuration, setting::writerStage, 0, 6, 2);
        addStages(fWriter);
        auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, document, 0);
        start->setOutputChannel(&fChannel);
        ASSERT_EQ(send(start), 0);
        take();
    }

    WORD startPage(GState* page = nullptr) { return send(new GPageStart(page, 0)); }

    /// Everything written since the last call, the buffer flushed first.
    std::string take() {
        fWriter->flushBuffer();
        std::string bytes = fChannel.fBytes.substr(fTaken);
        fTaken = fChannel.fBytes.size();
        fTakenInGl2 = fWriter->inGl2() != 0;
        return bytes;
    }

    /// Takes the new bytes and reads them; the stream must read to its end.
    PclReadResult takeRead() {
        const bool startsInGl2 = fTakenInGl2;
        const std::string bytes = take();
        PclReadResult result = readPcl5e(bytes, startsInGl2);
        EXPECT_TRUE(result.ok) << result.error << " at " << result.errorAt << " in " << result.summary();
        return result;
    }

    GPcl5e* fWriter = nullptr;
    size_t fTaken = 0;
    bool fTakenInGl2 = false;
};
