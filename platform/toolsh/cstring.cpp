#include "platform/toolsh/cstring.h"

#include "platform/toolsh/vstream.h"

RWvostream& operator<<(RWvostream& out, const RWCString& text) {
    out.putBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.length());
    return out;
}

RWvistream& operator>>(RWvistream& in, RWCString& text) {
    std::vector<std::uint8_t> bytes;
    in.getBytes(bytes);
    if (in.good())
        text = RWCString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return in;
}
