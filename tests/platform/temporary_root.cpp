/*
 * Makes the directory with mkdtemp, which writes the unique name into the pattern itself, hence
 * the mutable string.
 */
#include "tests/platform/temporary_root.h"

#include <cstdlib>
#include <string>

TemporaryRoot::TemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pdroot-XXXXXX").string();
    fPath = ::mkdtemp(pattern.data());
    ::setenv("PD_ROOT", fPath.c_str(), 1);
}

TemporaryRoot::~TemporaryRoot() {
    ::unsetenv("PD_ROOT");
    // With an error code remove_all reports failure without throwing, as a destructor must not.
    std::error_code error;
    std::filesystem::remove_all(fPath, error);
}
