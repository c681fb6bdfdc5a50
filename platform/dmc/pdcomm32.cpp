// The configuration-management library's stand-in (dmc_calls.h). Buffers
// carry no length: as the callers prepare them (every character 0x2020, the
// last one 0), the first 0 marks the room, and nothing is written past it.
#include "platform/dmc/dmc_calls.h"
#include "platform/dmc/dmc_statements.h"
#include "platform/win32/windows_types.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

#define DMC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A buffer without a 0 within this many characters is not a prepared one.
constexpr size_t kLongestBuffer = 4096;

struct Configuration {
    std::vector<std::string> keys;  // in file order
    std::map<std::string, std::string> options;
    std::map<std::string, std::string> locks;
    std::set<std::string> refused;
    bool refuseStart = false;
};

Configuration gConfiguration;
DMCCallLog gLog;
std::vector<std::pair<std::string, std::string>> gExports;
std::string gContext;
const WCHAR* gList = nullptr;
size_t gListPosition = 0;
unsigned gSeed = 0;
std::mt19937 gRandom;

std::string narrow(const WCHAR* text) {
    std::string result;
    for (size_t i = 0; text && text[i] && i < kLongestBuffer; ++i)
        result += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return result;
}

std::string filePath() {
    if (const char* file = std::getenv("PD_DMC_FILE"))
        return file;
    const char* root = std::getenv("PD_ROOT");
    return std::string(root ? root : ".pdroot") + "/pdcomm32.txt";
}

// A line that is no statement is passed over: the host refuses such a
// file before handing it over, and tests write the file directly.
void readStatement(const std::string& line) {
    const DMCLine read = readDMCLine(line);
    if (!read.statement)
        return;
    const DMCStatement& statement = *read.statement;
    switch (statement.kind) {
    case DMCStatement::Kind::refuse:
        if (statement.key == "start")
            gConfiguration.refuseStart = true;
        gConfiguration.refused.insert(statement.key);
        return;
    case DMCStatement::Kind::lock: gConfiguration.locks[statement.key] = statement.value; return;
    case DMCStatement::Kind::option:
        if (!gConfiguration.options.count(statement.key))
            gConfiguration.keys.push_back(statement.key);
        gConfiguration.options[statement.key] = statement.value;
        return;
    }
}

void readFile() {
    gConfiguration = Configuration();
    std::ifstream in(filePath());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        readStatement(line);
    }
}

// The room of a prepared buffer: its characters before the first 0, or
// npos when it is not one (logged).
template <typename Char>
size_t room(const Char* buffer, const char* role) {
    if (!buffer) {
        gLog.push_back(std::string("unprepared ") + role + " (null)");
        return std::string::npos;
    }
    const Char blank = sizeof(Char) == 1 ? Char(0x20) : Char(0x2020);
    for (size_t i = 0; i < kLongestBuffer; ++i) {
        if (buffer[i] == 0)
            return i;
        if (buffer[i] != blank) {
            gLog.push_back(std::string("unprepared ") + role);
            for (size_t j = i; j < kLongestBuffer; ++j)
                if (buffer[j] == 0)
                    return j;
            return std::string::npos;
        }
    }
    gLog.push_back(std::string("unprepared ") + role + " (no end)");
    return std::string::npos;
}

// Writes as much of the text as fits and ends it with 0 when room is left
// (a text that fills the room exactly ends at the buffer's own last 0).
template <typename Char>
void write(Char* buffer, size_t capacity, const std::string& text) {
    const size_t count = std::min(capacity, text.size());
    for (size_t i = 0; i < count; ++i)
        buffer[i] = static_cast<Char>(static_cast<unsigned char>(text[i]));
    if (count < capacity)
        buffer[count] = 0;
}

std::string randomText(size_t capacity) {
    static const char* const kWords[] = {"ON", "OFF", "TRUE", "Installed", "Letter", "A4", "600dpi", "Tray1",
                                         "65537", "-7", "99999999999999999999999999999999999999990", ""};
    std::string text = kWords[gRandom() % std::size(kWords)];
    if (gRandom() % 4 == 0)
        text.assign(gRandom() % (capacity + 8), static_cast<char>('0' + gRandom() % 75));
    return text;
}

std::string featureList(const std::string& context) {
    const std::string prefix = (context.rfind("factory/", 0) == 0 ? context.substr(8) : context) + "/";
    std::string list;
    for (const std::string& key : gConfiguration.keys) {
        if (key.rfind(prefix, 0) != 0 || key.find('/', prefix.size()) != std::string::npos)
            continue;
        list += (list.empty() ? "" : ",") + key.substr(prefix.size());
    }
    return list;
}

int answer(std::string entry, int result) {
    gLog.push_back(std::move(entry));
    return result;
}

const std::string* optionOf(const std::string& key) {
    const auto found = gConfiguration.options.find(key);
    return found == gConfiguration.options.end() ? nullptr : &found->second;
}

}  // namespace

DMC_EXPORT DMCCallLog* DMCStandInCalls() {
    return &gLog;
}

DMC_EXPORT std::vector<std::pair<std::string, std::string>>* DMCStandInExports() {
    return &gExports;
}

DMC_EXPORT void DMCStandInMutate(unsigned seed) {
    gSeed = seed;
    gRandom.seed(seed);
}

DMC_EXPORT int32_t DMCStartConfig(const WCHAR* printer, int32_t mode, const WCHAR* context, int32_t reserved) {
    readFile();
    return answer("DMCStartConfig " + narrow(printer) + " " + std::to_string(mode) + " " + narrow(context) + " " +
                      std::to_string(reserved),
                  !gConfiguration.refuseStart);
}

