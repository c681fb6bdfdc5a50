// Runs a stretch of a test in a fresh, empty working directory, removed with
// everything in it when the object goes. Damaged stored bytes may restore an
// on-disk store handle, which opens, and so creates, whatever file its
// damaged name says, relative to the working directory: such files land here
// and never among the build's own. Changes the process's working directory,
// so only for tests that run no other thread meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchDirectory {
public:
    ScratchDirectory() : fPrevious(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "pdscratch-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no scratch directory under " << ::testing::TempDir();
            return;
        }
        fPath = pattern;
        std::filesystem::current_path(fPath);
    }
    ~ScratchDirectory() {
        std::error_code error;
        std::filesystem::current_path(fPrevious, error);
        if (!fPath.empty())
            std::filesystem::remove_all(fPath, error);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    /// Empty when no directory could be made (the test has failed then).
    const std::filesystem::path& path() const { return fPath; }

private:
    std::filesystem::path fPrevious;
    std::filesystem::path fPath;
};
