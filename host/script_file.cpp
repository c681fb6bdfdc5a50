#include "host/script_file.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A short script costs no room for the longest: it is read in pieces.
constexpr size_t kScriptPieceBytes = 16384;

}  // namespace

ScriptFileText readScriptFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return {std::nullopt, path + ":0: the file is a directory"};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {std::nullopt, path + ":0: the file cannot be read"};
    // A piece past the bound is enough to refuse a longer script.
    std::string text;
    std::array<char, kScriptPieceBytes> piece;
    while (text.size() <= kMaxScriptBytes + kByteOrderMark.size() && file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        text.append(piece.data(), static_cast<size_t>(file.gcount()));
    }
    if (file.bad())
        return {std::nullopt, path + ":0: the file cannot be read"};
    const size_t mark = std::string_view(text).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (text.size() - mark > kMaxScriptBytes)
        return {std::nullopt, path + ":1: the script is longer than 1 MiB"};
    return {std::move(text), {}};
}
