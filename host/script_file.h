// The text of a script a person wrote (a job script, a sheet script), read
// whole before any of it runs. Only a regular file is read (a device or a
// pipe is refused, never waited on), and scripts are small: one longer
// than `kMaxScriptBytes` is refused after reading one byte past the bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Editors on some systems open a UTF-8 file with a byte-order mark; it is
/// no part of the script.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
/// The longest script read, its byte-order mark left out.
inline constexpr size_t kMaxScriptBytes = size_t{1} << 20;

/// The script file's text, or why there is none: a fault of the file
/// itself names no line ("no file named FILE", "FILE is not a regular
/// file"), a script past the bound is "FILE:1: reason".
struct ScriptFileText {
    std::optional<std::string> text;
    std::string error;
};

ScriptFileText readScriptFile(const std::string& path);
