/*
 * Asks a driver's user-interface library for its capabilities and prints each answer in readable
 * form. listDeviceCapabilities takes the whole table or the one entry that capabilityNamed finds,
 * and hands it to printCapability. The Shown value of the entry steers the rest: whether the
 * number prints in hexadecimal, what decoded adds after it, and whether a second call fetches a
 * list for elementText to format. Nothing is kept from one capability to the next.
 */
#include "host/device_capabilities.h"

#include "platform/gdi/devmode.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/win32/code_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <span>

namespace {

/// How an answer reads: a plain number, one of the shapes below, or a
/// count with a list of such elements.
enum class Shown {
    number,
    hex,
    kilobytes,
    yesNo,
    fields,
    trueType,
    extent,
    orientation,
    rateUnit,
    // The lists, from here on (isList).
    words,
    dwords,
    // Each element is a pair of LONGs, width then height, in tenths of a millimetre.
    sizes,
    resolutions,
    // The number is the fixed width of a name in characters, so names24 steps 48 bytes from one
    // name to the next.
    names24,
    names32,
    names64,
};

// Ties the index the driver is asked for to the name a user may type and to the form of the
// answer. Giving an entry a list form also makes printCapability call the driver a second time
// with a buffer.
struct Capability {
    WORD index;
    const char* name;  // empty for an index of no standard capability
    Shown shown;
};

// Every standard index, as the platform numbers them.
constexpr Capability kCapabilities[] = {
    {DC_FIELDS, "DC_FIELDS", Shown::fields},
    {DC_PAPERS, "DC_PAPERS", Shown::words},
    {DC_PAPERSIZE, "DC_PAPERSIZE", Shown::sizes},
    {DC_MINEXTENT, "DC_MINEXTENT", Shown::extent},
    {DC_MAXEXTENT, "DC_MAXEXTENT", Shown::extent},
    {DC_BINS, "DC_BINS", Shown::words},
    {DC_DUPLEX, "DC_DUPLEX", Shown::yesNo},
    {DC_SIZE, "DC_SIZE", Shown::number},
    {DC_EXTRA, "DC_EXTRA", Shown::number},
    {DC_VERSION, "DC_VERSION", Shown::hex},
    {DC_DRIVER, "DC_DRIVER", Shown::hex},
    {DC_BINNAMES, "DC_BINNAMES", Shown::names24},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", Shown::resolutions},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES", Shown::names64},
    {DC_TRUETYPE, "DC_TRUETYPE", Shown::trueType},
    {DC_PAPERNAMES, "DC_PAPERNAMES", Shown::names64},
    {DC_ORIENTATION, "DC_ORIENTATION", Shown::orientation},
    {DC_COPIES, "DC_COPIES", Shown::number},
    {19, "DC_BINADJUST", Shown::number},
    {20, "DC_EMF_COMPLIANT", Shown::yesNo},
    {21, "DC_DATATYPE_PRODUCED", Shown::names32},
    {DC_COLLATE, "DC_COLLATE", Shown::yesNo},
    {23, "DC_MANUFACTURER", Shown::number},
    {24, "DC_MODEL", Shown::number},
    {DC_PERSONALITY, "DC_PERSONALITY", Shown::names32},
    {DC_PRINTRATE, "DC_PRINTRATE", Shown::number},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT", Shown::rateUnit},
    {DC_PRINTERMEM, "DC_PRINTERMEM", Shown::kilobytes},
    {DC_MEDIAREADY, "DC_MEDIAREADY", Shown::names64},
    {DC_STAPLE, "DC_STAPLE", Shown::yesNo},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM", Shown::number},
    {DC_COLORDEVICE, "DC_COLORDEVICE", Shown::yesNo},
    {DC_NUP, "DC_NUP", Shown::dwords},
    {34, "DC_MEDIATYPENAMES", Shown::names64},
    {DC_MEDIATYPES, "DC_MEDIATYPES", Shown::dwords},
};

struct Flag {
    DWORD bit;
    const char* name;
};

