// The document frame: structuring comments, the prolog with its resources,
// the setup, the page header and trailer and the document trailer.
#include "postscript/ps_emitter.h"

#include "postscript/ps_resources.h"

#include <algorithm>
#include <charconv>

namespace {

// A comment line carries at most this many bytes, line end not counted.
constexpr size_t kMaxCommentLine = 255;
// Lines of a string literal stay below the comment lines' limit.
constexpr size_t kStringLineLength = 200;

// to_chars adds no terminating zero, so the string is bounded by the end it answers. A 32-bit
// value takes at most 11 of the 16 characters, sign included.
std::string psEmitterFrameDecimal(LONG value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

const char* truth(bool value) {
    return value ? "true" : "false";
}

// A title is one comment line's text: a control byte there would end the
// comment and leave the rest to run as PostScript.
// A title of blanks alone counts as none.
std::string titleLine(const std::string& title) {
    const std::string prefix = "%%Title: ";
    std::string line = prefix;
    // The prefix is 9 bytes, so at most 246 bytes of the title are kept. Each control byte becomes
    // one blank, which leaves the length as cut.
    for (const char c : std::string_view(title).substr(0, kMaxCommentLine - prefix.size())) {
        // The comparison needs the unsigned value: where char is signed, bytes from 128 up would
        // count as negative and turn into blanks.
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 32 || byte == 127 ? ' ' : c;
    }
    // The search starts behind the prefix, so an empty title finds nothing either and gets the
    // substitute.
    if (line.find_first_not_of(' ', prefix.size()) == std::string::npos)
        line = prefix + "Untitled Document";
    return line + "\r\n";
}

// A PostScript string literal of `text`: the delimiters and the escape
// character escaped, control bytes as octal escapes, so that no byte of the
// name can end the string or a line.
std::string stringLiteral(std::string_view text) {
    std::string literal = "(";
    size_t lineStart = 0;
    for (const char c : text) {
        // A long name goes on over several lines: a backslash before the
        // line end continues the string without adding to it.
        if (literal.size() - lineStart > kStringLineLength) {
            // The length is tested between characters, so an escape is never split. A line can
            // reach 204 characters, when a four-character escape follows the 200th, and then the
            // backslash.
            literal += "\\\r\n";
            lineStart = literal.size();
        }
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 32 || byte == 127) {
            // Three digits are written even for small values, so a digit that follows in the text
            // is not read into the escape. A line feed, 10, becomes \012, and 127 becomes \177.
            literal += '\\';
            literal += static_cast<char>('0' + (byte >> 6));
            literal += static_cast<char>('0' + ((byte >> 3) & 7));
            literal += static_cast<char>('0' + (byte & 7));
        } else {
            literal += c;
        }
    }
    return literal + ")";
}

}  // namespace

// ---- resources and procedure sets ----

// Bodies are kept with LF line ends; the job's lines end with CR LF.
WORD GPSEmitter::writeBody(std::string_view body) {
    while (!body.empty()) {
        const size_t end = body.find('\n');
        if (const WORD status = put(body.substr(0, end)))
            return status;
        // A last line without LF goes out without a line end. The text put after a body therefore
        // starts a new line only if the body ends in LF.
        if (end == std::string_view::npos)
            break;
        if (const WORD status = put("\r\n"))
            return status;
        body.remove_prefix(end + 1);
    }
    return 0;
}

// Bit `index` of fProcSetsWritten keeps a set from being written twice, unless `again` asks for
// it. An unknown index writes nothing and still answers 0. The bit is set before the text is put,
// and the document trailer lists the supplied sets from these bits.
WORD GPSEmitter::writeResource(int index, bool again) {
    const GPSResource* set = psProcedureSet(index);
    if (!set || (!again && (fProcSetsWritten & (1u << index))))
        return 0;
    fProcSetsWritten |= 1u << index;
    std::string head = "%%BeginResource: procset ";
    // The head ends with the set's name as a literal and a blank, and the body continues on that
    // same line.
    head.append(set->name).append(" ").append(set->version).append(" ").append(set->revision).append("\r\n/");
    head.append(set->name).append(" ");
    if (const WORD status = put(head))
        return status;
    if (const WORD status = writeBody(set->body))
        return status;
    return put("%%EndResource\r\n");
}

