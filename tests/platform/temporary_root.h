// Gives a test its own state-store root: a fresh directory named in PD_ROOT
// while the object lives, removed with everything in it afterwards.
#pragma once

#include <filesystem>

class TemporaryRoot {
public:
    TemporaryRoot();
    ~TemporaryRoot();
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;

    const std::filesystem::path& path() const { return fPath; }

private:
    std::filesystem::path fPath;
};
