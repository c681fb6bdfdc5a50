#include "platform/win32/environment.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/image_name.h"
#include "platform/win32/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Environment, AnswersTheValueOrTheRoomItNeeds) {
    ::setenv("PD_TEST_VALUE", "caf\xC3\xA9", 1);
    EXPECT_EQ(GetEnvironmentVariableW(u"PD_TEST_VALUE", nullptr, 0), 5u);
    WCHAR small[4];
    EXPECT_EQ(GetEnvironmentVariableW(u"PD_TEST_VALUE", small, 4), 5u);
    WCHAR value[5];
    ASSERT_EQ(GetEnvironmentVariableW(u"PD_TEST_VALUE", value, 5), 4u);
    EXPECT_EQ(std::u16string(value), u"caf\u00E9");
    ::unsetenv("PD_TEST_VALUE");
    EXPECT_EQ(GetEnvironmentVariableW(u"PD_TEST_VALUE", value, 5), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(LocalTime, APinnedClockAndZoneAreAnswered) {
    const SYSTEMTIME local{2001, 12, 1, 31, 23, 59, 30, 0};
    pinClock({local, -60, true, -60});
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2001);
    EXPECT_EQ(now.wHour, 23);
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(zone.DaylightBias, -60);
    unpinClock();
}

TEST(LocalTime, TheHostZoneSplitsIntoBiasAndDaylightPart) {
    TIME_ZONE_INFORMATION zone{};
    const DWORD id = GetTimeZoneInformation(&zone);
    ASSERT_NE(id, TIME_ZONE_ID_INVALID);
    const LONG effective = zone.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    EXPECT_GE(effective, -14 * 60);
    EXPECT_LE(effective, 12 * 60);
}

TEST(ModuleFileName, NamesTheProgramWithBackslashesAndCutsToTheBuffer) {
    WCHAR name[4096];
    const DWORD length = GetModuleFileNameW(nullptr, name, 4096);
    ASSERT_GT(length, 0u);
    const std::u16string full(name, length);
    EXPECT_TRUE(full.ends_with(u"\\win32_tests")) << std::string(full.begin(), full.end());
    WCHAR small[5];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(small), full.substr(0, 4));
}

}  // namespace