// Index 2 stands for set 0 written once more, whether or not it is in the job already; any other
// index is written at most once.
WORD GPSEmitter::writeProcSetResource(int index) {
    return index == 2 ? writeResource(0, true) : writeResource(index, false);
}

// Follows the same mapping as writeProcSetResource, so index 2 answers the name of set 0. For an
// unknown set the name is cleared, not left as it was.
WORD GPSEmitter::procSetName(int index, std::string& name) const {
    const GPSResource* set = psProcedureSet(index == 2 ? 0 : index);
    if (!set) {
        name.clear();
        return kUnknownProcSet;
    }
    name = set->name;
    return 0;
}

WORD GPSEmitter::openProcSet(int index) {
    const GPSResource* set = psProcedureSet(index);
    if (!set)
        return kUnknownProcSet;
    if (const WORD status = writeProcSetResource(index))
        return status;
    // A set that is open is not begun again, so each `begin` recorded here has one `end`. With the
    // stack full nothing is begun either, and the answer is 0.
    if (fProcSetsOpen & (1u << index) || fOpenDepth == static_cast<int>(fOpenStack.size()))
        return 0;
    fProcSetsOpen |= 1u << index;
    fOpenStack[static_cast<size_t>(fOpenDepth++)] = index;
    return put(std::string(set->name) + " begin\r\n");
}

// PostScript's `end` takes away the topmost dictionary, whichever it is, so only the set opened
// last can be closed. With 0 and then 1 open, closing 0 writes nothing until 1 is closed.
WORD GPSEmitter::closeProcSet(int index) {
    if (!(fProcSetsOpen & (1u << index)) || fOpenDepth == 0 || fOpenStack[static_cast<size_t>(fOpenDepth - 1)] != index)
        return 0;
    fProcSetsOpen &= ~(1u << index);
    --fOpenDepth;
    return put("end\r\n");
}

WORD GPSEmitter::gsave() {
    return put("gsave\r");
}

WORD GPSEmitter::grestore() {
    return put("grestore\r");
}

// The `begin` and `end` are written directly and leave fOpenStack and fProcSetsOpen alone. If set
// 0 is open already, its dictionary is just pushed a second time and that push is taken off again.
// The job must have defined the dictionary before this point.
WORD GPSEmitter::defineDataBracket() {
    std::string name;
    procSetName(0, name);
    if (const WORD status = put(name + " begin\r\n"))
        return status;
    if (const WORD status = writeBody(psDataBracket()))
        return status;
    return put("end\r\n");
}

WORD GPSEmitter::openDataBracket() {
    return put("pdDataBegin\r\n");
}

WORD GPSEmitter::closeDataBracket() {
    return put("pdDataEnd\r\n");
}

// ---- the setup ----

// Code from the printer's configuration runs as a string, inside
// `stopped`: whatever bytes it holds, a stray delimiter or a failing
// operator cannot reach past it, and its lines stay short.
// The operand stack is put back to its depth by count, not by a mark, which
// the code itself could take away.
WORD GPSEmitter::writeGuardedCode(std::string_view code) {
    if (const WORD status = put("count /pdStackDepth exch def\r\n{<"))
        return status;
    // The column is shared with the other hexadecimal output, so a stale value would break the
    // first line in the wrong place. From 0, writeHexRun ends a line after 39 bytes, 78 digits;
    // PostScript skips line ends inside a hexadecimal string.
    fHexColumn = 0;
    if (const WORD status = writeHexRun(reinterpret_cast<const BYTE*>(code.data()), code.size()))
        return status;
    fHexColumn = 0;
    // With a depth of 3 and two operands left by the code, count gives 5, the difference is 2, and
    // two are popped. When the difference is not above 0, only the difference itself is popped.
    return put(">\r\ncvx exec\r\n} stopped pop\r\ncount pdStackDepth sub dup 0 gt {{pop} repeat}{pop} ifelse\r\n");
}

