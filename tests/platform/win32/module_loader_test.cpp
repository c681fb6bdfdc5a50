#include "platform/win32/module_loader.h"

#include "platform/win32/code_pages.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file name without an extension names a library, as on the platform,
// with the host's library extension; a name with another extension is
// taken as it is.
TEST(ModuleLoader, NameWithoutExtensionGetsTheLibraryExtension) {
    std::string bare = kExitProbePath;
    ASSERT_TRUE(bare.ends_with(".so"));
    bare.resize(bare.size() - 3);
    const HMODULE full = LoadLibraryW(widenText(kExitProbePath, CP_UTF8).c_str());
    ASSERT_NE(full, nullptr);
    const HMODULE named = LoadLibraryW(widenText(bare, CP_UTF8).c_str());
    EXPECT_EQ(named, full);
    EXPECT_NE(GetProcAddress(named, "probeThread"), nullptr);
    EXPECT_EQ(LoadLibraryW(widenText(bare + ".dll", CP_UTF8).c_str()), nullptr);
    FreeLibrary(named);
    FreeLibrary(full);
}

}  // namespace