// Names print in the order of this table. A bit that is not listed adds no name, but it still
// shows in the hexadecimal value printed before the names.
constexpr Flag kDevmodeFields[] = {
    {0x1, "DM_ORIENTATION"},       {0x2, "DM_PAPERSIZE"},         {0x4, "DM_PAPERLENGTH"},
    {0x8, "DM_PAPERWIDTH"},        {0x10, "DM_SCALE"},            {0x20, "DM_POSITION"},
    {0x40, "DM_NUP"},              {0x80, "DM_DISPLAYORIENTATION"}, {0x100, "DM_COPIES"},
    {0x200, "DM_DEFAULTSOURCE"},   {0x400, "DM_PRINTQUALITY"},    {0x800, "DM_COLOR"},
    {0x1000, "DM_DUPLEX"},         {0x2000, "DM_YRESOLUTION"},    {0x4000, "DM_TTOPTION"},
    {0x8000, "DM_COLLATE"},        {0x10000, "DM_FORMNAME"},      {0x20000, "DM_LOGPIXELS"},
    {0x40000, "DM_BITSPERPEL"},    {0x80000, "DM_PELSWIDTH"},     {0x100000, "DM_PELSHEIGHT"},
    {0x200000, "DM_DISPLAYFLAGS"}, {0x400000, "DM_DISPLAYFREQUENCY"}, {0x800000, "DM_ICMMETHOD"},
    {0x1000000, "DM_ICMINTENT"},   {0x2000000, "DM_MEDIATYPE"},   {0x4000000, "DM_DITHERTYPE"},
    {0x8000000, "DM_PANNINGWIDTH"}, {0x10000000, "DM_PANNINGHEIGHT"}, {0x20000000, "DM_DISPLAYFIXEDOUTPUT"},
};

constexpr Flag kTrueTypeWays[] = {
    {0x1, "DCTT_BITMAP"}, {0x2, "DCTT_DOWNLOAD"}, {0x4, "DCTT_SUBDEV"}, {0x8, "DCTT_DOWNLOAD_OUTLINE"}};

/// A list longer than this is taken for a wrong answer: nothing is asked
/// for its elements.
constexpr DWORD kMostElements = 1000;
/// Room for one element of any list: a name of 64 characters.
constexpr size_t kElementBytes = 64 * sizeof(WCHAR);

// Joins the names of the set bits: 0x3 with the DEVMODE table gives "DM_ORIENTATION |
// DM_PAPERSIZE", and a value with no listed bit gives "none".
std::string flagNames(DWORD value, std::span<const Flag> flags) {
    std::string names;
    for (const Flag& flag : flags) {
        if (value & flag.bit)
            names += (names.empty() ? "" : " | ") + std::string(flag.name);
    }
    return names.empty() ? "none" : names;
}