// The check ends its own line, so that whatever follows starts a new one.
WORD GPSEmitter::writeLevelCheck() {
    fLevelCheckPending = 0;
    // The opening bracket is a mark: cleartomark removes it with everything above, including the
    // boolean from `stopped`. An interpreter that does not know languagelevel counts as level 1.
    return put("[{\r\n/languagelevel where{pop languagelevel}{1}ifelse 1 eq"
               "{(Error: This job will only work on a level 2 PostScript compatible printer) show}if\r\n"
               "} stopped cleartomark\r\n");
}

// The text is executed between << and >>, so a conditional can leave its keys and values there and
// the printer makes the choice. For value 1 in landscape both branches ignore fTumbleOverride; for
// value 2 in landscape the override picks the fixed text.
std::string GPSEmitter::duplexText() const {
    switch (fDuplex.value) {
    case 1:
        if (landscape())
            return "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
        return std::string("/Duplex true /Tumble ") + truth(!fTumbleOverride);
    case 2:
        if (landscape() && !fTumbleOverride)
            return "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
        return "/Duplex true /Tumble false";
    default:
        return "/Duplex false";
    }
}

// Only changed settings are written, since setpagedevice keeps the current value of a key that is
// not named. The flags are cleared while the text is built, so a put that fails does not bring
// them back.
WORD GPSEmitter::writePageDeviceBlock() {
    fPageDeviceChanged = 0;
    std::string text = "[{\r\n<<";
    auto entry = [&](int& changed, const std::string& line) {
        if (!changed)
            return;
        changed = 0;
        text += line + "\r\n";
    };
    entry(fDeferredMediaSelection.changed,
          std::string("/DeferredMediaSelection ") + truth(fDeferredMediaSelection.value != 0));
    entry(fResolution.changed, "/HWResolution [" + psEmitterFrameDecimal(fResolution.value[0]) + " " +
                                   psEmitterFrameDecimal(fResolution.value[1]) + "]");
    // Only values above 1 give true here, whereas PostRenderingEnhance below is true for any value
    // but 0.
    entry(fPreRenderingEnhance.changed,
          std::string("/PreRenderingEnhance ") + truth(fPreRenderingEnhance.value > 1));
    entry(fPageSizeChanged,
          "/PageSize [" + psEmitterFrameDecimal(fPageSize[0]) + " " + psEmitterFrameDecimal(fPageSize[1]) + "] /ImagingBBox null");
    // An empty name sends null, which takes the media type out of the printer's choice of medium.
    entry(fMediaType.changed,
          "/MediaType " + (fMediaType.value.empty() ? std::string("null") : stringLiteral(fMediaType.value)));
    entry(fManualFeed.changed, std::string("/ManualFeed ") + truth(fManualFeed.value == 1));
    entry(fMediaPosition.changed, "/MediaPosition " + psEmitterFrameDecimal(fMediaPosition.value));
    fOutputBin.changed = 0;
    entry(fNumCopies.changed, "/NumCopies " + psEmitterFrameDecimal(fNumCopies.value));
    entry(fCollate.changed, std::string("/Collate ") + truth(fCollate.value == 1));
    entry(fDuplex.changed, duplexText());
    entry(fPostRenderingEnhance.changed,
          std::string("/PostRenderingEnhance ") + truth(fPostRenderingEnhance.value != 0));
    entry(fSaverix.changed, std::string("/Saverix ") + truth(fSaverix.value == 1));
    entry(fExtendedPrintArea.changed, std::string("/ExtendedPrintArea ") + truth(fExtendedPrintArea.value == 1));
    // A request the device refuses raises an error that `stopped` catches, so the job goes on;
    // cleartomark then clears what is left.
    text += ">> setpagedevice\r\n} stopped cleartomark\r\n";
    return put(text);
}

