/*
 * Turns the text of a job script into a JobScript, or into one reason headed by the file name and
 * line number. The reader walks the text line by line: it checks the bytes, cuts off the comment,
 * splits the rest into words and hands them to the method for the line's first word. That method
 * checks its words and stores a setting, an escape, a page or a drawing. Order matters: the
 * document line comes first, job-wide words come before the first page, and drawings go to the
 * latest page. Methods return an empty string for success, and the first non-empty reason ends the
 * reading.
 */
#include "host/job_script.h"

#include "host/script_file.h"
#include "framework/device/media_type_names.h"
#include "framework/settings/setting_ids.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/state_store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>

namespace {

std::string lowered(std::string_view word) {
    std::string text(word);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of a multi-byte UTF-8 character would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Bounds that keep a script's numbers within what the driver and the
// engine's 16-bit device coordinates carry.
constexpr size_t kMaxNameLength = 255;
// Copies are stored as a SHORT and divide kMaxJobPages in readPage, so this bound must fit a SHORT
// and stay below kMaxJobPages for a page to be possible at the highest count.
constexpr LONG kMaxCopies = 999;
constexpr LONG kMaxPageCount = 9999;
// All pages of a job together: a few lines must not make a job that plays
// for days.
constexpr DWORD kMaxJobPages = 10000;
constexpr LONG kMaxCoordinate = 32767;
constexpr LONG kMaxLineWidth = 1000;
constexpr size_t kMaxDashes = 16;
constexpr size_t kMaxRegionRects = 1000;
constexpr size_t kMaxPathSteps = 4096;
constexpr size_t kMaxTextLength = 4096;
constexpr LONG kMaxPoints = 720;

// The position of a name is the number stored in JobFill::hatch, so the order is part of the
// meaning: "bdiagonal" gives 3. The names must be lower case, because indexOf lowers the script's
// word but not these.
constexpr std::array<const char*, 6> kHatchNames = {"horizontal", "vertical", "fdiagonal",
                                                    "bdiagonal",  "cross",    "diagcross"};

/// A word of a closed list: its index, or -1.
template <size_t N>
int indexOf(const std::array<const char*, N>& names, std::string_view word) {
    // Lowering happens here, so callers may pass the word just as the script spells it.
    const std::string wanted = lowered(word);
    for (size_t i = 0; i < N; ++i) {
        if (wanted == names[i])
            return static_cast<int>(i);
    }
    return -1;
}

struct PaperName {
    const char* name;
    SHORT code;
};
// Shared by the paper line, through paperNamed, and by the fit line, so a paper added here becomes
// known to both. Names must be lower case, as both compare them with a lowered word.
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

// Tested a character at a time: a search of the four ends would look for
// each of them at every character, and a script of vector pages holds tens
// of thousands of short words.
bool endsWord(char c) {
    // A quote ends a word too, so abc"def" splits into abc and a quoted def without a blank
    // between them. A newline needs no test because the reader has already cut the text at
    // newlines.
    return c == ' ' || c == '\t' || c == '\r' || c == '"';
}

/// A line's words, with one double-quoted word kept whole (without its
/// quotes); the reason when the line cannot be split. One is kept for the
/// whole script, so its lists grow once rather than on every line.
class LineWords {
public:
    // Fills fWords and fQuoted in step, one entry in each per word. For example, text 10 20 "two
    // words" font gives five words, and fQuoted is true at index 3 alone. On a missing closing
    // quote the lists hold the words before it, so fError must be checked first.
    void split(std::string_view line) {
        fWords.clear();
        fQuoted.clear();
        fError.clear();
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
                // The view leaves out both quotes, so "" yields an empty word that still counts.
                // Recording that it was quoted lets the methods tell a name from a keyword or
                // number spelled the same.
                fWords.push_back(line.substr(at + 1, close - at - 1));
                fQuoted.push_back(true);
                at = close + 1;
            } else {
                size_t end = at;
                // The character at the start is neither a blank nor a quote, so this takes at
                // least one character and the outer loop always advances.
                while (end < line.size() && !endsWord(line[end]))
                    ++end;
                fWords.push_back(line.substr(at, end - at));
                fQuoted.push_back(false);
                at = end;
            }
        }
    }

    // These are views into the script's text, not copies. They hold until the next split and no
    // longer than the text itself, so anything kept in the script has to be copied out of them.
    std::vector<std::string_view> fWords;
    std::vector<bool> fQuoted;
    std::string fError;
};

// Reads one script and is then spent: the flags, the page total and the open path carry over from
// line to line, and a successful read moves the result out. Use a new reader for each script.
class ScriptReader {
public:
    explicit ScriptReader(std::string fileName) : fFileName(std::move(fileName)) {}

