// Pictures a test keeps for a person to look at go into a folder of the
// test's working directory (the build tree, under ctest), never into a
// shared temporary directory, where a name may already be someone else's.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

/// Where the picture `name` is kept, its folder made.
inline std::string keptPicturePath(const std::string& name) {
    const std::filesystem::path folder = "pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / (name + ".png")).string();
}