WORD GPSEmitter::writeRenderingSetup() {
    const int request = fRenderingRequest;
    fRenderingRequested = 0;
    if (request == 0)
        return 0;
    std::string text = "[{\r\n<</PostRenderingEnhance false\r\n/Install\r\n{\r\n"
                       "/DefaultColorRendering600 /ColorRendering findresource setcolorrendering\r\n"
                       "/DefaultHalftone600 /Halftone findresource sethalftone\r\n"
                       "{} settransfer false setstrokeadjust\r\n}\r\n>> setpagedevice\r\n"
                       "} stopped cleartomark\r\n";
    // Frequency and angle are held in tenths: 1062 is written as 106.2. After currentscreen the
    // two `exch pop` drop the current angle and frequency, so setscreen gets the new numbers with
    // the current spot procedure.
    text += psEmitterFrameDecimal(fScreenFrequency / 10) + "." + psEmitterFrameDecimal(fScreenFrequency % 10) + " " +
            psEmitterFrameDecimal(fScreenAngle / 10) + "." + psEmitterFrameDecimal(fScreenAngle % 10) +
            " currentscreen exch pop exch pop setscreen\r\n";
    return put(text);
}

// ---- the frame ----

WORD GPSEmitter::writeDocumentHeader(int ctrlD) {
    // The document trailer reports both values, so this has to run before the first page header.
    fPageCount = 0;
    fLargestPage = {};
    std::string text;
    if (ctrlD)
        text += '\x04';
    // These bytes act on the channel and so come before the first PostScript line: 0x04 marks an
    // end of job, and 0x01 with M enters the tagged binary protocol. M is no hexadecimal digit, so
    // the C++ escape ends before it.
    if (fBinaryProtocol)
        text += "\x01M";
    text += "%!PS-Adobe-3.0\r\n"
            "%%Copyright: Copyright the authors of the PD Laser printer driver.\r\n"
            "%%Copyright: All rights reserved.\r\n";
    text += titleLine(fTitle);
    text += "%%Creator: ZQ/Birchwell PS2 Driver\r\n"
            "%%BoundingBox: (atend)\r\n"
            "%%Pages: (atend)\r\n"
            "%%PageOrder: Special\r\n"
            "%%DocumentNeededResources: (atend)\r\n"
            "%%DocumentSuppliedResources: (atend)\r\n"
            "%%DocumentData: Clean8Bit\r\n"
            "%%LanguageLevel: 2\r\n"
            "%%EndComments\r\n\r\n"
            "%%BeginProlog\r\n";
    if (const WORD status = put(text))
        return status;
    // The trailer tests fErrorHandler again to list this resource, so the flag must not change
    // within a document.
    if (fErrorHandler) {
        const GPSResource& handler = psErrorHandler();
        std::string head = "%%BeginResource: file ";
        head.append(handler.name).append(" ").append(handler.version).append(" ").append(handler.revision);
        if (const WORD status = put(head + "\r\n"))
            return status;
        if (const WORD status = writeBody(handler.body))
            return status;
        if (const WORD status = put("%%EndResource\r\n"))
            return status;
    }
    for (const int index : {0, 1})
        if (const WORD status = writeProcSetResource(index))
            return status;
    if (const WORD status = put("%%EndProlog\r\n\r\n%%BeginSetup\r\n"))
        return status;
    if (fSetup1Set && !fSetup1.empty())
        if (const WORD status = writeGuardedCode(fSetup1))
            return status;
    if (fSetup2Set && !fSetup2.empty())
        if (const WORD status = writeGuardedCode(fSetup2))
            return status;
    if (const WORD status = put(fProcessColorModel == 1 ? "<</ProcessColorModel /DeviceCMYK>> setpagedevice\r\n"
                                                       : "<</ProcessColorModel /DeviceGray>> setpagedevice\r\n"))
        return status;
    if (fLevelCheckPending)
        if (const WORD status = writeLevelCheck())
            return status;
    if (fPageDeviceChanged)
        if (const WORD status = writePageDeviceBlock())
            return status;
    // Comes after the page device block because it sets PostRenderingEnhance to false, overriding
    // a value written there.
    if (fRenderingRequested)
        if (const WORD status = writeRenderingSetup())
            return status;
    for (const int index : {0, 1})
        if (const WORD status = openProcSet(index))
            return status;
    return put("/pagegstatesave gstate def\r\n%%EndSetup\r\n");
}

