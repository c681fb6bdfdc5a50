#include "platform/agent/registry_agent.h"

#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/registry.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

constexpr WPARAM kRequestCode = 3;
constexpr LPARAM kAnswerNow = 1;

struct Agent {
    HWND window = nullptr;
    std::u16string printerName;
    std::vector<AgentAnswer> answers;
    AgentBehaviour behaviour = AgentBehaviour::answer;
    std::vector<LPARAM> heard;
};

std::mutex gLock;
Agent gAgent;

UINT agentMessage() {
    return RegisterWindowMessageW(u"RAVUR_EVAREV_IDEZOZU");
}

std::u16string widened(std::string_view text) {
    return {text.begin(), text.end()};
}

bool parseNumber(std::string_view text, DWORD& value) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

/// A byte no line of text holds: a control character other than a tab.
bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

/// The answer of a line that is not blank or a comment; the reason it is
/// none otherwise.
std::optional<std::string> parseLine(std::string_view line, AgentAnswer& answer) {
    if (const auto bad = std::ranges::find_if(line, [](unsigned char c) { return isControl(c); });
        bad != line.end())
        return "a control character (byte " + std::to_string(static_cast<unsigned char>(*bad)) + ")";
    std::istringstream in{std::string(line)};
    std::string name;
    std::string type;
    if (!(in >> name >> type))
        return "a name without a type: NAME dword NUMBER, NAME sz TEXT or NAME binary HEX ...";
    answer.name = widened(name);
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (type == "dword") {
        DWORD value = 0;
        if (!parseNumber(rest, value))
            return "\"" + rest + "\" is not a 32-bit number (decimal or 0x hex)";
        answer.type = REG_DWORD;
        answer.bytes = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                        static_cast<BYTE>(value >> 24)};
        return std::nullopt;
    }
    if (type == "sz") {
        answer.type = REG_SZ;
        for (const unsigned char c : rest) {
            answer.bytes.push_back(c);
            answer.bytes.push_back(0);
        }
        return std::nullopt;
    }
    if (type == "binary") {
        answer.type = REG_BINARY;
        std::istringstream bytes(rest);
        std::string hex;
        while (bytes >> hex) {
            DWORD value = 0;
            if (hex.size() > 2 || !parseNumber("0x" + hex, value))
                return "\"" + hex + "\" is not a byte in hex";
            answer.bytes.push_back(static_cast<BYTE>(value));
        }
        return std::nullopt;
    }
    return "unknown type \"" + type + "\" (dword, sz or binary)";
}

void writeAnswers(const Agent& agent) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(agent.printerName.c_str(), &printer, &defaults))
        return;
    for (const AgentAnswer& answer : agent.answers)
        SetPrinterDataW(printer, answer.name.c_str(), answer.type, answer.bytes.data(),
                        static_cast<DWORD>(answer.bytes.size()));
    ClosePrinter(printer);
}

LRESULT agentProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != agentMessage() || wParam != kRequestCode)
        return 1;
    std::lock_guard lock(gLock);
    gAgent.heard.push_back(lParam);
    if (gAgent.behaviour == AgentBehaviour::refuse)
        return 1;
    if (lParam == kAnswerNow && gAgent.behaviour == AgentBehaviour::answer)
        writeAnswers(gAgent);
    return 0;
}

}  // namespace

std::vector<AgentAnswer> parseAgentAnswers(const std::string& text, AgentTextFault* fault) {
    std::vector<AgentAnswer> answers;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.ends_with('\r'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        AgentAnswer answer;
        if (std::optional<std::string> reason = parseLine(line, answer)) {
            if (fault)
                *fault = {number, std::move(*reason)};
            return {};
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

HWND startRegistryAgent(const std::u16string& printerName, std::vector<AgentAnswer> answers,
                        AgentBehaviour behaviour) {
    stopRegistryAgent();
    const HWND window = createTopWindow(u"dozaz", u"", &agentProcedure);
    setWindowHung(window, behaviour == AgentBehaviour::hang);
    std::lock_guard lock(gLock);
    gAgent = {window, printerName, std::move(answers), behaviour, {}};
    return window;
}

std::optional<std::vector<AgentAnswer>> readAgentAnswers(const std::string& path, std::string& fault) {
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
        fault.clear();
        return std::nullopt;
    }
    AgentTextFault bad;
    std::vector<AgentAnswer> answers = parseAgentAnswers(text, &bad);
    if (bad.line != 0) {
        fault = path + ":" + std::to_string(bad.line) + ": " + bad.reason;
        return std::nullopt;
    }
    return answers;
}

void stopRegistryAgent() {
    HWND window = nullptr;
    {
        std::lock_guard lock(gLock);
        window = gAgent.window;
        gAgent = {};
    }
    if (window)
        DestroyWindow(window);
}

std::vector<LPARAM> agentMessages() {
    std::lock_guard lock(gLock);
    return gAgent.heard;
}
