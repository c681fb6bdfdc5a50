#include "tests/support/lzw_decoder.h"

#include "platform/toolsh/byte_buffers.h"
#include "raster/bit_stream.h"

bool referenceLzwDecode(const std::vector<BYTE>& stream, std::vector<BYTE>& out) {
    using Bytes = std::vector<BYTE>;
    RWMemoryReader source(stream);
    GBitStream bits;
    bits.attachInput(&source);
    std::vector<Bytes> dictionary;
    int width = 9;
    Bytes previous;
    auto resetDictionary = [&] {
        dictionary.assign(259, {});
        for (int i = 0; i < 256; ++i)
            dictionary[i] = {static_cast<BYTE>(i)};
        width = 9;
        previous.clear();
    };
    resetDictionary();
    DWORD code = 0;
    while (bits.readBits(code, width)) {
        if (code == 256)
            return true;
        if (code == 257) {
            ++width;
            continue;
        }
        if (code == 258) {
            resetDictionary();
            continue;
        }
        Bytes entry;
        if (code < dictionary.size() && (code < 256 || code > 258))
            entry = dictionary[code];
        else if (code == dictionary.size() && !previous.empty())
            entry = previous, entry.push_back(previous[0]);
        else
            return false;
        if (!previous.empty()) {
            Bytes added = previous;
            added.push_back(entry[0]);
            dictionary.push_back(added);
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = entry;
    }
    return false;
}
