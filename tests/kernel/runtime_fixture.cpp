/*
 * Starts the kernel layer before a test and stops it afterwards, gathering the engine's debug
 * print under a lock. Capture begins before the start and ends after the stop, so the text of both
 * is caught, and memory refusals are lifted before the stop. The running flag follows start() and
 * stop(), which keeps TearDown from stopping a runtime the test has stopped.
 */
#include "tests/kernel/runtime_fixture.h"

#include "kernel/runtime.h"
#include "platform/win32k/engine_test_hooks.h"

namespace {

// Before any allocation of the program, so every pool block is counted.
const bool kCounting = (win32k::countMemoryBlocks(), true);

}  // namespace

void KernelRuntimeTest::SetUp() {
    win32k::captureDebugPrint([this](std::string_view text) {
        std::lock_guard guard(fLock);
        fText += text;
    });
    ASSERT_EQ(start(), 1);
}

void KernelRuntimeTest::TearDown() {
    win32k::stopRefusingMemory();
    if (fRunning)
        stop();
    win32k::captureDebugPrint({});
}

int KernelRuntimeTest::stop() {
    fRunning = false;
    return KMRuntimeStop();
}

int KernelRuntimeTest::start() {
    const int started = KMRuntimeStart(nullptr, 0);
    fRunning = started == 1;
    return started;
}

std::string KernelRuntimeTest::debugText() {
    std::lock_guard guard(fLock);
    return fText;
}

void KernelRuntimeTest::clearDebugText() {
    std::lock_guard guard(fLock);
    fText.clear();
}
