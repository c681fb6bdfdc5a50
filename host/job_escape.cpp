#include "host/job_escape.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr ULONG kQuery = 8;
constexpr ULONG kSetCopyCount = 17;
constexpr ULONG kPassThrough = 19;
constexpr ULONG kGetTechnology = 20;
constexpr ULONG kExtDeviceCaps = 4099;
constexpr ULONG kPostScriptPassThrough = 4115;
constexpr ULONG kRawPclXl = 0x4A51;
constexpr ULONG kPrivateValues = 0x303EB8ED;
constexpr ULONG kEndOfPass = 0x303EB8EE;
constexpr DWORD kValuesTag = 0xCFC14712;
constexpr DWORD kEndOfPassTag = 0xCFC14711;
constexpr ULONG kDefineForm = 20552;
constexpr ULONG kEndForm = 20553;
constexpr ULONG kPlaceForm = 20554;
constexpr ULONG kRemoveForm = 20556;
constexpr ULONG kFormCapabilities = 20557;
constexpr size_t kFormRecordSize = 48;
constexpr size_t kPlacementSize = 76;
constexpr size_t kLongestFormName = 32;
constexpr ULONG kTechnologyRoom = 256;
// The most a 16-bit count can announce.
constexpr size_t kLongestData = 0xFFFF;

struct JobString {
    const char* word;
    ULONG code;
};

constexpr std::array<JobString, 7> kJobStrings = {{{"port", 0x303EB8E8},
                                                   {"app", 0x303EB8E9},
                                                   {"domain", 0x303EB8EB},
                                                   {"computer", 0x303EB8EC},
                                                   {"user", 0x303EB8EF},
                                                   {"os", 0x303EB8F0},
                                                   {"program", 0x303EB8F9}}};

void putWord(std::vector<BYTE>& bytes, size_t at, WORD value) {
    bytes[at] = static_cast<BYTE>(value);
    bytes[at + 1] = static_cast<BYTE>(value >> 8);
}

std::vector<BYTE> dwords(std::initializer_list<DWORD> values) {
    std::vector<BYTE> bytes;
    for (const DWORD value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<BYTE>(value >> shift));
    }
    return bytes;
}

// Sized once, then filled: appending the data to a vector that already holds
// the count makes g++ 12 at -O2 see a read past the count (-Warray-bounds) in
// the regrowth's move of what follows the end, which is nothing.
std::vector<BYTE> counted(std::string_view data) {
    std::vector<BYTE> bytes(2 + data.size());
    putWord(bytes, 0, static_cast<WORD>(data.size()));
    std::copy(data.begin(), data.end(), bytes.begin() + 2);
    return bytes;
}

