// A fixture for tests that go over every class the driver can store: every
// class of the graphics driver is in the factory for the test and out of it
// after.
#pragma once

#include "winnt/ddi/graphics_driver_classes.h"

#include <gtest/gtest.h>

class EveryClassRegistered : public ::testing::Test {
protected:
    void SetUp() override { registerGraphicsDriverClasses(); }
    void TearDown() override { unregisterGraphicsDriverClasses(); }
};
