/*
 * Walks a PostScript program line by line and reports the first break of the structuring
 * conventions as a sentence. The program is split into views of the caller's text, so that text
 * must outlive the checker. Up to the end of the header comments a line goes to the header check;
 * after it, a line passes the section, page and trailer checks in turn, which share one set of
 * state fields. What can be judged only once the lines have run out, such as a section that never
 * came, is left to a last check.
 */
#include "tests/support/dsc_checker.h"

#include <sstream>
#include <vector>

namespace {

// CR, LF and CR LF all end a line, so "a\r\nb" gives "a" and "b" and not an empty line between
// them. A terminator at the very end adds no empty line, which the %%EOF check counts on.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The last line may lack its terminator and still counts.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// A line shorter than the prefix compares unequal, since substr stops at the line's end.
bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// The text after the first colon without its leading blanks; empty also when there is no colon.
// Trailing blanks stay, so "(atend) " would not match "(atend)".
std::string_view valueOf(std::string_view line) {
    const size_t colon = line.find(':');
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    return value;
}

// Exactly `count` integers and nothing behind them. For four, "0 0 612 792" passes, while "0 0 612
// 792.5" reads 792 and then finds ".5" left over.
bool isIntegers(std::string_view value, int count) {
    std::istringstream in{std::string(value)};
    long number = 0;
    for (int i = 0; i < count; ++i)
        if (!(in >> number))
            return false;
    std::string rest;
    return !(in >> rest);
}

class Checker {
public:
    explicit Checker(std::string_view program) : fLines(linesOf(program)), fProgram(program) {}

    std::string run() {
        for (const char c : fProgram) {
            // Through unsigned char, or a byte from 128 up could be negative and pass for a
            // control byte.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 && c != '\r' && c != '\n' && c != '\t')
                return "control byte " + std::to_string(byte) + " in a clean 8-bit job";
        }
        if (fLines.empty() || fLines[0] != "%!PS-Adobe-3.0")
            return "the first line is not %!PS-Adobe-3.0";
        for (size_t i = 0; i < fLines.size(); ++i) {
            // Set before the line is checked, because fail() quotes the line at this index and the
            // %%EOF check compares it with the last one.
            fAt = i;
            if (fLines[i].size() > 255)
                return fail("a line longer than 255 bytes");
            if (std::string fault = line(fLines[i]); !fault.empty())
                return fail(fault);
        }
        return finish();
    }

private:
    // Gives the line number counted from 1 and at most 80 bytes of the line, to keep the message
    // short.
    std::string fail(const std::string& what) const {
        return what + " (line " + std::to_string(fAt + 1) + ": " +
               std::string(fAt < fLines.size() ? fLines[fAt].substr(0, 80) : "") + ")";
    }

    // Must see %%EndComments before the other tests, since that line switches line() over to the
    // checks of the body.
    std::string header(std::string_view text) {
        if (text == "%%EndComments") {
            fInHeader = false;
            return {};
        }
        if (!startsWith(text, "%"))
            return "a header line that is not a comment";
        if (startsWith(text, "%%") && text.find(':') != std::string_view::npos && valueOf(text).empty())
            return "an empty header value";
        if (startsWith(text, "%%Pages:"))
            fPagesAtEnd = valueOf(text) == "(atend)";
        // The colon belongs to the prefix, so a longer key that merely begins alike is not taken
        // for this one. A deferred box is noted here and demanded by finish().
        if (startsWith(text, "%%BoundingBox:")) {
            fBoxAtEnd = valueOf(text) == "(atend)";
            if (!fBoxAtEnd && !isIntegers(valueOf(text), 4))
                return "a bounding box that is not four integers";
        }
        return {};
    }

    std::string section(std::string_view text) {
        // A prolog may open once, and not after a setup or a page has begun.
        if (text == "%%BeginProlog") {
            if (fProlog != 0 || fSetup != 0 || fPage != 0)
                return "a prolog out of place";
            fProlog = 1;
        } else if (text == "%%EndProlog") {
            if (fProlog != 1 || fResourceOpen)
                return "a prolog ending that closes nothing";
            fProlog = 2;
        } else if (text == "%%BeginSetup") {
            // Refuses only a prolog still open. A setup without any prolog gets through here, but
            // no prolog can open after it, so finish() reports the gap.
            if (fSetup != 0 || fPage != 0 || fProlog == 1)
                return "a setup out of place";
            fSetup = 1;
        } else if (text == "%%EndSetup") {
            if (fSetup != 1 || fResourceOpen)
                return "a setup ending that closes nothing";
            fSetup = 2;
        } else if (startsWith(text, "%%BeginResource:")) {
            if (fResourceOpen)
                return "a resource inside a resource";
            fResourceOpen = true;
        } else if (text == "%%EndResource") {
            if (!fResourceOpen)
                return "a resource ending that closes nothing";
            fResourceOpen = false;
        }
        return {};
    }

