#include "platform/dmc/dmc_statements.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kStatements = "KEY=OPTION, lock KEY=VALUE or refuse KEY";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F;
}

DMCLine faulty(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

/// A key is one word of printable ASCII ("printing/Orientation").
DMCLine keyed(DMCStatement::Kind kind, std::string_view key, std::string_view value) {
    if (key.empty())
        return faulty("a statement without its key (" + std::string(kStatements) + ")");
    if (std::ranges::any_of(key, [](unsigned char c) { return c <= ' ' || c >= 0x7F; }))
        return faulty("the key \"" + std::string(key) + "\" is not one word of printable ASCII");
    return {DMCStatement{kind, std::string(key), std::string(value)}, {}};
}

}  // namespace

DMCLine readDMCLine(std::string_view line) {
    if (const auto bad = std::ranges::find_if(line, [](unsigned char c) { return isControl(c); }); bad != line.end())
        return faulty("a control character (byte " + std::to_string(static_cast<unsigned char>(*bad)) + ")");
    const std::string_view words = trimmed(line);
    if (words.empty() || words.starts_with('#'))
        return {};
    if (line.starts_with("refuse "))
        return keyed(DMCStatement::Kind::refuse, trimmed(line.substr(7)), {});
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return faulty("\"" + std::string(words) + "\" is no statement (" + std::string(kStatements) + ")");
    if (line.starts_with("lock "))
        return keyed(DMCStatement::Kind::lock, trimmed(line.substr(5, equals - 5)), line.substr(equals + 1));
    return keyed(DMCStatement::Kind::option, trimmed(line.substr(0, equals)), line.substr(equals + 1));
}

bool forEachDMCLine(const std::string& text, const std::function<bool(int number, DMCLine& line)>& visit) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (DMCLine read = readDMCLine(line); !visit(number, read))
            return false;
    }
    return true;
}

DMCTextFault firstBadDMCLine(const std::string& text) {
    DMCTextFault fault;
    forEachDMCLine(text, [&fault](int number, DMCLine& line) {
        if (line.fault.empty())
            return true;
        fault = {number, std::move(line.fault)};
        return false;
    });
    return fault;
}
