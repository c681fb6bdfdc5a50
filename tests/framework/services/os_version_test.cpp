/*
 * Pins a system version, writes product options to the registry and checks the platform code,
 * packed version and build that detection derives from them. The fixture supplies both inputs:
 * pinSystemVersion replaces what the system reports, and setProduct fills the key that NT
 * detection consults. A test must set them before it calls detect, which turns the status and
 * out-parameter of GOSVersion::detect into an optional. The family test needs neither input, as it
 * only maps codes.
 */
#include "framework/services/os_version.h"

#include "platform/win32/registry_key.h"
#include "platform/win32/system_version.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr const char16_t* kProductOptions = u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

class OSVersionDetect : public ::testing::Test {
protected:
    // The pin outlasts the test body, so it is undone here, even after a fatal assertion, before
    // another test can see it.
    void TearDown() override { unpinSystemVersion(); }

    static void setProduct(const char16_t* type, const char16_t* suite) {
        auto key = RegistryKey::create(kProductOptions);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->setString(u"ProductType", type));
        // A null suite writes nothing and does not delete an earlier value, so cases without a
        // suite must come before those that set one.
        if (suite) {
            ASSERT_TRUE(key->setString(u"ProductSuite", suite));
        }
    }

    static std::optional<GOSVersion> detect() {
        // The code starts at -1, which no case expects, so a detection that reports success
        // without filling the record shows up.
        GOSVersion version{-1, 0, 0};
        if (!GOSVersion::detect(version))
            return std::nullopt;
        return version;
    }

    TemporaryRoot fRoot;
};

// A workstation with a product suite: every code that goes through the
// product check (9 and 13) comes out as 13.
TEST_F(OSVersionDetect, MapsEachPlatformToItsCode) {
    setProduct(u"WinNT", u"");
    // The version packs major and minor into 16 bits each: 4.90 is 4 << 16 | 90 = 0x4005A. The
    // build keeps its low 16 bits, so 0x10A28 becomes 0xA28.
    const struct {
        PinnedVersion system;
        LONG code;
        DWORD version;
        DWORD build;
    } cases[] = {
        {{VER_PLATFORM_WIN32s, 3, 10, 0, 0}, 4, 0x3000A, 0},
        {{VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0}, 6, 0x40000, 950},
        {{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, 0}, 7, 0x4000A, 1998},
        {{VER_PLATFORM_WIN32_WINDOWS, 4, 20, 0, 0}, 6, 0x40014, 0},
        {{VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, 0}, 8, 0x4005A, 3000},
        {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, 0}, 13, 0x40000, 1381},
        {{VER_PLATFORM_WIN32_NT, 5, 0, 2195, 0}, 13, 0x50000, 2195},
        {{VER_PLATFORM_WIN32_NT, 5, 1, 0x10A28, 0}, 14, 0x50001, 0xA28},
        // The basic query cannot map these; the extended one can.
        {{VER_PLATFORM_WIN32_WINDOWS, 3, 95, 7, 0}, 5, 0x3005F, 7},
        // Neither query maps NT 6; the packed version does, without a build.
        {{VER_PLATFORM_WIN32_NT, 6, 0, 6000, 0}, 13, 0x60000, 0},
        // Both queries fail: the packed version alone.
        {{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, 2}, 5, 0x4000A, 0},
        {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, 2}, 13, 0x40000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system.major * 100 + c.system.minor);
        pinSystemVersion(c.system);
        const auto version = detect();
        ASSERT_TRUE(version);
        EXPECT_EQ(version->platformCode, c.code);
        EXPECT_EQ(version->version, c.version);
        EXPECT_EQ(version->build, c.build);
    }
}

TEST_F(OSVersionDetect, TheProductOptionsSetTheNtCode) {
    pinSystemVersion({VER_PLATFORM_WIN32_NT, 5, 0, 2195, 0});
    // This has to run before the first setProduct call, while the key is still absent.
    EXPECT_FALSE(detect()) << "no product options";
    setProduct(u"ServerNT", nullptr);
    EXPECT_EQ(detect()->platformCode, 10);
    // The lower-case spelling shows that the product type is matched without regard to case.
    setProduct(u"winnt", nullptr);
    EXPECT_EQ(detect()->platformCode, 9) << "no product suite";
    // Term has 4 characters against the 5 of WinNT and counts as a suite. Small Business has 14,
    // so the code falls back to 9.
    setProduct(u"WinNT", u"Term");
    EXPECT_EQ(detect()->platformCode, 13);
    setProduct(u"WinNT", u"Small Business");
    EXPECT_EQ(detect()->platformCode, 9) << "a suite longer than the type does not fit";
}

// With no product options written, NT detection fails. The odd starting values must survive, so
// detection may fill the caller's record only once it has succeeded.
TEST_F(OSVersionDetect, AFailedDetectionLeavesTheRecord) {
    pinSystemVersion({VER_PLATFORM_WIN32_NT, 4, 0, 1381, 0});
    GOSVersion version{42, 7, 8};
    EXPECT_EQ(GOSVersion::detect(version), 0);
    EXPECT_TRUE(version.equals(GOSVersion{42, 7, 8}));
}

TEST(OSVersion, FamiliesGroupTheCodes) {
    // The index is the platform code: 9, 10, 11 and 13 share family 4, while 14 yields 0.
    const int families[] = {0, 1, 2, 2, 2, 3, 0, 0, 0, 4, 4, 4, 6, 4, 0, 0};
    for (LONG code = 0; code < 16; ++code)
        EXPECT_EQ(GOSVersion::family(code), families[code]) << code;
}

}  // namespace