    std::string page(std::string_view text) {
        if (startsWith(text, "%%Page:")) {
            // A page that comes before the prolog or setup is not refused here; it keeps them from
            // opening later, and finish() then finds them incomplete.
            if (fProlog == 1 || fSetup == 1 || fResourceOpen || fInPage || fTrailer)
                return "a page inside another section";
            // Counted before the comparison, so the first page must read "1 1" and the second "2
            // 2".
            ++fPage;
            const std::string expected = std::to_string(fPage) + " " + std::to_string(fPage);
            if (valueOf(text) != expected)
                return "page " + std::to_string(fPage) + " numbered otherwise";
            fInPage = true;
            // Back to not begun, as each page needs a setup of its own.
            fPageSetup = 0;
        } else if (text == "%%BeginPageSetup") {
            if (!fInPage || fPageSetup != 0)
                return "a page setup outside its page";
            fPageSetup = 1;
        } else if (text == "%%EndPageSetup") {
            if (fPageSetup != 1)
                return "a page setup ending that closes nothing";
            fPageSetup = 2;
        } else if (text == "%%PageTrailer") {
            if (!fInPage || fPageSetup != 2)
                return "a page trailer without its page and page setup";
            fInPage = false;
        }
        return {};
    }

    std::string trailer(std::string_view text) {
        if (text == "%%Trailer") {
            // An open page or resource stops the trailer here, which is why finish() need not look
            // for one.
            if (fTrailer || fInPage || fResourceOpen)
                return "a trailer out of place";
            fTrailer = true;
        } else if (fTrailer && startsWith(text, "%%Pages:")) {
            // isIntegers goes first, so that stoi is not given text without a number, on which it
            // would throw.
            if (!isIntegers(valueOf(text), 1) || std::stoi(std::string(valueOf(text))) != fPage)
                return "a page count other than the pages' " + std::to_string(fPage);
            fPagesGiven = true;
        } else if (fTrailer && startsWith(text, "%%BoundingBox:")) {
            if (!isIntegers(valueOf(text), 4))
                return "a trailer bounding box that is not four integers";
            fBoxGiven = true;
        } else if (text == "%%EOF") {
            // A line end after %%EOF is allowed because linesOf makes no line of it; a further
            // blank line is a fault.
            if (fAt + 1 != fLines.size())
                return "text after %%EOF";
            fEof = true;
        }
        return {};
    }

    std::string line(std::string_view text) {
        if (fInHeader)
            return fAt == 0 ? std::string() : header(text);
        // The three look for different comments and answer empty to a line they do not know, so
        // ordinary PostScript passes through them.
        for (auto check : {&Checker::section, &Checker::page, &Checker::trailer})
            if (std::string fault = (this->*check)(text); !fault.empty())
                return fault;
        return {};
    }

    // Needs the state left by the last line. A value the header did not defer is not demanded in
    // the trailer.
    std::string finish() const {
        if (fInHeader)
            return "no %%EndComments";
        if (fProlog != 2 || fSetup != 2)
            return "no complete prolog and setup";
        if (!fTrailer || !fEof)
            return "no %%Trailer and %%EOF";
        if (fPagesAtEnd && !fPagesGiven)
            return "%%Pages deferred to the trailer and not given there";
        if (fBoxAtEnd && !fBoxGiven)
            return "%%BoundingBox deferred to the trailer and not given there";
        return {};
    }

    std::vector<std::string_view> fLines;
    std::string_view fProgram;
    size_t fAt = 0;
    bool fInHeader = true;
    bool fPagesAtEnd = false;
    bool fBoxAtEnd = false;
    // 0 is not begun, 1 open, 2 closed; fSetup and fPageSetup count the same way.
    int fProlog = 0;
    int fSetup = 0;
    bool fResourceOpen = false;
    // The number of the last page begun, and so the count that the trailer must give.
    int fPage = 0;
    bool fInPage = false;
    int fPageSetup = 0;
    bool fTrailer = false;
    bool fPagesGiven = false;
    bool fBoxGiven = false;
    bool fEof = false;
};

}  // namespace

std::string dscFault(std::string_view program) {
    return Checker(program).run();
}
