// Display strings become the text a user sees: the literal text, or a
// string resource of the named module, loaded as data, or of the loader's
// own module.
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/support/build_paths.h"
#include "winnt40/display_string_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DisplayStringLoader, ResourcesReplaceTheLiteralTextWhenTheyLoad) {
    HMODULE own = loadDataModule(kPdui5Resources);
    ASSERT_NE(own, nullptr);
    GDisplayStringLoader loader(own);
    const std::string named = kPdui5Resources;
    struct Case {
        const char* what;
        GDisplayString string;
        std::u16string text;
    };
    const Case cases[] = {
        {"literal only", GDisplayString(0, "Tray 1", ""), u"Tray 1"},
        {"own module's resource", GDisplayString(10120, "fallback", ""), u"Custom Size"},
        {"a resource the module lacks", GDisplayString(999, "fallback", ""), u"fallback"},
        {"a named module's resource", GDisplayString(12004, "fallback", named.c_str()),
         u"Mismatch: User selected a tray that has not been installed."},
        {"a named module that does not exist", GDisplayString(10120, "fallback", "/nowhere/none.rc"), u"fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loader.text(c.string), c.text) << c.what;
    FreeLibrary(own);
}

TEST(DisplayStringLoader, ANamedLibraryIsLoadedAsDataSoNoneOfItsCodeRuns) {
    // The helper library's start-up marks the environment; loaded as data it
    // offers no strings (it has no resource file), and its start-up never
    // runs.
    ::unsetenv("PD_PDAUX32_STARTED");
    GDisplayStringLoader loader(nullptr);
    EXPECT_EQ(loader.text(GDisplayString(10120, "literal", kPdaux32Path)), u"literal");
    EXPECT_EQ(std::getenv("PD_PDAUX32_STARTED"), nullptr);
}

}  // namespace