    JobScriptReading read(std::string_view text) {
        // Editors on some systems open a UTF-8 file with a byte-order mark.
        if (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        if (text.empty())
            return fault(1, "the script is empty");
        if (text.size() > kMaxScriptBytes)
            return fault(1, "the script is longer than 1 MiB");
        int number = 0;
        size_t at = 0;
        while (at < text.size()) {
            // The last line may lack a newline: find then returns npos, and min turns that into
            // the end of the text.
            const size_t end = std::min(text.find('\n', at), text.size());
            // fLine keeps the number for the settings, escapes and drawings made from this line,
            // so they can be traced back to the script later.
            fLine = ++number;
            if (std::string reason = readLine(text.substr(at, end - at)); !reason.empty())
                return fault(number, reason);
            // Steps over the newline. After a last line without one, this goes one past the size,
            // which ends the loop before another substr.
            at = end + 1;
        }
        // Reached without a document line when the script holds nothing but blank lines and
        // comments, as readLine refuses other words before it. No page is demanded here: a
        // document line alone passes.
        if (!fHasDocument)
            return fault(number, "the script has no document line");
        // A path joins its page at its draw line, so one still open at the end would vanish
        // without a word if it were not refused.
        if (fPath)
            return fault(number, "the path is not drawn");
        return {std::move(fScript), {}};
    }

private:
    JobScriptReading fault(int line, const std::string& reason) const {
        return {std::nullopt, fFileName + ":" + std::to_string(line) + ": " + reason};
    }

    std::string readLine(std::string_view line) {
        // The byte checks come before the comment is cut off, so a comment must be valid UTF-8
        // without NUL bytes as well.
        if (line.find('\0') != std::string_view::npos)
            return "the line holds a NUL byte";
        if (!isValidUtf8(line))
            return "the line is not valid UTF-8";
        line = withoutComment(line);
        fLineWords.split(line);
        const LineWords& words = fLineWords;
        if (!words.fError.empty())
            return words.fError;
        // Blank and comment-only lines leave here, ahead of the checks on state, so they are
        // allowed before the document line, inside a path and after abort.
        if (words.fWords.empty())
            return {};
        fWords = &words;
        // Commands are compared as written and must be in lower case, whereas most option words
        // are lowered before they are compared.
        const std::string_view command = words.fWords[0];
        if (words.fQuoted[0])
            return "a line begins with a word, not a quoted name";
        if (fScript.abort)
            return "nothing may follow abort";
        // While a path is open, only its own words pass. Besides keeping other drawings out, this
        // stops a page line from changing which page the finished path would be added to.
        if (fPath && !isPathWord(command))
            return "the path must be drawn before " + std::string(command);
        if (command == "document")
            return readDocument();
        if (!fHasDocument)
            return "the script must begin with a document line";
        // The words of a page's drawings first: a page holds thousands.
        if (command == "line")
            return readLine();
        if (isPathWord(command))
            return readPathWord(command);
        if (command == "path")
            return readPathStart();
        if (command == "paper" || command == "orientation" || command == "copies")
            return readSetting(command);
        if (command == "render")
            return readRender();
        if (command == "setting")
            return readDriverSetting();
        if (command == "nup")
            return readNup();
        if (command == "scale")
            return readScale();
        if (command == "fit")
            return readFit();
        if (command == "reverse")
            return readReverse();
        if (command == "media")
            return readMedia();
        if (command == "booklet")
            return readBooklet();
        if (command == "duplex")
            return readDuplex();
        if (command == "page")
            return readPage();
        if (command == "rect" || command == "ellipse")
            return readFilledBox(command == "rect" ? JobDrawing::Kind::kRect : JobDrawing::Kind::kEllipse);
        if (command == "clip")
            return readClip();
        if (command == "paint")
            return readPaint();
        if (command == "image")
            return readImage();
        if (command == "text")
            return readText();
        if (isEscapeWord(command))
            return readEscapeLine();
        if (command == "atend")
            return readEndingEscape();
        // wordCount is true when the count differs from the one given, so the first branch is the
        // refusal. The comma expression sets the flag and yields the empty string that means
        // success; from then on the check above refuses any further command.
        if (command == "abort")
            return wordCount(1) ? "abort takes no value" : (fScript.abort = true, std::string{});
        return "unknown word \"" + std::string(command) + "\"";
    }

    /// The line up to its first '#' outside double quotes.
    static std::string_view withoutComment(std::string_view line) {
        // Quotes are tracked so that a '#' within a name or text stays. If a quote is never
        // closed, a later '#' is kept as well, and split then reports the missing quote.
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
            if (lead < 0x80) {
                ++at;
                continue;
            }
            // The lead byte's high bits give the length of the sequence, and 0 marks a byte that
            // cannot begin one, such as a stray continuation byte. The next test also refuses a
            // sequence cut off by the end of the line.
            const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
            if (length == 0 || length > line.size() - at)
                return false;
            // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
            // 0x07 for four. For E2 82 AC the code starts as 2, becomes 0x82 and ends as 0x20AC.
            char32_t code = length == 1 ? lead : lead & (0x7F >> length);
            for (size_t i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(line[at + i]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = code << 6 | (next & 0x3F);
            }
            // Indexed by length, this is the smallest code point that needs so many bytes. C0 80
            // decodes to 0, below the 0x80 for two bytes, and is refused as overlong.
            constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            at += length;
        }
        return true;
    }

    // True when the line does not have exactly this many words, the command included: wordCount(2)
    // asks whether a line with one value is malformed. Reading it the other way round would invert
    // the checks that use it.
    bool wordCount(size_t values) const { return fWords->fWords.size() != values; }

    std::string readDocument() {
        if (fHasDocument)
            return "the script has a second document line";
        if (wordCount(2) || !fWords->fQuoted[1])
            return "document needs one name in double quotes";
        // The limit below is measured on the widened name, so it counts UTF-16 units rather than
        // the script's bytes: a two-byte é counts once, and a character outside the basic plane
        // counts twice.
        const std::u16string name = widenText(std::string(fWords->fWords[1]), CP_UTF8);
        if (name.size() > kMaxNameLength)
            return "the document name is longer than 255 characters";
        fScript.documentName = name;
        fHasDocument = true;
        return {};
    }

    std::string readSetting(std::string_view command) {
        // Copies in particular must not change once a page exists, because readPage derives its
        // page limit from them on each call.
        if (!fScript.pages.empty())
            return std::string(command) + " must come before the first page";
        if (wordCount(2))
            return std::string(command) + " needs one value";
        const std::string value = lowered(fWords->fWords[1]);
        // A reference to the field the command sets, so the test for a repeat and the assignment
        // below are written once for all three commands.
        std::optional<SHORT>& target = command == "paper"         ? fScript.paper
                                       : command == "orientation" ? fScript.orientation
                                                                  : fScript.copies;
        if (target)
            return std::string(command) + " is given twice";
        if (command == "paper") {
            target = paperNamed(value);
            if (!target)
                return "unknown paper \"" + std::string(fWords->fWords[1]) + "\"";
        } else if (command == "orientation") {
            target = orientationNamed(value);
            if (!target)
                return "orientation is portrait or landscape";
        } else {
            LONG copies = 0;
            if (std::string reason = number(1, 1, kMaxCopies, "copies", copies); !reason.empty())
                return reason;
            target = static_cast<SHORT>(copies);
        }
        return {};
    }

    std::string readRender() {
        if (!fScript.pages.empty())
            return "render must come before the first page";
        if (wordCount(2))
            return "render needs one value";
        if (fScript.render)
            return "render is given twice";
        // renderNamed does not lower its argument, so the word is lowered here. An unknown word
        // leaves the field empty, and the next line turns that into the reason.
        fScript.render = renderNamed(lowered(fWords->fWords[1]));
        return fScript.render ? std::string{} : "render is vector, graphics, all or whole";
    }

    // Appends a numeric setting, leaving the text member empty. Settings stay in script order and
    // nothing is merged, so an id given twice appears twice.
    void addSetting(DWORD id, SHORT value) { fScript.settings.push_back(JobSetting{id, value, std::nullopt, fLine}); }

    /// A word that may be given once, before the first page.
    std::string onceBeforePages(std::string_view command, bool& given) const {
        if (!fScript.pages.empty())
            return std::string(command) + " must come before the first page";
        if (given)
            return std::string(command) + " is given twice";
        // Set before the rest of the line is checked. That does no harm, since a fault further on
        // in the line ends the whole reading.
        given = true;
        return {};
    }

    std::string readDriverSetting() {
        if (!fScript.pages.empty())
            return "setting must come before the first page";
        if (wordCount(3))
            return "setting needs an id and a value";
        const std::string_view idWord = fWords->fWords[1];
        std::uint32_t id = 0;
        // Parsing into an unsigned type makes from_chars refuse a minus sign, and comparing the
        // end pointer refuses trailing characters, so neither -1 nor 12x is taken as an id.
        const auto [idEnd, idError] = std::from_chars(idWord.data(), idWord.data() + idWord.size(), id);
        if (fWords->fQuoted[1] || idError != std::errc() || idEnd != idWord.data() + idWord.size())
            return "setting: \"" + std::string(idWord) + "\" is not an id (a whole number from 0 to 4294967295)";
        // The quotes decide the kind of setting: 5 is stored as a number and "5" as text.
        if (fWords->fQuoted[2]) {
            fScript.settings.push_back(JobSetting{id, std::nullopt, std::string(fWords->fWords[2]), fLine});
            return {};
        }
        LONG value = 0;
        if (std::string reason = number(2, -32768, 65535, "the setting's value", value); !reason.empty())
            return reason;
        // The range covers both the signed and the unsigned reading of 16 bits. Going through WORD
        // keeps the bit pattern: 65535 becomes -1 and 40000 becomes -25536, while -1 stays -1.
        addSetting(id, static_cast<SHORT>(static_cast<WORD>(value)));
        return {};
    }

    std::string readNup() {
        if (std::string reason = onceBeforePages("nup", fNupGiven); !reason.empty())
            return reason;
        const size_t count = fWords->fWords.size();
        if (count < 2)
            return "nup needs the pages per sheet";
        LONG pages = 0;
        if (std::string reason = number(1, 1, 32767, "the pages per sheet", pages); !reason.empty())
            return reason;
        LONG order = 0;
        bool borders = false;
        for (size_t at = 2; at < count; ++at) {
            const std::string word = lowered(fWords->fWords[at]);
            // order counts as an option only when a word follows it, so number below cannot index
            // past the end. With nup 4 order 2 borders, at moves from 2 to 3 for the value, and
            // the loop then goes on to borders at 4.
            if (word == "order" && at + 1 < count && !fWords->fQuoted[at]) {
                if (std::string reason = number(++at, 0, 3, "the page order", order); !reason.empty())
                    return reason;
            } else if (word == "borders" && !borders && !fWords->fQuoted[at]) {
                borders = true;
            } else {
                return "nup takes the pages per sheet, then optionally order 0 to 3 and borders";
            }
        }
        // Added after the whole line has been read. All three are written even when the options
        // are left out, with order 0 and borders 0.
        addSetting(setting::pagesPerSheet, static_cast<SHORT>(pages));
        addSetting(setting::nupPageOrder, static_cast<SHORT>(order));
        addSetting(setting::nupBorders, borders ? 1 : 0);
        return {};
    }

    std::string readScale() {
        if (std::string reason = onceBeforePages("scale", fScaleGiven); !reason.empty())
            return reason;
        if (wordCount(2))
            return "scale needs one percentage";
        LONG percentage = 0;
        if (std::string reason = number(1, 1, 1000, "the percentage", percentage); !reason.empty())
            return reason;
        addSetting(setting::scalingPercent, static_cast<SHORT>(percentage));
        return {};
    }

    std::string readFit() {
        if (std::string reason = onceBeforePages("fit", fFitGiven); !reason.empty())
            return reason;
        const size_t count = fWords->fWords.size();
        if (count < 2 || count > 3 || (count == 3 && (fWords->fQuoted[2] || lowered(fWords->fWords[2]) != "noscale")))
            return "fit needs a paper and optionally noscale";
        const std::string value = lowered(fWords->fWords[1]);
        const auto* paper = std::find_if(kPapers.begin(), kPapers.end(),
                                         [&](const PaperName& entry) { return value == entry.name; });
        // A quoted paper is refused here even when its name is known, unlike on the paper line.
        if (paper == kPapers.end() || fWords->fQuoted[1])
            return "unknown paper \"" + std::string(fWords->fWords[1]) + "\"";
        addSetting(setting::fitToPaper, 1);
        addSetting(setting::fitPaperSize, paper->code);
        // noscale keeps the fit and the chosen paper but turns scaling off. The count is enough to
        // tell, because a third word other than noscale was refused above.
        addSetting(setting::scaleToFit, count == 3 ? 0 : 1);
        return {};
    }

    std::string readReverse() {
        if (std::string reason = onceBeforePages("reverse", fReverseGiven); !reason.empty())
            return reason;
        if (wordCount(1))
            return "reverse takes no value";
        addSetting(setting::pageOrder, 1);
        return {};
    }

    std::string readMedia() {
        if (std::string reason = onceBeforePages("media", fMediaGiven); !reason.empty())
            return reason;
        if (wordCount(2))
            return "media needs the media type's code";
        LONG code = 0;
        if (std::string reason = number(1, 0, 32767, "the media type's code", code); !reason.empty())
            return reason;
        addSetting(setting::mediaTypeCode, static_cast<SHORT>(code));
        // A built-in type's name goes to every page, as the Paper page
        // writes it: the printer is told the type by name.
        if (const char* name = mediatype::nameOf(static_cast<SHORT>(code))) {
            // A code for which nameOf gives null is stored as the number alone. Otherwise the same
            // name is stored twice, under the id for the media type and the id for the other
            // pages.
            for (const DWORD id : {setting::mediaType, setting::otherPagesMediaType})
                fScript.settings.push_back(JobSetting{id, std::nullopt, std::string(name), fLine});
        }
        return {};
    }

    std::string readEscapeLine() {
        JobEscape escape;
        escape.line = fLine;
        if (std::string reason = readEscape(fWords->fWords, fWords->fQuoted, fForcedColour, escape); !reason.empty())
            return reason;
        // An escape before the first page belongs to the job, and a later one to the page it
        // follows.
        if (fScript.pages.empty()) {
            fScript.escapes.push_back(std::move(escape));
        } else {
            JobPage& page = fScript.pages.back();
            // The number of drawings read so far fixes the escape's place among them: after three
            // drawings it is 3, so it goes before the drawing with index 3, or after the last if
            // no more follow.
            escape.beforeDrawing = page.drawings.size();
            page.escapes.push_back(std::move(escape));
        }
        return {};
    }

    /// An escape sent after the last page's end, where the user-interface
    /// library sends the end of a manual-duplex first pass.
    std::string readEndingEscape() {
        const std::vector<std::string_view>& words = fWords->fWords;
        if (words.size() < 2 || !isEscapeWord(words[1]))
            return "atend needs an escape";
        JobEscape escape;
        escape.line = fLine;
        // Drops the leading atend from both lists together, so readEscape sees the escape's word
        // at index 0, as it does for an ordinary escape line, and the quoted flags still match
        // their words.
        const std::vector<std::string_view> escapeWords(words.begin() + 1, words.end());
        const std::vector<bool> quoted(fWords->fQuoted.begin() + 1, fWords->fQuoted.end());
        if (std::string reason = readEscape(escapeWords, quoted, fForcedColour, escape); !reason.empty())
            return reason;
        fScript.endingEscapes.push_back(std::move(escape));
        return {};
    }

    std::string readBooklet() {
        if (std::string reason = onceBeforePages("booklet", fBookletGiven); !reason.empty())
            return reason;
        bool right = false;
        bool inner = false;
        for (size_t index = 1; index < fWords->fWords.size(); ++index) {
            const std::string word = lowered(fWords->fWords[index]);
            // Any word but right selects the inner flag for now. The test below refuses other
            // words before the flag is set, and an already set flag makes a repeat an error.
            bool& flag = word == "right" ? right : inner;
            if ((word != "right" && word != "inner") || fWords->fQuoted[index] || flag)
                return "booklet takes optionally right, then optionally inner";
            flag = true;
        }
        addSetting(setting::booklet, right ? 2 : 1);
        if (inner)
            addSetting(setting::bookletStacking, 1);
        return {};
    }

    std::string readDuplex() {
        if (std::string reason = onceBeforePages("duplex", fDuplexGiven); !reason.empty())
            return reason;
        const size_t count = fWords->fWords.size();
        // A missing edge becomes an empty string, which the test below refuses together with
        // unknown words.
        const std::string edge = count >= 2 ? lowered(fWords->fWords[1]) : std::string();
        const bool manual = count == 3 && lowered(fWords->fWords[2]) == "manual";
        if ((edge != "long" && edge != "short") || count > 3 || (count == 3 && !manual))
            return "duplex is long or short, then optionally manual";
        fScript.duplex = edge == "long" ? kDuplexLongEdge : kDuplexShortEdge;
        if (manual)
            addSetting(setting::manualDuplexAllowed, kManualDuplexByBin);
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
        // Every copy is a page printed, whoever makes it: the driver may.
        const DWORD pagesAllowed = kMaxJobPages / static_cast<DWORD>(fScript.copies.value_or(1));
        // The limit is divided by the copies: with copies 3 each copy may have 10000 / 3 = 3333
        // pages. The subtraction cannot wrap, because copies are fixed once a page exists and
        // fPageTotal never passes the limit. Comparing with what remains also avoids adding first.
        if (static_cast<DWORD>(count) > pagesAllowed - fPageTotal)
            return "the job has more than " + std::to_string(kMaxJobPages) + " pages";
        fPageTotal += static_cast<DWORD>(count);
        fScript.pages.push_back(JobPage{static_cast<DWORD>(count), {}, {}});
        return {};
    }

    // Has to succeed before addDrawing is called, which takes the last page without checking that
    // there is one.
    std::string needsPage(std::string_view name) const {
        return fScript.pages.empty() ? std::string(name) + " must follow a page" : std::string{};
    }

    void addDrawing(JobDrawing drawing) {
        // A path gets the line of its draw word here, not the line on which it was begun.
        drawing.line = fLine;
        fScript.pages.back().drawings.push_back(std::move(drawing));
    }

    /// Words `first` to `first + 3` as the corners of a rectangle.
    std::string readBox(size_t first, JobRect& box) const {
        // Corners are stored as given; no order between x0 and x1 or y0 and y1 is demanded. The
        // caller makes sure that four words follow first.
        LONG* corners[] = {&box.x0, &box.y0, &box.x1, &box.y1};
        for (size_t i = 0; i < 4; ++i) {
            if (std::string reason = number(first + i, 0, kMaxCoordinate, "a coordinate", *corners[i]);
                !reason.empty())
                return reason;
        }
        return {};
    }

    /// A fill from word `first` on; `used` is the number of its words.
    std::string readFill(size_t first, JobFill& fill, size_t& used) const {
        // first may equal the word count, as in a bare paint line, which leaves 0 and leads to the
        // general reason at the end. It must not exceed the count, or this unsigned subtraction
        // would wrap.
        const size_t left = fWords->fWords.size() - first;
        const std::string kind = left > 0 ? lowered(fWords->fWords[first]) : std::string{};
        if (kind == "grey" && left >= 2) {
            fill.kind = JobFill::Kind::kGrey;
            used = 2;
            return number(first + 1, 0, 100, "grey", fill.grey);
        }
        if (kind == "hatch" && left >= 2) {
            const int style = indexOf(kHatchNames, fWords->fWords[first + 1]);
            if (style < 0)
                return "unknown hatch \"" + std::string(fWords->fWords[first + 1]) + "\"";
            fill.kind = JobFill::Kind::kHatch;
            fill.hatch = static_cast<ULONG>(style);
            used = 2;
            return {};
        }
        // Nine words are the keyword and its eight rows. With fewer, the line falls through to the
        // reason that describes every kind of fill.
        if (kind == "pattern" && left >= 9) {
            fill.kind = JobFill::Kind::kPattern;
            for (size_t row = 0; row < 8; ++row) {
                const std::string_view word = fWords->fWords[first + 1 + row];
                unsigned value = 0;
                const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
                // Both digits are needed: 0F gives 15, while F is refused. The test of the end
                // pointer catches a pair such as 0G, where parsing stops after the first digit.
                if (word.size() != 2 || error != std::errc() || end != word.data() + word.size())
                    return "a pattern row is two hex digits, not \"" + std::string(word) + "\"";
                fill.rows[row] = static_cast<BYTE>(value);
            }
            used = 9;
            return {};
        }
        return "a fill is grey g, hatch and a style, or pattern and eight hex rows";
    }

    /// A fill that ends the line.
    std::string readFinalFill(std::string_view name, size_t first, JobDrawing& drawing) const {
        JobFill fill;
        size_t used = 0;
        if (std::string reason = readFill(first, fill, used); !reason.empty())
            return reason;
        // In rect 0 0 100 100 grey 50 the fill starts at 5 and uses 2 words, which matches the 7
        // on the line. A larger count means words are left over after the fill.
        if (first + used != fWords->fWords.size())
            return std::string(name) + " ends with its fill";
        drawing.fill = fill;
        return {};
    }

    std::string readFilledBox(JobDrawing::Kind kind) {
        const char* name = kind == JobDrawing::Kind::kRect ? "rect" : "ellipse";
        if (std::string reason = needsPage(name); !reason.empty())
            return reason;
        if (fWords->fWords.size() < 6)
            return std::string(name) + " needs x0 y0 x1 y1 and a fill";
        JobDrawing drawing;
        drawing.kind = kind;
        if (std::string reason = readBox(1, drawing.box); !reason.empty())
            return reason;
        if (std::string reason = readFinalFill(name, 5, drawing); !reason.empty())
            return reason;
        addDrawing(std::move(drawing));
        return {};
    }

    std::string readLine() {
        if (std::string reason = needsPage("line"); !reason.empty())
            return reason;
        const size_t count = fWords->fWords.size();
        // Seven words make a plain line and nine or more a dashed one. Eight is refused because
        // dash would then have no length. The first part of the test guards the index into word 5.
        if (count < 7 || fWords->fWords[5] != "width" || (count > 7 && fWords->fWords[7] != "dash") || count == 8)
            return "line needs x0 y0 x1 y1 width value, then optionally dash and lengths";
        JobDrawing drawing;
        drawing.kind = JobDrawing::Kind::kLine;
        if (std::string reason = readBox(1, drawing.box); !reason.empty())
            return reason;
        if (std::string reason = number(6, 1, kMaxLineWidth, "width", drawing.width); !reason.empty())
            return reason;
        // The lengths start at word 8, so 24 words is the longest line allowed. Checking the count
        // first avoids collecting dashes that will be refused.
        if (count > 8 + kMaxDashes)
            return "a line has at most 16 dashes";
        for (size_t i = 8; i < count; ++i) {
            LONG dash = 0;
            if (std::string reason = number(i, 1, kMaxLineWidth, "a dash", dash); !reason.empty())
                return reason;
            drawing.dashes.push_back(dash);
        }
        addDrawing(std::move(drawing));
        return {};
    }

    static bool isPathWord(std::string_view word) {
        return word == "moveto" || word == "lineto" || word == "curveto" || word == "close" || word == "draw";
    }

    std::string readPathStart() {
        if (std::string reason = needsPage("path"); !reason.empty())
            return reason;
        if (wordCount(1))
            return "path takes no value";
        // A set fPath is what makes readLine admit path words and refuse others. The drawing is
        // kept here, outside the page, until readDraw hands it over.
        fPath = JobDrawing{};
        fPath->kind = JobDrawing::Kind::kPath;
        return {};
    }

    std::string readPathWord(std::string_view word) {
        if (!fPath)
            return std::string(word) + " must follow path";
        // draw is handled before the limit on steps, so a path with exactly 4096 steps can still
        // be drawn.
        if (word == "draw")
            return readDraw();
        if (fPath->steps.size() >= kMaxPathSteps)
            return "a path has at most 4096 steps";
        const bool started = !fPath->steps.empty();
        JobPathStep step;
        size_t values = 0;
        if (word == "moveto") {
            step.kind = JobPathStep::Kind::kMoveTo;
            values = 2;
        } else if (word == "lineto") {
            step.kind = JobPathStep::Kind::kLineTo;
            values = 2;
        } else if (word == "curveto") {
            step.kind = JobPathStep::Kind::kCurveTo;
            values = 6;
        } else {
            step.kind = JobPathStep::Kind::kClose;
        }
        // A path needs a current point before it can be extended or closed, so its first step has
        // to be a moveto. Later ones may start further figures in the same path.
        if (!started && step.kind != JobPathStep::Kind::kMoveTo)
            return std::string(word) + " needs a moveto before it";
        // values leaves out the command itself, so a curveto line has 6 + 1 = 7 words, and close,
        // with no values, has one.
        if (wordCount(values + 1))
            return values == 0 ? "close takes no value"
                               : std::string(word) + " needs " + (values == 2 ? "x y" : "x1 y1 x2 y2 x3 y3");
        step.coordinates.reserve(values);
        for (size_t i = 1; i <= values; ++i) {
            LONG value = 0;
            if (std::string reason = number(i, 0, kMaxCoordinate, "a coordinate", value); !reason.empty())
                return reason;
            step.coordinates.push_back(value);
        }
        fPath->steps.push_back(std::move(step));
        return {};
    }

    /// draw [fill FILL] [stroke w] [rule r] [join j] [cap c], each once.
    std::string readDraw() {
        // The path is taken out and closed before the options are read, so from here on the reader
        // no longer holds an open path.
        JobDrawing drawing = std::move(*fPath);
        fPath.reset();
        if (drawing.steps.empty())
            return "draw needs a path with a moveto";
        // Holds the options met so far, each between blanks, so that a search for one option does
        // not match part of another.
        std::string seen;
        for (size_t at = 1; at < fWords->fWords.size();) {
            const std::string option = lowered(fWords->fWords[at]);
            if (seen.find(" " + option + " ") != std::string::npos)
                return "draw takes " + option + " once";
            seen += " " + option + " ";
            size_t used = 2;
            std::string reason;
            if (option == "fill") {
                JobFill fill;
                reason = readFill(at + 1, fill, used);
                drawing.fill = fill;
                // readFill counts from the kind of fill, so the word fill itself is added: fill
                // grey 50 moves on by 3. The other options take 2, the word and its value. A
                // failed fill returns below before the count is used.
                ++used;
            } else if (at + 1 >= fWords->fWords.size()) {
                reason = option + " needs a value";
            } else if (option == "stroke") {
                reason = number(at + 1, 1, kMaxLineWidth, "stroke", drawing.width);
            } else {
                reason = readDrawChoice(option, fWords->fWords[at + 1], drawing);
            }
            if (!reason.empty())
                return reason;
            at += used;
        }
        // stroke accepts widths from 1 up, so a width of 0 can stand for no stroke. A path with
        // neither a stroke nor a fill would leave no mark.
        if (!drawing.fill && drawing.width == 0)
            return "draw needs a fill, a stroke or both";
        addDrawing(std::move(drawing));
        return {};
    }

    static std::string readDrawChoice(const std::string& option, std::string_view value, JobDrawing& drawing) {
        const std::string word = lowered(value);
        if (option == "rule") {
            if (word != "evenodd" && word != "winding")
                return "rule is evenodd or winding";
            drawing.rule = word == "evenodd" ? JobDrawing::Rule::kEvenOdd : JobDrawing::Rule::kWinding;
        } else if (option == "join") {
            // The position in the list is cast straight to the enum, so the order here must stay
            // that of JobDrawing::Join. The same holds for cap and JobDrawing::Cap below.
            const int join = indexOf(std::array<const char*, 3>{"round", "bevel", "miter"}, word);
            if (join < 0)
                return "join is round, bevel or miter";
            drawing.join = static_cast<JobDrawing::Join>(join);
        } else if (option == "cap") {
            const int cap = indexOf(std::array<const char*, 3>{"round", "square", "butt"}, word);
            if (cap < 0)
                return "cap is round, square or butt";
            drawing.cap = static_cast<JobDrawing::Cap>(cap);
        } else {
            return "unknown draw option \"" + option + "\"";
        }
        return {};
    }

    std::string readClip() {
        if (std::string reason = needsPage("clip"); !reason.empty())
            return reason;
        const size_t count = fWords->fWords.size();
        const std::string kind = count > 1 ? lowered(fWords->fWords[1]) : std::string{};
        JobDrawing drawing;
        drawing.kind = JobDrawing::Kind::kClip;
        if (kind == "none" && count == 2) {
            drawing.clip = JobDrawing::Clip::kNone;
        } else if ((kind == "rect" && count == 6) || (kind == "region" && count > 2 && (count - 2) % 4 == 0)) {
            // After clip and its kind come groups of four coordinates: ten words give (10 - 2) / 4
            // = 2 rectangles. The limit is checked before any of them is read.
            if ((count - 2) / 4 > kMaxRegionRects)
                return "a region has at most 1000 rectangles";
            drawing.clip = kind == "rect" ? JobDrawing::Clip::kRect : JobDrawing::Clip::kRegion;
            // A rect clip takes the same way as a region and ends as one entry in region, so a
            // reader of the drawing finds the rectangles in the same place for both kinds.
            for (size_t first = 2; first < count; first += 4) {
                JobRect rect;
                if (std::string reason = readBox(first, rect); !reason.empty())
                    return reason;
                drawing.region.push_back(rect);
            }
        } else {
            return "clip is none, rect x0 y0 x1 y1, or region and its rectangles";
        }
        addDrawing(std::move(drawing));
        return {};
    }

    std::string readPaint() {
        if (std::string reason = needsPage("paint"); !reason.empty())
            return reason;
        JobDrawing drawing;
        drawing.kind = JobDrawing::Kind::kPaint;
        if (std::string reason = readFinalFill("paint", 1, drawing); !reason.empty())
            return reason;
        addDrawing(std::move(drawing));
        return {};
    }

    std::string readImage() {
        if (std::string reason = needsPage("image"); !reason.empty())
            return reason;
        if (wordCount(6))
            return "image needs x0 y0 x1 y1 and a file name";
        JobDrawing drawing;
        drawing.kind = JobDrawing::Kind::kImage;
        if (std::string reason = readBox(1, drawing.box); !reason.empty())
            return reason;
        const std::filesystem::path name(std::string(fWords->fWords[5]));
        // A relative name is taken from the script's own folder rather than the current directory,
        // so a script and its images can be moved together.
        const std::filesystem::path path =
            name.is_absolute() ? name : std::filesystem::path(fFileName).parent_path() / name;
        // A reference to the map's slot, created empty on first use, so the opened image is cached
        // by the assignment below. The key is the path as spelled: two spellings of one file are
        // opened twice.
        std::shared_ptr<const JobImage>& image = fImages[path.string()];
        if (!image) {
            std::string error;
            if (!(image = JobImage::open(path, error)))
                return name.string() + ": " + error;
        }
        drawing.image = image;
        addDrawing(std::move(drawing));
        return {};
    }

    std::string readText() {
        if (std::string reason = needsPage("text"); !reason.empty())
            return reason;
        const std::vector<std::string_view>& words = fWords->fWords;
        // The fixed words are x, y, the quoted string, font, the family, size and the points at
        // indexes 1 to 7. Eight words are therefore the least, and checking that first makes the
        // later indexes valid.
        if (words.size() < 8 || !fWords->fQuoted[3] || lowered(words[4]) != "font" || lowered(words[6]) != "size")
            return "text needs x y \"string\" font \"family\" size points";
        JobDrawing drawing;
        drawing.kind = JobDrawing::Kind::kText;
        auto text = std::make_shared<JobText>();
        if (std::string reason = number(1, 0, kMaxCoordinate, "x", drawing.box.x0); !reason.empty())
            return reason;
        if (std::string reason = number(2, 0, kMaxCoordinate, "y", drawing.box.y0); !reason.empty())
            return reason;
        text->text = widenText(std::string(words[3]), CP_UTF8);
        if (text->text.empty())
            return "the text is empty";
        // Counts UTF-16 units after widening, not the bytes of the script.
        if (text->text.size() > kMaxTextLength)
            return "the text is longer than " + std::to_string(kMaxTextLength) + " characters";
        if (std::string reason = number(7, 1, kMaxPoints, "the size", text->points); !reason.empty())
            return reason;
        bool bold = false;
        for (size_t at = 8; at < words.size(); ++at) {
            // A quoted word becomes an empty option, which matches none of the names below and so
            // ends in the refusal. A repeated bold or italic ends there too, because its flag is
            // already set.
            const std::string option = fWords->fQuoted[at] ? std::string() : lowered(words[at]);
            if (option == "bold" && !bold) {
                bold = true;
            } else if (option == "italic" && !text->italic) {
                text->italic = true;
            } else if (option == "angle" && at + 1 < words.size()) {
                // The pre-increment steps onto the degrees, and the loop then steps past them. The
                // condition above made sure that such a word exists.
                if (std::string reason = number(++at, 0, 359, "the angle", text->angle); !reason.empty())
                    return reason;
            } else {
                return "text: \"" + std::string(words[at]) + "\" is not bold, italic or angle and its degrees";
            }
        }
        const std::string family(words[5]);
        // Looked up after the options because bold takes part in choosing the file. Italic does
        // not: it is kept as a flag in the text.
        const std::string file = fontFileName(family, bold);
        if (file.empty())
            return "unknown font family \"" + family + "\"";
        text->fontPath = fontDirectory() + "/" + file;
        text->fontFile = fontFile(text->fontPath);
        if (!text->fontFile)
            return text->fontPath + ": the font file cannot be read";
        drawing.text = std::move(text);
        addDrawing(std::move(drawing));
        return {};
    }

    /// A font file's bytes, read once per script.
    std::shared_ptr<const std::vector<BYTE>> fontFile(const std::string& path) {
        if (auto found = fFontFiles.find(path); found != fFontFiles.end())
            return found->second;
        std::optional<std::vector<BYTE>> read = pdstore::readFile(path);
        // An empty file counts as unreadable, so a pointer returned from here always refers to at
        // least one byte. Failures are not stored in the map.
        if (!read || read->empty())
            return nullptr;
        auto bytes = std::make_shared<const std::vector<BYTE>>(std::move(*read));
        // The map and the text drawings share the same bytes through the pointer, so a font used
        // by many lines is held once and outlives this reader.
        fFontFiles.emplace(path, bytes);
        return bytes;
    }

    /// Reads word `index` as a whole number from `low` to `high`.
    /// `what` names the number in the reason, made only for a number refused.
    std::string number(size_t index, LONG low, LONG high, std::string_view what, LONG& value) const {
        const std::string_view word = fWords->fWords[index];
        long long parsed = 0;
        // from_chars takes no leading blanks and no plus sign, so +5 is refused as not being a
        // number. The index must be valid, which callers ensure by checking the word count.
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
        // A number too large for long long is let through here on purpose: from_chars still
        // consumes all its digits, and the next test gives the more useful reason about the range.
        // 12x stops at the x and is refused here.
        if (fWords->fQuoted[index] || error == std::errc::invalid_argument || end != word.data() + word.size())
            return std::string(what) + ": \"" + std::string(word) + "\" is not a whole number";
        if (error == std::errc::result_out_of_range || parsed < low || parsed > high)
            return std::string(what) + " must be from " + std::to_string(low) + " to " + std::to_string(high);
        // Written on success alone, so a refused word leaves the caller's default in place. The
        // cast loses nothing, because both bounds are LONG values.
        value = static_cast<LONG>(parsed);
        return {};
    }

    // Manual duplex as the installable options' check box writes it: the
    // passes follow the output bin's stacking.
    static constexpr SHORT kManualDuplexByBin = 3;
    // The platform's two-sided values: turned on the long or the short edge.
    static constexpr SHORT kDuplexLongEdge = 2;
    static constexpr SHORT kDuplexShortEdge = 3;

    // Used both to head the reasons and to find the folder for relative image names.
    std::string fFileName;
    JobScript fScript;
    bool fNupGiven = false;
    bool fScaleGiven = false;
    bool fFitGiven = false;
    bool fReverseGiven = false;
    bool fMediaGiven = false;
    bool fBookletGiven = false;
    bool fDuplexGiven = false;
    bool fHasDocument = false;
    // The colour `unforce` repeats, as the user interface's record does.
    DWORD fForcedColour = 0;
    // Pages asked for so far in one copy, with the counts of the page lines added up. It can
    // exceed the number of JobPage entries, since page 50 adds one entry but 50 pages.
    DWORD fPageTotal = 0;
    LineWords fLineWords;
    // Points to fLineWords once a line has been split, and is null before that. The methods for
    // single commands rely on readLine having set it.
    const LineWords* fWords = nullptr;
    int fLine = 0;
    /// The path being written, until its draw line.
    std::optional<JobDrawing> fPath;
    // Keyed by the full font path, and filled by fontFile after a successful read.
    std::map<std::string, std::shared_ptr<const std::vector<BYTE>>> fFontFiles;
    /// Each image file once, however many drawings place it.
    std::map<std::string, std::shared_ptr<const JobImage>> fImages;
};

}  // namespace