std::optional<long long> whole(std::string_view word, long long low, long long high) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<float> decimal(std::string_view word) {
    float value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::string> hexBytes(std::string_view word) {
    if (word.empty() || word.size() % 2 != 0 || word.size() / 2 > kLongestData)
        return std::nullopt;
    std::string bytes;
    for (size_t at = 0; at < word.size(); at += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(word.data() + at, word.data() + at + 2, value, 16);
        if (error != std::errc() || end != word.data() + at + 2)
            return std::nullopt;
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

bool isFormName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestFormName;
}

std::vector<BYTE> formRecord(std::string_view name, size_t size) {
    std::vector<BYTE> record(size, 0);
    record[0] = 76;
    std::memcpy(record.data() + 4, name.data(), name.size());
    return record;
}

std::string readForm(const std::vector<std::string_view>& words, JobEscape& escape) {
    const std::string_view what = words.size() > 1 ? words[1] : "";
    if (what == "caps") {
        if (words.size() != 2)
            return "form caps takes no value";
        escape.code = kFormCapabilities;
        escape.outputSize = 2;
        escape.answer = JobEscape::Answer::kWord;
        return {};
    }
    if (words.size() < 3 || !isFormName(words[2]))
        return "form " + std::string(what) + " needs a name of 1 to 32 characters";
    const std::string_view name = words[2];
    if (what == "end" || what == "remove") {
        if (words.size() != 3)
            return "form " + std::string(what) + " takes only a name";
        escape.code = what == "end" ? kEndForm : kRemoveForm;
        escape.input = formRecord(name, kFormRecordSize);
        if (what == "end") {
            escape.outputSize = kFormRecordSize;
            escape.answer = JobEscape::Answer::kFormName;
        }
        return {};
    }
    if (what == "define") {
        if (words.size() != 8)
            return "form define needs a name, an intent and a box x0 y0 x1 y1";
        escape.code = kDefineForm;
        escape.input = formRecord(name, kFormRecordSize);
        const auto intent = whole(words[3], 0, 3);
        if (!intent)
            return "the form's intent is 0 to 3";
        putWord(escape.input, 38, static_cast<WORD>(*intent));
        for (size_t i = 0; i < 4; ++i) {
            const auto value = whole(words[4 + i], -32768, 32767);
            if (!value)
                return "the form's box is four whole numbers from -32768 to 32767";
            putWord(escape.input, 40 + 2 * i, static_cast<WORD>(*value));
        }
        return {};
    }
    if (what == "place") {
        if (words.size() != 9)
            return "form place needs a name and six matrix numbers";
        escape.code = kPlaceForm;
        escape.input = formRecord(name, kPlacementSize);
        for (size_t i = 0; i < 6; ++i) {
            const auto value = decimal(words[3 + i]);
            if (!value)
                return "the placement's matrix is six numbers";
            std::memcpy(escape.input.data() + 52 + 4 * i, &*value, sizeof(float));
        }
        return {};
    }
    return "form is define, end, place, remove or caps";
}

}  // namespace

bool isEscapeWord(std::string_view word) {
    for (const char* escape : {"jobinfo", "setcopies", "passthrough", "xldata", "postscript", "force", "unforce",
                               "duplexpass", "query", "technology", "devcaps", "form"}) {
        if (word == escape)
            return true;
    }
    return false;
}

std::string readEscape(const std::vector<std::string_view>& words, const std::vector<bool>& quoted,
                       DWORD& forcedColour, JobEscape& escape) {
    const std::string_view word = words[0];
    for (size_t i = 0; i < words.size(); ++i)
        escape.what += (i ? " " : "") + std::string(words[i]);
    const size_t values = words.size() - 1;
    if (word == "jobinfo") {
        const auto* kind = std::find_if(kJobStrings.begin(), kJobStrings.end(),
                                        [&](const JobString& s) { return values == 2 && words[1] == s.word; });
        if (kind == kJobStrings.end() || !quoted[2])
            return "jobinfo needs user, computer, domain, os, app, program or port and a text in double quotes";
        escape.code = kind->code;
        escape.input.assign(words[2].begin(), words[2].end());
        escape.input.push_back(0);
        return {};
    }
    if (word == "setcopies") {
        const auto count = values == 1 ? whole(words[1], 1, 32767) : std::nullopt;
        if (!count)
            return "setcopies needs a count from 1 to 32767";
        escape.code = kSetCopyCount;
        escape.input = dwords({static_cast<DWORD>(*count)});
        escape.outputSize = 4;
        escape.answer = JobEscape::Answer::kDword;
        return {};
    }
    if (word == "passthrough" || word == "xldata") {
        const auto bytes = values == 1 ? hexBytes(words[1]) : std::nullopt;
        if (!bytes)
            return std::string(word) + " needs bytes in hex, two digits each";
        escape.code = word == "xldata" ? kRawPclXl : kPassThrough;
        escape.input = word == "xldata" ? std::vector<BYTE>(bytes->begin(), bytes->end()) : counted(*bytes);
        return {};
    }
    if (word == "postscript") {
        // The text goes with a line end after it, both under one 16-bit count.
        if (values != 1 || !quoted[1] || words[1].size() >= kLongestData)
            return "postscript needs a text in double quotes, at most 65534 bytes";
        escape.code = kPostScriptPassThrough;
        escape.input = counted(std::string(words[1]) + "\n");
        return {};
    }
    if (word == "force" || word == "unforce") {
        const auto colour = word == "force" && values == 1 && words[1].size() == 6 ? hexBytes(words[1]) : std::nullopt;
        if (word == "force" && !colour)
            return "force needs a colour RRGGBB in hex";
        if (word == "unforce" && values != 0)
            return "unforce takes no value";
        if (colour)
            forcedColour = static_cast<BYTE>((*colour)[0]) | static_cast<BYTE>((*colour)[1]) << 8 |
                            static_cast<DWORD>(static_cast<BYTE>((*colour)[2])) << 16;
        escape.code = kPrivateValues;
        escape.input = dwords({kValuesTag, word == "force" ? 1u : 0u, forcedColour});
        return {};
    }
    if (word == "duplexpass") {
        if (values != 0)
            return "duplexpass takes no value";
        escape.code = kEndOfPass;
        escape.input = dwords({kEndOfPassTag, 1, 0});
        escape.answer = JobEscape::Answer::kNumber;
        return {};
    }
    if (word == "query" || word == "devcaps") {
        const auto code = values == 1 ? whole(words[1], 0, word == "query" ? 0xFFFFFFFFLL : 0xFFFF) : std::nullopt;
        if (!code)
            return word == "query" ? "query needs an escape code" : "devcaps needs an index from 0 to 65535";
        if (word == "query") {
            escape.code = kQuery;
            escape.input = dwords({static_cast<DWORD>(*code)});
            escape.answer = JobEscape::Answer::kNumber;
        } else {
            escape.code = kExtDeviceCaps;
            escape.input = {static_cast<BYTE>(*code), static_cast<BYTE>(*code >> 8)};
            escape.outputSize = 4;
            escape.answer = JobEscape::Answer::kDword;
        }
        return {};
    }
    if (word == "technology") {
        if (values != 0)
            return "technology takes no value";
        escape.code = kGetTechnology;
        escape.outputSize = kTechnologyRoom;
        escape.answer = JobEscape::Answer::kText;
        return {};
    }
    return readForm(words, escape);
}

std::string answerLine(const JobEscape& escape, ULONG answer, const std::vector<BYTE>& output) {
    std::string line = "host play: " + escape.what + ": " + std::to_string(answer);
    switch (escape.answer) {
    case JobEscape::Answer::kNone: return {};
    case JobEscape::Answer::kNumber: return line;
    case JobEscape::Answer::kText: {
        if (answer != 1 || output.empty())
            return line;
        const auto end = std::find(output.begin(), output.end(), BYTE{0});
        return line + " \"" + std::string(output.begin(), end) + "\"";
    }
    case JobEscape::Answer::kDword:
        return output.size() < 4 ? line
                                 : line + " " +
                                       std::to_string(output[0] | output[1] << 8 | output[2] << 16 |
                                                      static_cast<DWORD>(output[3]) << 24);
    case JobEscape::Answer::kWord:
        return answer != 1 || output.size() < 2 ? line : line + " " + std::to_string(output[0] | output[1] << 8);
    case JobEscape::Answer::kFormName: {
        if (answer != 1 || output.size() < kFormRecordSize)
            return line;
        const auto* name = reinterpret_cast<const char*>(output.data() + 4);
        return line + " \"" + std::string(name, strnlen(name, 33)) + "\"";
    }
    }
    return line;
}