/// Tenths of a millimetre as millimetres.
std::string millimetres(LONG tenths) {
    const LONG whole = tenths / 10;
    // The remainder takes the sign of the number, so it is made positive before it follows the
    // point: -25 gives -2 and 5, read as "-2.5".
    const LONG tenth = std::abs(tenths % 10);
    // A whole part of 0 has lost the sign, so it is put back by hand: -5 reads "-0.5".
    return (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
}

std::string sizeText(LONG width, LONG height) {
    return millimetres(width) + " x " + millimetres(height) + " mm";
}

/// What a single value means, after the value itself.
std::string decoded(Shown shown, DWORD answer) {
    switch (shown) {
    case Shown::kilobytes: return " KB";
    case Shown::yesNo: return answer ? " (yes)" : " (no)";
    case Shown::fields: return " (" + flagNames(answer, kDevmodeFields) + ")";
    case Shown::trueType: return " (" + flagNames(answer, kTrueTypeWays) + ")";
    // As an example, 0x0B9A0834 has 2100 in the low word and 2970 in the high one and reads "210.0
    // x 297.0 mm". The casts to SHORT make a word from 0x8000 up negative.
    case Shown::extent:
        // The width in the low word, the height in the high, tenths of a millimetre.
        return " (" + sizeText(static_cast<SHORT>(answer & 0xFFFF), static_cast<SHORT>(answer >> 16)) + ")";
    case Shown::orientation:
        return answer == 90    ? " (landscape turns portrait 90 degrees counter-clockwise)"
               : answer == 270 ? " (landscape turns portrait 90 degrees clockwise)"
                               : " (no landscape)";
    // A unit outside 1 to 4 adds nothing, so the bare number stands alone.
    case Shown::rateUnit:
        return answer == 1 ? " (pages per minute)" : answer == 2 ? " (characters per second)"
               : answer == 3 ? " (lines per minute)" : answer == 4 ? " (inches per minute)" : "";
    default: return "";
    }
}

// Relies on the order of Shown: a new form for a single value must go before words, a new list
// form after it.
bool isList(Shown shown) {
    return shown >= Shown::words;
}

// Copies the bytes out instead of casting the pointer, so the byte buffer needs no alignment for
// T. The index counts in units of T and is not checked; the caller keeps it inside the buffer.
template <class T>
T elementAt(const std::vector<BYTE>& buffer, size_t index) {
    T value{};
    std::memcpy(&value, buffer.data() + index * sizeof(T), sizeof(T));
    return value;
}

std::string nameAt(const std::vector<BYTE>& buffer, size_t index, size_t chars) {
    std::u16string name(chars, u'\0');
    std::memcpy(name.data(), buffer.data() + index * chars * sizeof(WCHAR), chars * sizeof(WCHAR));
    // A name that fills its whole field has no terminator. find then gives npos, and min keeps all
    // the characters.
    name.resize(std::min(name.find(u'\0'), chars));
    return "\"" + narrowText(name, CP_UTF8) + "\"";
}

std::string elementText(Shown shown, const std::vector<BYTE>& buffer, size_t i) {
    switch (shown) {
    case Shown::words: return std::to_string(elementAt<WORD>(buffer, i));
    case Shown::dwords: return std::to_string(elementAt<DWORD>(buffer, i));
    // Two LONGs make one element, so element 1 is read from LONGs 2 and 3, which are bytes 8 to
    // 15.
    case Shown::sizes: {
        const LONG width = elementAt<LONG>(buffer, 2 * i);
        const LONG height = elementAt<LONG>(buffer, 2 * i + 1);
        return std::to_string(width) + " x " + std::to_string(height) + " (" + sizeText(width, height) + ")";
    }
    case Shown::resolutions:
        return std::to_string(elementAt<LONG>(buffer, 2 * i)) + " x " + std::to_string(elementAt<LONG>(buffer, 2 * i + 1)) +
               " dpi";
    case Shown::names24: return nameAt(buffer, i, 24);
    case Shown::names32: return nameAt(buffer, i, 32);
    case Shown::names64: return nameAt(buffer, i, 64);
    default: return {};
    }
}

// Calls the driver without a buffer first, which gives the value itself or, for a list, the number
// of elements. Only a list with a usable count leads to the second call.
void printCapability(DeviceCapabilitiesEntry entry, HANDLE printer, const std::u16string& printerName,
                     const Capability& capability, std::ostream& out) {
    const DWORD answer = entry(printer, printerName.c_str(), capability.index, nullptr, nullptr);
    if (*capability.name)
        out << capability.name << " (" << capability.index << "): ";
    else
        out << "index " << capability.index << ": ";
    // Has to come before any decoding: GDI_ERROR has all bits set and would otherwise read as a
    // value with every flag, or as a huge count.
    if (answer == GDI_ERROR) {
        out << "-1 (not answered)\n";
        return;
    }
    if (capability.shown == Shown::hex || capability.shown == Shown::fields)
        out << "0x" << std::hex << answer << std::dec;
    else
        out << answer;
    out << decoded(capability.shown, answer) << "\n";
    if (!isList(capability.shown) || answer == 0 || answer > kMostElements)
        return;
    // Sized for the widest element whatever the list holds: 3 papers get 384 bytes though they
    // fill only 6. The zeros make an element the driver leaves unwritten read as 0 or as an empty
    // name.
    std::vector<BYTE> buffer(answer * kElementBytes, 0);
    // The loop below trusts the count, so a second answer that differs from the first leaves only
    // the count line printed.
    if (entry(printer, printerName.c_str(), capability.index, buffer.data(), nullptr) != answer)
        return;
    for (size_t i = 0; i < answer; ++i)
        out << "  " << elementText(capability.shown, buffer, i) << "\n";
}

/// The capability a word names: a DC_ name or an index; an index of no
/// standard capability is asked for as a plain number.
std::optional<Capability> capabilityNamed(const std::string& word) {
    for (const Capability& capability : kCapabilities) {
        if (word == capability.name)
            return capability;
    }
    long index = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), index);
    // The whole word must be a number that fits a WORD: "12x" stops before its end, "-1" is below
    // the range and 65536 above it. An empty word fails in from_chars.
    if (error != std::errc() || end != word.data() + word.size() || index < 0 || index > 0xFFFF)
        return std::nullopt;
    // A known index gets its name and form back, so "2" is treated exactly like "DC_PAPERS".
    for (const Capability& capability : kCapabilities) {
        if (capability.index == index)
            return capability;
    }
    return Capability{static_cast<WORD>(index), "", Shown::number};
}

}  // namespace

int listDeviceCapabilities(DeviceCapabilitiesEntry entry, HANDLE printer, const std::u16string& printerName,
                           const std::vector<std::string>& words, std::ostream& out, std::ostream& errors) {
    if (words.empty()) {
        for (const Capability& capability : kCapabilities)
            printCapability(entry, printer, printerName, capability, out);
        return 0;
    }
    // More than one word is refused here and not cut down to the first, so two valid names also
    // end in the message and answer 2.
    const std::optional<Capability> capability = words.size() == 1 ? capabilityNamed(words[0]) : std::nullopt;
    if (!capability) {
        errors << "host ui: DrvDeviceCapabilities takes one index or DC_ name\n";
        return 2;
    }
    printCapability(entry, printer, printerName, *capability, out);
    return 0;
}
