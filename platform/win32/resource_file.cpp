/*
 * Turns the line-based text of a resource file into a ResourceFile, or into one error message that
 * names the line. The text is cut at newlines, each line is split into tokens, and a LineReader
 * hands the tokens out in order while the parser fills the result. Between lines the parser
 * remembers whether a dialog is open, and that decides which keywords it accepts. Grammar errors
 * are thrown as LineError and caught in one place, where the line count is known, so a partly
 * filled result is not handed out.
 */
#include "platform/win32/resource_file.h"

#include "platform/win32/code_pages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The largest resource file read: far beyond any dialog set, small enough
// that a wrong path (a device, a huge file) cannot exhaust memory.
constexpr std::uintmax_t kMaxResourceFileBytes = 4 * 1024 * 1024;

// A control's class is lower-cased before it is looked up here, so the entries must be lower case
// to match.
constexpr std::array<std::string_view, 7> kDialogClasses = {
    "button", "edit", "static", "listbox", "combobox", "scrollbar", "msctls_updown32"};

struct Token {
    std::string text;
    // Keeps a text apart from a word with the same letters: "group" in quotes is not the word
    // group, and "" is still a token.
    bool quoted = false;
};

// Carries the message alone; readResourceText adds the line number when it catches the error.
class LineError {
public:
    explicit LineError(std::string message) : fMessage(std::move(message)) {}
    const std::string& message() const { return fMessage; }

private:
    std::string fMessage;
};

