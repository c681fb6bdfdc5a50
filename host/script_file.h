// The text of a script a person wrote (a job script, a sheet script), read
// whole before any of it runs. Scripts are small: one longer than
// `kMaxScriptBytes` is refused after reading a little past the bound, so an
// endless file (a device, a pipe) is never read to its end.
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

/// The script file's text, or "FILE:LINE: reason" for why there is none: a
/// directory or a file that cannot be read (line 0), a script past the
/// bound (line 1).
struct ScriptFileText {
    std::optional<std::string> text;
    std::string error;
};

ScriptFileText readScriptFile(const std::string& path);