DMC_EXPORT int32_t DMCStartExport(const WCHAR* printer, const WCHAR* context, int32_t flag) {
    readFile();
    return answer("DMCStartExport " + narrow(printer) + " " + narrow(context) + " " + std::to_string(flag),
                  !gConfiguration.refuseStart);
}

// A partial build leaves out the two ends, so a test sees their forwarders
// answer 0.
#ifndef PD_DMC_PARTIAL
DMC_EXPORT int32_t DMCEndConfig() {
    return answer("DMCEndConfig", 1);
}

DMC_EXPORT int32_t DMCEndExport() {
    return answer("DMCEndExport", 1);
}
#endif

DMC_EXPORT int32_t DMCSetContext(const WCHAR* key) {
    const std::string name = narrow(key);
    const bool known = optionOf(name) || gConfiguration.locks.count(name);
    if (known)
        gContext = name;
    return answer("DMCSetContext " + name, gSeed ? static_cast<int32_t>(gRandom() % 3) : known);
}

DMC_EXPORT int32_t DMCGet(const WCHAR* name, WCHAR* buffer) {
    const size_t capacity = room(buffer, "DMCGet");
    const std::string key = name ? narrow(name) : gContext;
    const std::string* option = optionOf(key);
    gLog.push_back("DMCGet " + key);
    if (capacity == std::string::npos)
        return 0;
    if (gSeed) {
        write(buffer, capacity, randomText(capacity));
        return 1;
    }
    if (!option)
        return 0;
    write(buffer, capacity, *option);
    return 1;
}

DMC_EXPORT int32_t DMCSetExport(const WCHAR* key, const WCHAR* option) {
    const std::string name = narrow(key);
    const bool refused = gConfiguration.refused.count(name) > 0;
    if (!refused)
        gExports.emplace_back(name, narrow(option));
    return answer("DMCSetExport " + name + "=" + narrow(option), !refused);
}

DMC_EXPORT int32_t DMCGetNamedFeatureAttribute(const WCHAR* key, const WCHAR* attribute, WCHAR* buffer) {
    const size_t capacity = room(buffer, "DMCGetNamedFeatureAttribute");
    const std::string name = narrow(key);
    gLog.push_back("DMCGetNamedFeatureAttribute " + name + " " + narrow(attribute));
    const auto found = gConfiguration.locks.find(name);
    if (capacity == std::string::npos || narrow(attribute) != "lock")
        return 0;
    if (gSeed) {
        write(buffer, capacity, gRandom() % 2 ? "TRUE" : "true");
        return 1;
    }
    if (found == gConfiguration.locks.end())
        return 0;
    write(buffer, capacity, found->second);
    return 1;
}

DMC_EXPORT int32_t DMCEnumFeatures(const WCHAR* context, WCHAR* list) {
    const size_t capacity = room(list, "DMCEnumFeatures");
    gLog.push_back("DMCEnumFeatures " + narrow(context));
    gList = list;
    gListPosition = 0;
    if (capacity == std::string::npos)
        return 0;
    std::string names = featureList(narrow(context));
    if (gSeed)
        names += "," + randomText(capacity);
    write(list, capacity, names);
    return 1;
}

// Hands out the list's names one a call, reading the list buffer itself (up
// to its 0) and cutting each name to the token buffer's room.
DMC_EXPORT int32_t DMCEnumListToken(WCHAR* token, const WCHAR* list) {
    const size_t capacity = room(token, "DMCEnumListToken");
    if (capacity == std::string::npos || !list || list != gList)
        return 0;
    if (gListPosition >= kLongestBuffer || list[gListPosition] == 0)
        return 0;
    std::string name;
    for (; gListPosition < kLongestBuffer && list[gListPosition] && list[gListPosition] != u','; ++gListPosition)
        name += static_cast<char>(list[gListPosition] < 0x80 ? list[gListPosition] : '?');
    if (gListPosition < kLongestBuffer && list[gListPosition] == u',')
        ++gListPosition;
    write(token, capacity, name);
    return 1;
}

DMC_EXPORT int32_t DMCCharToWide(WCHAR* wide, const char* text) {
    const size_t capacity = room(wide, "DMCCharToWide");
    if (capacity == std::string::npos || !text)
        return 0;
    write(wide, capacity, std::string(text, strnlen(text, kLongestBuffer)));
    return 1;
}

DMC_EXPORT int32_t DMCWideToChar(char* narrowText, const WCHAR* wide) {
    const size_t capacity = room(narrowText, "DMCWideToChar");
    if (capacity == std::string::npos || !wide)
        return 0;
    write(narrowText, capacity, narrow(wide));
    return 1;
}

// The exports that no caller uses answer 0.
#define DMC_UNUSED(name, ...)                   \
    DMC_EXPORT int32_t name(__VA_ARGS__) {      \
        return answer(#name, 0);                \
    }
DMC_UNUSED(DMCSetListSeparator, uint32_t)
DMC_UNUSED(DMCSetContextRelative, uint32_t)
DMC_UNUSED(DMCGetOptionAttribute, uint32_t, uint32_t)
DMC_UNUSED(DMCGetNamedOptionAttribute, uint32_t, uint32_t, uint32_t)
DMC_UNUSED(DMCGetListSeparator, uint32_t)
DMC_UNUSED(DMCGetFeatureAttribute, uint32_t, uint32_t)
DMC_UNUSED(DMCGetContext, uint32_t)
DMC_UNUSED(DMCGetPRV, uint32_t, uint32_t)
DMC_UNUSED(DMCEnumOptions, uint32_t, uint32_t)
DMC_UNUSED(DMCEnumOptionAttributes, uint32_t, uint32_t)
DMC_UNUSED(DMCEnumFeatureAttributes, uint32_t, uint32_t)
