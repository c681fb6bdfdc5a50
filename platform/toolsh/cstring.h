// The kit's narrow string: a sequence of bytes, embedded NULs allowed. It is
// stored as its 32-bit length and its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class RWvostream;
class RWvistream;

class RWCString {
public:
    RWCString() = default;
    RWCString(const char* text) : fBytes(text ? text : "") {}
    RWCString(const char* bytes, std::size_t length) : fBytes(bytes, length) {}
    RWCString(std::string bytes) : fBytes(std::move(bytes)) {}

    const char* data() const { return fBytes.c_str(); }
    std::size_t length() const { return fBytes.size(); }
    bool isNull() const { return fBytes.empty(); }
    std::string_view view() const { return fBytes; }
    const std::string& str() const { return fBytes; }

    /// Bytes the string takes in a raw stream or an RWFile.
    std::uint32_t binaryStoreSize() const { return 4 + static_cast<std::uint32_t>(fBytes.size()); }

    friend bool operator==(const RWCString&, const RWCString&) = default;
    friend auto operator<=>(const RWCString&, const RWCString&) = default;

private:
    std::string fBytes;
};

RWvostream& operator<<(RWvostream& out, const RWCString& text);
/// Refuses a stored length larger than the bytes left: the stream goes bad
/// and `text` is unchanged.
RWvistream& operator>>(RWvistream& in, RWCString& text);
