/*
 * Checks the driver's entry points: which engine versions and record sizes are accepted, what
 * enabling sets up and what disabling takes down again. The fixture installs a new-handler of its
 * own before each test, so that a test can see the driver replace it and later put it back. The
 * query for driver information is tested apart, as it needs no enabled driver.
 */
#include "winnt/ddi/driver_entry.h"

#include "fonts/tt_font_pool.h"
#include "framework/services/provider_registry.h"
#include "platform/win32/error_codes.h"
#include "winnt/services/spooler_provider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// Compared place by place with the table handed out, so the order counts as well as the 28
// entries.
const std::vector<ULONG> kTableIndices = {0,  7,  1,  2,  3,  4,  35, 34, 33, 32, 12, 14, 15, 16,
                                          17, 18, 20, 19, 69, 23, 43, 47, 24, 25, 57, 58, 13, 75};

// Does nothing; only its address is compared.
void sentinelHandler() {}

/// Whether the provider registry has a channel provider under the name.
bool spoolerProviderRegistered() {
    return GProviderRegistry::instance().providerNamed(GSpoolerProvider::kRegisteredName) != nullptr;
}

class DriverEntry : public ::testing::Test {
protected:
    void SetUp() override { std::set_new_handler(&sentinelHandler); }
    void TearDown() override { std::set_new_handler(nullptr); }
};

TEST_F(DriverEntry, RefusesOldEnginesAndShortRecordsWritingNothing) {
    // The first case fails on the version alone: 0x1FFFF is one below 0x20000, which the next test
    // shows accepted. The others fail on the size.
    struct Case {
        ULONG engine;
        ULONG size;
    };
    // 12 is the record's size with 32-bit pointers: its table pointer would
    // not fit.
    const Case cases[] = {{0x1FFFF, sizeof(DRVENABLEDATA)}, {0x20000, 11}, {0x20000, 12}, {0x30000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DRVENABLEDATA data;
        // A known fill makes a write to the refused record show up in the byte comparison.
        std::memset(&data, 0xAB, sizeof data);
        DRVENABLEDATA untouched = data;
        EXPECT_EQ(DrvEnableDriver(c.engine, c.size, &data), FALSE);
        EXPECT_EQ(std::memcmp(&data, &untouched, sizeof data), 0);
    }
    EXPECT_EQ(DrvEnableDriver(0x30000, sizeof(DRVENABLEDATA), nullptr), FALSE);
    EXPECT_FALSE(spoolerProviderRegistered());
}

TEST_F(DriverEntry, HandsOutTheTableAndRegistersTheSpoolerUntilDisabled) {
    DRVENABLEDATA data{};
    ASSERT_EQ(DrvEnableDriver(0x20000, sizeof data, &data), TRUE);
    EXPECT_EQ(data.iDriverVersion, 0x20000u);
    ASSERT_EQ(data.c, kTableIndices.size());
    std::vector<ULONG> indices;
    for (ULONG i = 0; i < data.c; ++i) {
        indices.push_back(data.pdrvfn[i].iFunc);
        EXPECT_NE(data.pdrvfn[i].pfn, nullptr);
    }
    EXPECT_EQ(indices, kTableIndices);
    EXPECT_TRUE(spoolerProviderRegistered());
    EXPECT_NE(std::get_new_handler(), &sentinelHandler);
    EXPECT_NE(GTTFontPool::instance(), nullptr);

    DrvDisableDriver();
    EXPECT_FALSE(spoolerProviderRegistered());
    EXPECT_EQ(GTTFontPool::instance(), nullptr);
    EXPECT_EQ(std::get_new_handler(), &sentinelHandler);
}

TEST_F(DriverEntry, EnabledTwiceAndDisabledOnceLeavesNothing) {
    DRVENABLEDATA data{};
    ASSERT_EQ(DrvEnableDriver(0x30000, sizeof data, &data), TRUE);
    GProvider* first = GProviderRegistry::instance().providerNamed(GSpoolerProvider::kRegisteredName);
    ASSERT_EQ(DrvEnableDriver(0x30000, sizeof data, &data), TRUE);
    // The second enable must keep the provider already registered, not replace it.
    EXPECT_EQ(GProviderRegistry::instance().providerNamed(GSpoolerProvider::kRegisteredName), first);
    DrvDisableDriver();
    EXPECT_FALSE(spoolerProviderRegistered());
    // Enables are not counted: one disable undoes both. The fixture's handler comes back only if
    // the second enable did not save the driver's own handler as the previous one.
    EXPECT_EQ(std::get_new_handler(), &sentinelHandler);
    // A disable with nothing enabled must be harmless.
    DrvDisableDriver();
}

TEST(DriverQueryInfo, AnswersUserModeIntoABufferOfFourBytes) {
    struct Case {
        DWORD mode;
        DWORD size;
        bool buffer;
        BOOL expected;
        DWORD lastError;
        DWORD needed;
    };
    // The mode is checked before the buffer: a wrong one leaves the needed size at its 0xEE fill.
    // With mode 1 the size is reported as 4 even on failure, and a missing buffer counts as too
    // small whatever size is claimed.
    const Case cases[] = {
        {2, 4, true, FALSE, ERROR_INVALID_PARAMETER, 0xEE},
        {0, 4, true, FALSE, ERROR_INVALID_PARAMETER, 0xEE},
        {1, 3, true, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {1, 4, false, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {1, 4, true, TRUE, ERROR_SUCCESS, 4},
        {1, 8, true, TRUE, ERROR_SUCCESS, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.size);
        BYTE buffer[8];
        std::memset(buffer, 0xCC, sizeof buffer);
        DWORD needed = 0xEE;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(DrvQueryDriverInfo(c.mode, c.buffer ? buffer : nullptr, c.size, &needed), c.expected);
        EXPECT_EQ(GetLastError(), c.lastError);
        EXPECT_EQ(needed, c.needed);
        // The first four bytes hold 1 on success and the fill otherwise. The fifth must keep its
        // fill even when 8 bytes are offered.
        DWORD written = 0;
        std::memcpy(&written, buffer, sizeof written);
        EXPECT_EQ(written, c.expected ? 1u : 0xCCCCCCCCu);
        EXPECT_EQ(buffer[4], 0xCC);
    }
    EXPECT_EQ(DrvQueryDriverInfo(1, nullptr, 0, nullptr), FALSE);
}

}  // namespace
