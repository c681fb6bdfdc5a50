// A test with the kernel layer started and its debug output captured; the
// runtime stops at the end of the test unless the test stopped it.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>

class KernelRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Stops the runtime (answering what stop answers) and starts it again.
    int stop();
    int start();
    /// Everything the engine's debug print received so far.
    std::string debugText();
    void clearDebugText();

private:
    std::mutex fLock;
    std::string fText;
    bool fRunning = false;
};
