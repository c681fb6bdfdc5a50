/*
 * Writes and reads UTF-16 strings through the virtual streams' integer operators, so each encoding
 * lays out the units its own way.
 */
#include "platform/toolsh/wstring.h"

#include "platform/toolsh/vstream.h"

RWvostream& operator<<(RWvostream& out, const std::u16string& text) {
    if (text.size() > UINT32_MAX) {
        out.setBad();
        return out;
    }
    out << static_cast<std::uint32_t>(text.size());
    for (char16_t unit : text)
        out << static_cast<std::uint16_t>(unit);
    return out;
}

RWvistream& operator>>(RWvistream& in, std::u16string& text) {
    std::uint32_t count = 0;
    in >> count;
    // A unit takes at least two bytes in each encoding (in text, a digit and its line end), so
    // this bounds the allocation below.
    if (in.bad() || count > in.bytesLeft() / 2) {
        in.setBad();
        return in;
    }
    std::u16string read(count, u'\0');
    for (char16_t& unit : read) {
        std::uint16_t value = 0;
        in >> value;
        unit = value;
    }
    if (in.good())
        text = std::move(read);
    return in;
}
