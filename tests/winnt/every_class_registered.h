// A fixture for tests that go over every class the driver can store: each
// folder's classes are in the factory for the test and out of it after.
// A folder that gains persistable classes joins the lists here.
#pragma once

#include "fonts/fonts_classes.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pjl/pjl_classes.h"
#include "raster/raster_classes.h"
#include "winnt/winnt_classes.h"

#include <gtest/gtest.h>

class EveryClassRegistered : public ::testing::Test {
protected:
    void SetUp() override {
        registerFrameworkClasses();
        registerGraphicsClasses();
        registerPipelineClasses();
        registerRasterClasses();
        registerFontsClasses();
        registerPjlClasses();
        registerPcl5eClasses();
        registerWinntClasses();
    }
    void TearDown() override {
        unregisterWinntClasses();
        unregisterPcl5eClasses();
        unregisterPjlClasses();
        unregisterFontsClasses();
        unregisterRasterClasses();
        unregisterPipelineClasses();
        unregisterGraphicsClasses();
        unregisterFrameworkClasses();
    }
};
