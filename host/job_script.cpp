#include "host/job_script.h"

#include "platform/win32/code_pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Bounds that keep a script's numbers within what the driver and the
// engine's 16-bit device coordinates carry.
constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr LONG kMaxCopies = 999;
constexpr LONG kMaxPageCount = 9999;
constexpr LONG kMaxCoordinate = 32767;
constexpr LONG kMaxLineWidth = 1000;

struct PaperName {
    const char* name;
    SHORT code;
};
constexpr std::array<PaperName, 10> kPapers = {{{"letter", 1},
                                                {"legal", 5},
                                                {"executive", 7},
                                                {"a4", 9},
                                                {"a5", 11},
                                                {"b5", 13},
                                                {"com10", 20},
                                                {"dl", 27},
                                                {"c5", 28},
                                                {"monarch", 37}}};

std::string lowered(std::string_view word) {
    std::string text(word);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

/// A line's words, with one double-quoted word kept whole (without its
/// quotes); the reason when the line cannot be split.
class LineWords {
public:
    explicit LineWords(std::string_view line) {
        size_t at = 0;
        while (at < line.size()) {
            if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
                ++at;
            } else if (line[at] == '"') {
                const size_t close = line.find('"', at + 1);
                if (close == std::string_view::npos) {
                    fError = "the closing quote is missing";
                    return;
                }
                fWords.push_back(line.substr(at + 1, close - at - 1));
                fQuoted.push_back(true);
                at = close + 1;
            } else {
                const size_t end = std::min(line.find_first_of(" \t\r\"", at), line.size());
                fWords.push_back(line.substr(at, end - at));
                fQuoted.push_back(false);
                at = end;
            }
        }
    }

    std::vector<std::string_view> fWords;
    std::vector<bool> fQuoted;
    std::string fError;
};

class ScriptReader {
public:
    explicit ScriptReader(std::string fileName) : fFileName(std::move(fileName)) {}

    JobScriptReading read(std::string_view text) {
        if (text.empty())
            return fault(1, "the script is empty");
        if (text.size() > kMaxScriptBytes)
            return fault(1, "the script is longer than 1 MiB");
        int number = 0;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find('\n', at), text.size());
            fLine = ++number;
            if (std::string reason = readLine(text.substr(at, end - at)); !reason.empty())
                return fault(number, reason);
            at = end + 1;
        }
        if (!fHasDocument)
            return fault(number, "the script has no document line");
        return {std::move(fScript), {}};
    }