// Splits a line into words and quoted texts; a text left open is an error.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++at;
            bool closed = false;
            while (at < line.size()) {
                const char d = line[at++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    token.text += d;
                    continue;
                }
                // A backslash that ends the line leaves the loop with the text still open, so it
                // is reported as unterminated.
                if (at == line.size())
                    break;
                const char e = line[at++];
                switch (e) {
                case 'n': token.text += '\n'; break;
                case 't': token.text += '\t'; break;
                case '"':
                case '\\': token.text += e; break;
                default: throw LineError(std::string("unknown escape \\") + e);
                }
            }
            if (!closed)
                throw LineError("unterminated text");
        } else {
            // A quote ends a word as a blank does, so 5"Open" gives the word 5 and the text Open.
            // Backslashes have no special meaning in a word.
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '"')
                token.text += line[at++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Hands out one line's tokens from left to right. The token list does not change after
// construction, so the references that next returns stay valid while the reader lives.
class LineReader {
public:
    explicit LineReader(std::vector<Token> tokens) : fTokens(std::move(tokens)) {}

    std::string word(const char* what) {
        const Token& token = next(what);
        if (token.quoted)
            throw LineError(std::string("expected ") + what + ", found a text");
        return token.text;
    }

    std::u16string text(const char* what) {
        const Token& token = next(what);
        if (!token.quoted)
            throw LineError(std::string("expected ") + what + " in quotes");
        std::u16string wide = widenText(token.text, CP_UTF8);
        // The length is measured after widening, in UTF-16 units, so a character outside the basic
        // plane counts as two.
        if (wide.size() > kMaxResourceText)
            throw LineError(std::string(what) + " is too long");
        return wide;
    }

    std::uint64_t number(const char* what, std::uint64_t maximum) {
        const std::string digits = word(what);
        std::string_view view(digits);
        int base = 10;
        // The digits must follow the prefix: a bare 0x stays decimal, stops at the x and is
        // refused below.
        if (view.size() > 2 && view[0] == '0' && (view[1] == 'x' || view[1] == 'X')) {
            view.remove_prefix(2);
            base = 16;
        }
        std::uint64_t value = 0;
        const auto [end, status] = std::from_chars(view.data(), view.data() + view.size(), value, base);
        // Three kinds of bad input end here: -1, because an unsigned parse takes no sign; 12a,
        // because the parse stops before the end; and a value beyond 64 bits, which sets the
        // status.
        if (status != std::errc() || end != view.data() + view.size())
            throw LineError(std::string("bad number for ") + what + ": " + digits);
        if (value > maximum)
            throw LineError(std::string(what) + " is too large: " + digits);
        return value;
    }

    WORD id() { return static_cast<WORD>(number("id", 0xFFFF)); }
    LONG coordinate(const char* what) {
        // Since the number is unsigned, coordinates and sizes run from 0 to
        // kMaxResourceCoordinate; negative ones are refused.
        return static_cast<LONG>(number(what, static_cast<std::uint64_t>(kMaxResourceCoordinate)));
    }

    bool atEnd() const { return fAt == fTokens.size(); }
    void finish() {
        if (!atEnd())
            throw LineError("unexpected \"" + fTokens[fAt].text + "\" at the end");
    }
    // Moves on only when the word matches, so an optional word that is absent leaves the token for
    // finish to judge.
    bool takeWord(std::string_view word) {
        if (atEnd() || fTokens[fAt].quoted || fTokens[fAt].text != word)
            return false;
        ++fAt;
        return true;
    }

private:
    const Token& next(const char* what) {
        if (atEnd())
            throw LineError(std::string("missing ") + what);
        return fTokens[fAt++];
    }

    std::vector<Token> fTokens;
    size_t fAt = 0;
};

// Folds ASCII letters only, so the result does not depend on the host's locale.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The reads follow the order of the fields on the line; each one consumes a token, so they cannot
// be reordered without changing the grammar.
DialogControl readControl(LineReader& line) {
    DialogControl control;
    control.id = line.id();
    control.className = lowerCase(line.word("class"));
    if (std::find(kDialogClasses.begin(), kDialogClasses.end(), control.className) == kDialogClasses.end())
        throw LineError("unknown control class " + control.className);
    control.style = static_cast<DWORD>(line.number("style", 0xFFFFFFFF));
    control.x = line.coordinate("x");
    control.y = line.coordinate("y");
    control.cx = line.coordinate("width");
    control.cy = line.coordinate("height");
    control.text = line.text("text");
    if (line.takeWord("group"))
        control.style |= kGroupStyle;
    return control;
}

DialogTemplate readDialogHead(LineReader& line) {
    DialogTemplate dialog;
    dialog.x = line.coordinate("x");
    dialog.y = line.coordinate("y");
    dialog.cx = line.coordinate("width");
    dialog.cy = line.coordinate("height");
    dialog.style = static_cast<DWORD>(line.number("style", 0xFFFFFFFF));
    dialog.caption = line.text("caption");
    return dialog;
}

// Collects the items of one file, fed line by line and then closed with finish. The file under
// construction is owned here until finish moves it out, so a parser serves for one text.
class ResourceParser {
public:
    explicit ResourceParser(const std::string& directory) : fDirectory(directory) {}

    void line(std::string_view text) {
        LineReader line(tokenize(text));
        if (line.atEnd() || text.find_first_not_of(" \t\r") == std::string_view::npos)
            return;
        const std::string keyword = line.word("keyword");
        if (keyword.starts_with("#"))
            return;
        // An open dialog takes all keywords until its end line, so a string or a second dialog
        // inside it is an unknown keyword.
        if (fDialog)
            dialogLine(keyword, line);
        else
            topLine(keyword, line);
        // Refuses leftover tokens, as in string 5 "a" "b". The item is already stored by then, but
        // the error discards the whole result.
        line.finish();
    }

    std::unique_ptr<ResourceFile> finish() {
        if (fDialog)
            throw LineError("dialog " + std::to_string(fDialogId) + " has no end");
        return std::move(fFile);
    }

private:
    void topLine(const std::string& keyword, LineReader& line) {
        if (keyword == "string") {
            const WORD id = line.id();
            fFile->strings[id] = line.text("text");
        } else if (keyword == "bitmap" || keyword == "cursor") {
            const WORD id = line.id();
            const std::u16string name = line.text("file name");
            auto& files = keyword == "bitmap" ? fFile->bitmaps : fFile->cursors;
            // A relative name is joined to the resource file's directory: img/a.png under /opt/ui
            // becomes /opt/ui/img/a.png. An absolute name replaces the directory.
            files[id] = (std::filesystem::path(fDirectory) / narrowText(name, CP_UTF8)).string();
        } else if (keyword == "version") {
            fFile->version.present = true;
            fFile->version.language = line.id();
            fFile->version.codePage = static_cast<WORD>(line.number("code page", 0xFFFF));
        } else if (keyword == "version-string") {
            const std::u16string name = widenText(line.word("name"), CP_UTF8);
            // Kept as a list, so the order of the file and repeated names survive.
            fFile->version.strings.emplace_back(name, line.text("value"));
        } else if (keyword == "dialog") {
            fDialogId = line.id();
            // A repeated dialog is an error, whereas a repeated string, bitmap or cursor id
            // replaces the earlier entry.
            if (fFile->dialogs.contains(fDialogId))
                throw LineError("dialog " + std::to_string(fDialogId) + " is defined twice");
            fDialog = readDialogHead(line);
        } else {
            throw LineError("unknown keyword " + keyword);
        }
    }

    void dialogLine(const std::string& keyword, LineReader& line) {
        if (keyword == "font") {
            fDialog->fontPoints = static_cast<WORD>(line.number("point size", 72));
            fDialog->fontFace = line.text("face");
        } else if (keyword == "control") {
            fDialog->controls.push_back(readControl(line));
        } else if (keyword == "end") {
            fFile->dialogs[fDialogId] = std::move(*fDialog);
            // Moving the template out leaves the optional engaged, so without the reset the next
            // line would still be read as part of the dialog.
            fDialog.reset();
        } else {
            throw LineError("unknown keyword " + keyword + " in dialog " + std::to_string(fDialogId));
        }
    }

    std::string fDirectory;
    std::unique_ptr<ResourceFile> fFile = std::make_unique<ResourceFile>();
    std::optional<DialogTemplate> fDialog;
    WORD fDialogId = 0;
};

}  // namespace

ResourceReading readResourceText(std::string_view text, const std::string& directory) {
    ResourceParser parser(directory);
    size_t number = 0;
    size_t at = 0;
    try {
        while (at < text.size()) {
            // Counted before the line is parsed, so an error names the line that caused it, and a
            // dialog without an end is reported at the last line.
            ++number;
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            parser.line(text.substr(at, end - at));
            // Steps over the newline. For a last line without one this lands past the size, which
            // ends the loop: in "a\nb" the starts are 0 and 2, then 4.
            at = end + 1;
        }
        return {parser.finish(), {}};
    } catch (const LineError& error) {
        return {nullptr, "line " + std::to_string(std::max<size_t>(number, 1)) + ": " + error.message()};
    }
}

ResourceReading readResourceFile(const std::string& path) {
    std::error_code error;
    // The size is asked before anything is read, and the error code form makes a missing file an
    // answer rather than an exception.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return {nullptr, path + ": cannot be read"};
    if (size > kMaxResourceFileBytes)
        return {nullptr, path + ": too large for a resource file"};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Tests the input stream, not the string stream: an empty file sets the failure bit on the
    // latter only, and so reads as a resource file without items.
    if (!in)
        return {nullptr, path + ": cannot be read"};
    ResourceReading reading = readResourceText(bytes.str(), std::filesystem::path(path).parent_path().string());
    if (!reading.file)
        reading.error = path + ": " + reading.error;
    return reading;
}