WORD GPSEmitter::writePageHeader() {
    ++fPageCount;
    // Each dimension grows on its own: pages of 612 by 792 and 792 by 612 give 792 by 792.
    fLargestPage = {std::max(fLargestPage[0], fPageSize[0]), std::max(fLargestPage[1], fPageSize[1])};
    const std::string count = psEmitterFrameDecimal(fPageCount);
    if (const WORD status = put("%%Page: " + count + " " + count + "\r\n%%BeginPageSetup\r\n"))
        return status;
    // setpagedevice resets the graphics state, so it has to come before the gsave, the colour
    // control and the transfer function, which it would undo.
    if (fPageDeviceChanged)
        if (const WORD status = writePageDeviceBlock())
            return status;
    if (const WORD status = put("gsave\r\n"))
        return status;
    if (fColorControlSet)
        for (const std::string& fragment : fColorControl)
            if (!fragment.empty())
                if (const WORD status = writeGuardedCode(fragment))
                    return status;
    // A level of 0.2 becomes 0.8. The erasepage must follow, so that the blank page is itself
    // painted through the new function.
    if (fNegativePrint)
        if (const WORD status = put("{1 exch sub} settransfer erasepage\r\n"))
            return status;
    return put("/MOVE 1 def\r\n%%EndPageSetup\r\n");
}

WORD GPSEmitter::writePageTrailer() {
    if (const WORD status = endPage())
        return status;
    // The grestore matches the page header's gsave and ends that page's colour control and
    // negative transfer. The text before `=` goes to the printer's standard output as a message.
    return put("grestore\r\n(%%[Page: " + psEmitterFrameDecimal(fPageCount) + "]%%) =\r\n%%PageTrailer\r\n");
}

WORD GPSEmitter::writeDocumentTrailer(int ctrlD) {
    std::string text = "%%Trailer\r\n%%BoundingBox: 0 0 " + psEmitterFrameDecimal(fLargestPage[0]) + " " +
                       psEmitterFrameDecimal(fLargestPage[1]) +
                       "\r\n%%DocumentNeededResources:\r\n%%DocumentSuppliedResources:\r\n";
    if (fErrorHandler) {
        const GPSResource& handler = psErrorHandler();
        text.append("%%+ file ").append(handler.name).append(" ").append(handler.version).append(" ")
            .append(handler.revision).append("\r\n");
    }
    for (const int index : {0, 1}) {
        const GPSResource* set = psProcedureSet(index);
        // A bit is set only for a set that psProcedureSet knew, which is why `set` is used here
        // without a null test.
        if (fProcSetsWritten & (1u << index))
            text.append("%%+ procset ").append(set->name).append(" ").append(set->version).append(" ")
                .append(set->revision).append("\r\n");
    }
    if (const WORD status = put(text))
        return status;
    // Closing the topmost entry lowers fOpenDepth, so the loop ends. It relies on each stacked
    // index having its bit in fProcSetsOpen, as openProcSet leaves it.
    while (fOpenDepth > 0)
        if (const WORD status = closeProcSet(fOpenStack[static_cast<size_t>(fOpenDepth - 1)]))
            return status;
    text = "%%Pages: " + psEmitterFrameDecimal(fPageCount) + "\r\n(%%[LastPage]%%) =\r\n%%EOF\r\n";
    if (ctrlD)
        text += '\x04';
    return put(text);
}
