/*
 * Copies a DEVMODE into a zeroed array, settles how far each part reaches, and answers later
 * questions from that copy. read takes the sizes from the caller's header, while ofDriver sets
 * them outright; field and field32 then test offsets against fSize, and hasPrivate against
 * fPrivateEnd.
 */
#include "winnt/devmode/dev_mode_record.h"

#include "winnt/devmode/dev_mode_layout.h"

#include <algorithm>
#include <cstring>

using namespace devmode;

std::optional<GDevModeRecord> GDevModeRecord::read(const DEVMODEW* devmode) {
    if (!devmode)
        return std::nullopt;
    GDevModeRecord record;
    const auto* source = reinterpret_cast<const BYTE*>(devmode);
    std::memcpy(record.fBytes.data(), source, kHeaderBytes);
    record.fSize = getWord(source, kSize);
    record.fDriverExtra = getWord(source, kDriverExtraAt);
    // A dmSize of 156 copies bytes 72 to 155 here; a dmSize of 500 stops at 220.
    const size_t publicEnd = std::min<size_t>(record.fSize, kPublicSize);
    if (publicEnd > kHeaderBytes)
        std::memcpy(record.fBytes.data() + kHeaderBytes, source + kHeaderBytes, publicEnd - kHeaderBytes);
    // Only a record of this driver's layout has its private part at 220.
    if (record.fSize == kPublicSize) {
        // dmSize is 220 here, so the span is never below it and the length cannot wrap. A
        // dmDriverExtra of 2000 is cut at 1172.
        record.fPrivateEnd = std::min(record.span(), record.fBytes.size());
        std::memcpy(record.fBytes.data() + kPublicSize, source + kPublicSize, record.fPrivateEnd - kPublicSize);
    }
    return record;
}

GDevModeRecord GDevModeRecord::ofDriver(const std::array<BYTE, 1172>& bytes) {
    GDevModeRecord record;
    record.fBytes = bytes;
    record.fSize = kPublicSize;
    record.fDriverExtra = kDriverExtra;
    record.fPrivateEnd = bytes.size();
    return record;
}

WORD GDevModeRecord::specVersion() const {
    return getWord(fBytes.data(), kSpecVersionAt);
}

DWORD GDevModeRecord::fields() const {
    return field32(kFields);
}

SHORT GDevModeRecord::field(size_t offset) const {
    return offset + 2 <= std::min<size_t>(fSize, kPublicSize) ? getShort(fBytes.data(), offset) : 0;
}

DWORD GDevModeRecord::field32(size_t offset) const {
    return offset + 4 <= std::min<size_t>(fSize, kPublicSize) ? getDword(fBytes.data(), offset) : 0;
}

std::u16string GDevModeRecord::name(size_t offset) const {
    std::u16string text;
    for (size_t i = 0; i + 1 < kNameLength; ++i) {
        const SHORT c = field(offset + 2 * i);
        if (c == 0)
            break;
        text += static_cast<char16_t>(c);
    }
    return text;
}

bool GDevModeRecord::hasPrivate(size_t offset, size_t length) const {
    // Subtracting after the offset test avoids an overflow in offset + length.
    return offset >= kPublicSize && offset <= fPrivateEnd && length <= fPrivateEnd - offset;
}