// Lowers the name itself, so A4 and a4 both give 9; an unknown name gives an empty result rather
// than a default paper.
std::optional<SHORT> paperNamed(std::string_view name) {
    const std::string wanted = lowered(name);
    for (const PaperName& paper : kPapers) {
        if (wanted == paper.name)
            return paper.code;
    }
    return std::nullopt;
}

// Ignores case, like paperNamed, and gives 1 for portrait and 2 for landscape.
std::optional<SHORT> orientationNamed(std::string_view name) {
    const std::string wanted = lowered(name);
    if (wanted == "portrait" || wanted == "landscape")
        return static_cast<SHORT>(wanted == "portrait" ? 1 : 2);
    return std::nullopt;
}

// Compares the name exactly, unlike the two lookups above: callers must lower it first, or Vector
// is not found.
std::optional<JobRender> renderNamed(std::string_view name) {
    if (name == "vector")
        return JobRender::kVector;
    if (name == "graphics")
        return JobRender::kGraphics;
    if (name == "all")
        return JobRender::kAll;
    if (name == "whole")
        return JobRender::kWhole;
    return std::nullopt;
}

// The temporary reader lasts for this one call. The text must stay alive during it, because the
// words are views into it; fileName heads the reasons and locates images.
JobScriptReading readJobScript(std::string_view text, const std::string& fileName) {
    return ScriptReader(fileName).read(text);
}

JobScriptReading readJobScriptFile(const std::string& path) {
    ScriptFileText read = readScriptFile(path);
    // A file that could not be read gives its own error unchanged, without a line number, since no
    // line was reached.
    if (!read.text)
        return {std::nullopt, read.error};
    // Passing the path as the file name is what makes relative image names start from the script's
    // folder.
    return readJobScript(*read.text, path);
}
