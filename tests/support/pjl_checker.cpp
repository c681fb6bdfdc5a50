#include "tests/support/pjl_checker.h"

#include <vector>

namespace {

constexpr std::string_view kExit = "\x1B%-12345X";

/// Splits `text` into CR LF lines; false when bytes follow the last one.
bool splitLines(std::string_view text, std::vector<std::string_view>& lines) {
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        if (end == std::string_view::npos)
            return false;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return true;
}

std::string lineFault(std::string_view line) {
    if (!line.starts_with("@PJL"))
        return "a line does not start with @PJL: " + std::string(line);
    int quotes = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 && byte != '\t')
            return "a control character in: " + std::string(line);
        quotes += c == '"';
    }
    if (quotes % 2 != 0)
        return "unbalanced quotes in: " + std::string(line);
    return {};
}

std::string linesFault(const std::vector<std::string_view>& lines) {
    for (const std::string_view line : lines) {
        if (std::string fault = lineFault(line); !fault.empty())
            return fault;
    }
    return {};
}

/// The quoted name after `prefix`, or false when the line is not that form.
bool namedLine(std::string_view line, std::string_view prefix, std::string_view& name) {
    if (!line.starts_with(prefix) || line.size() < prefix.size() + 2 || line[prefix.size()] != '"' ||
        line.back() != '"')
        return false;
    name = line.substr(prefix.size() + 1, line.size() - prefix.size() - 2);
    return name.find('"') == std::string_view::npos;
}

int countStarting(const std::vector<std::string_view>& lines, std::string_view prefix) {
    int count = 0;
    for (const std::string_view line : lines)
        count += line.starts_with(prefix);
    return count;
}

}  // namespace

std::string pjlFramingFault(std::string_view header, std::string_view footer) {
    if (!header.starts_with(kExit))
        return "the header does not open with the universal exit";
    std::vector<std::string_view> head;
    if (!splitLines(header.substr(kExit.size()), head) || head.size() < 2)
        return "the header is not whole CR LF lines";
    if (std::string fault = linesFault(head); !fault.empty())
        return fault;
    std::string_view jobName;
    if (!namedLine(head.front(), "@PJL JOB NAME=", jobName))
        return "the header does not start with a JOB line";
    if (!head.back().starts_with("@PJL ENTER LANGUAGE="))
        return "the header does not end with ENTER LANGUAGE";
    if (countStarting(head, "@PJL JOB") != 1 || countStarting(head, "@PJL ENTER") != 1 ||
        countStarting(head, "@PJL EOJ") != 0)
        return "the header holds more than one JOB or ENTER line, or an EOJ line";

    if (!footer.starts_with(kExit) || !footer.ends_with(kExit) || footer.size() < 2 * kExit.size())
        return "the footer is not framed by universal exits";
    std::vector<std::string_view> foot;
    if (!splitLines(footer.substr(kExit.size(), footer.size() - 2 * kExit.size()), foot) || foot.empty())
        return "the footer is not whole CR LF lines";
    if (std::string fault = linesFault(foot); !fault.empty())
        return fault;
    std::string_view endName;
    if (!namedLine(foot.back(), "@PJL EOJ NAME=", endName))
        return "the footer does not end with an EOJ line";
    if (endName != jobName)
        return "the EOJ line names another job";
    if (countStarting(foot, "@PJL EOJ") != 1 || countStarting(foot, "@PJL JOB") != 0 ||
        countStarting(foot, "@PJL ENTER") != 0)
        return "the footer holds a second EOJ, a JOB or an ENTER line";
    return {};
}