private:
    JobScriptReading fault(int line, const std::string& reason) const {
        return {std::nullopt, fFileName + ":" + std::to_string(line) + ": " + reason};
    }

    std::string readLine(std::string_view line) {
        if (line.find('\0') != std::string_view::npos)
            return "the line holds a NUL byte";
        if (!isValidUtf8(line))
            return "the line is not valid UTF-8";
        line = withoutComment(line);
        LineWords words(line);
        if (!words.fError.empty())
            return words.fError;
        if (words.fWords.empty())
            return {};
        fWords = &words;
        const std::string_view command = words.fWords[0];
        if (words.fQuoted[0])
            return "a line begins with a word, not a quoted name";
        if (fScript.abort)
            return "nothing may follow abort";
        if (command == "document")
            return readDocument();
        if (!fHasDocument)
            return "the script must begin with a document line";
        if (command == "paper" || command == "orientation" || command == "copies")
            return readSetting(command);
        if (command == "page")
            return readPage();
        if (command == "rect" || command == "line")
            return readDrawing(command == "rect" ? JobDrawing::Kind::kRect : JobDrawing::Kind::kLine);
        if (command == "abort")
            return wordCount(1) ? "abort takes no value" : (fScript.abort = true, std::string{});
        return "unknown word \"" + std::string(command) + "\"";
    }

    /// The line up to its first '#' outside double quotes.
    static std::string_view withoutComment(std::string_view line) {
        bool quoted = false;
        for (size_t at = 0; at < line.size(); ++at) {
            if (line[at] == '"')
                quoted = !quoted;
            else if (line[at] == '#' && !quoted)
                return line.substr(0, at);
        }
        return line;
    }

    /// Strict UTF-8: no overlong forms, surrogates or code points past
    /// U+10FFFF.
    static bool isValidUtf8(std::string_view line) {
        size_t at = 0;
        while (at < line.size()) {
            const auto lead = static_cast<unsigned char>(line[at]);
            const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
            if (length == 0 || length > line.size() - at)
                return false;
            char32_t code = length == 1 ? lead : lead & (0x7F >> length);
            for (size_t i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(line[at + i]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = code << 6 | (next & 0x3F);
            }
            constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            at += length;
        }
        return true;
    }

    bool wordCount(size_t values) const { return fWords->fWords.size() != values; }

    std::string readDocument() {
        if (fHasDocument)
            return "the script has a second document line";
        if (wordCount(2) || !fWords->fQuoted[1])
            return "document needs one name in double quotes";
        const std::u16string name = widenText(std::string(fWords->fWords[1]), CP_UTF8);
        if (name.size() > kMaxNameLength)
            return "the document name is longer than 255 characters";
        fScript.documentName = name;
        fHasDocument = true;
        return {};
    }

    std::string readSetting(std::string_view command) {
        if (!fScript.pages.empty())
            return std::string(command) + " must come before the first page";
        if (wordCount(2))
            return std::string(command) + " needs one value";
        const std::string value = lowered(fWords->fWords[1]);
        std::optional<SHORT>& target = command == "paper"         ? fScript.paper
                                       : command == "orientation" ? fScript.orientation
                                                                  : fScript.copies;
        if (target)
            return std::string(command) + " is given twice";
        if (command == "paper") {
            const auto* paper = std::find_if(kPapers.begin(), kPapers.end(),
                                             [&](const PaperName& entry) { return value == entry.name; });
            if (paper == kPapers.end())
                return "unknown paper \"" + std::string(fWords->fWords[1]) + "\"";
            target = paper->code;
        } else if (command == "orientation") {
            if (value != "portrait" && value != "landscape")
                return "orientation is portrait or landscape";
            target = value == "portrait" ? 1 : 2;
        } else {
            LONG copies = 0;
            if (std::string reason = number(1, 1, kMaxCopies, "copies", copies); !reason.empty())
                return reason;
            target = static_cast<SHORT>(copies);
        }
        return {};
    }

    std::string readPage() {
        if (fWords->fWords.size() > 2)
            return "page takes at most a count";
        LONG count = 1;
        if (fWords->fWords.size() == 2) {
            if (std::string reason = number(1, 1, kMaxPageCount, "the page count", count); !reason.empty())
                return reason;
        }
        fScript.pages.push_back(JobPage{static_cast<DWORD>(count), {}});
        return {};
    }

    std::string readDrawing(JobDrawing::Kind kind) {
        const char* name = kind == JobDrawing::Kind::kRect ? "rect" : "line";
        const char* valueWord = kind == JobDrawing::Kind::kRect ? "grey" : "width";
        if (fScript.pages.empty())
            return std::string(name) + " must follow a page";
        if (wordCount(7) || fWords->fWords[5] != valueWord)
            return std::string(name) + " needs x0 y0 x1 y1 " + valueWord + " value";
        JobDrawing drawing;
        drawing.kind = kind;
        LONG* coordinates[] = {&drawing.x0, &drawing.y0, &drawing.x1, &drawing.y1};
        for (size_t i = 0; i < 4; ++i) {
            if (std::string reason = number(i + 1, 0, kMaxCoordinate, "a coordinate", *coordinates[i]);
                !reason.empty())
                return reason;
        }
        const bool rect = kind == JobDrawing::Kind::kRect;
        if (std::string reason = number(6, rect ? 0 : 1, rect ? 100 : kMaxLineWidth, valueWord, drawing.value);
            !reason.empty())
            return reason;
        drawing.line = fLine;
        fScript.pages.back().drawings.push_back(drawing);
        return {};
    }

    /// Reads word `index` as a whole number from `low` to `high`.
    std::string number(size_t index, LONG low, LONG high, const std::string& what, LONG& value) const {
        const std::string_view word = fWords->fWords[index];
        long long parsed = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
        if (fWords->fQuoted[index] || error == std::errc::invalid_argument || end != word.data() + word.size())
            return what + ": \"" + std::string(word) + "\" is not a whole number";
        if (error == std::errc::result_out_of_range || parsed < low || parsed > high)
            return what + " must be from " + std::to_string(low) + " to " + std::to_string(high);
        value = static_cast<LONG>(parsed);
        return {};
    }

    std::string fFileName;
    JobScript fScript;
    bool fHasDocument = false;
    const LineWords* fWords = nullptr;
    int fLine = 0;
};

}  // namespace

JobScriptReading readJobScript(std::string_view text, const std::string& fileName) {
    return ScriptReader(fileName).read(text);
}

JobScriptReading readJobScriptFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {std::nullopt, path + ":0: the file cannot be read"};
    std::ostringstream text;
    text << file.rdbuf();
    return readJobScript(text.str(), path);
}
