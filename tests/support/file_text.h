#pragma once

// A whole file read in large pieces: a stream iterator takes it a byte at a
// time, a call each, which the sanitizers' builds make the cost of a test
// that reads pages of hundreds of megabytes.

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

/// A file's bytes; empty when it does not read.
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        text.reserve(static_cast<size_t>(size));
    std::array<char, 1 << 16> piece;
    while (file.read(piece.data(), piece.size()) || file.gcount() > 0)
        text.append(piece.data(), static_cast<size_t>(file.gcount()));
    return text;
}
