#include "ui/fontdimm/little_endian_bytes.h"

bool GLittleEndianBytes::room(size_t count) {
    if (fOk && count <= fLimit - fBytes.size())
        return true;
    fOk = false;
    return false;
}

void GLittleEndianBytes::put8(BYTE value) {
    if (room(1))
        fBytes.push_back(value);
}

void GLittleEndianBytes::put16(WORD value) {
    const BYTE bytes[] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    putBytes(bytes, sizeof bytes);
}

void GLittleEndianBytes::put32(DWORD value) {
    put16(static_cast<WORD>(value));
    put16(static_cast<WORD>(value >> 16));
}

void GLittleEndianBytes::putBytes(const BYTE* data, size_t count) {
    if (room(count))
        fBytes.insert(fBytes.end(), data, data + count);
}

void GLittleEndianBytes::putText(std::string_view text) {
    putBytes(reinterpret_cast<const BYTE*>(text.data()), text.size());
    put8(0);
}

void GLittleEndianBytes::patch32(size_t offset, DWORD value) {
    if (!fOk || offset > fBytes.size() || fBytes.size() - offset < 4) {
        fOk = false;
        return;
    }
    for (size_t i = 0; i < 4; ++i)
        fBytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}
