// The statements of the configuration-management library's settings file
// (dmc_calls.h), one a line. The library reads them as it starts; the host
// reads the same lines before it hands a file over, so that a file with a
// line that is no statement is refused instead of half read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct DMCStatement {
    enum class Kind { option, lock, refuse };
    Kind kind = Kind::option;
    std::string key;
    /// The option, or the lock's value; empty for refuse.
    std::string value;
};

/// What one line (without its line end) says: a statement, nothing for a
/// blank or comment line, or why it is neither.
struct DMCLine {
    std::optional<DMCStatement> statement;
    std::string fault;
};
DMCLine readDMCLine(std::string_view line);

/// Reads the text's lines in order, each with its number (from 1), until
/// `visit` answers false; false then.
bool forEachDMCLine(const std::string& text, const std::function<bool(int number, DMCLine& line)>& visit);

/// The first line of a text that is no statement: its number (from 1) and
/// why; line 0 when every line is one.
struct DMCTextFault {
    int line = 0;
    std::string reason;
};
DMCTextFault firstBadDMCLine(const std::string& text);
