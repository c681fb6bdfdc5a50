/*
 * Turns a file's version resource into one flat block of named records and later finds a record in
 * it by name. Both file calls build the block anew through versionBlock, one to measure it and the
 * other to copy it out. VerQueryValueW needs only the caller's copy, walking the records that
 * BlockWriter laid out, so the writer and that walk must agree on the layout. Names are stored in
 * upper case and queries are folded the same way, which makes lookups ignore ASCII case.
 */
#include "platform/win32/version_info.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/resource_modules.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "PDVI": what a block filled by GetFileVersionInfoW starts with.
constexpr DWORD kBlockMagic = 0x49564450;

// Block layout, little-endian: magic, total size, then records of
// {WORD name characters, WORD value bytes, WORD isText, WORD 0, name,
// value}, each padded to 4 bytes so that values stay aligned.
class BlockWriter {
public:
    // The sizes in the record's head are those before padding; a reader has to round up itself to
    // find the next record.
    void add(const std::u16string& name, const void* value, size_t bytes, bool isText) {
        put(static_cast<WORD>(name.size()));
        put(static_cast<WORD>(bytes));
        put(static_cast<WORD>(isText ? 1 : 0));
        put(WORD{0});
        append(name.data(), name.size() * sizeof(WCHAR));
        append(value, bytes);
        // The header before the records is 8 bytes, so rounding here also keeps each record at a
        // multiple of 4 in the finished block.
        fBytes.resize((fBytes.size() + 3) / 4 * 4);
    }

    // Sized once, then filled: appending the records to a vector that already
    // holds the header makes g++ 12 at -O2 see a read past the header
    // (-Warray-bounds) in the regrowth's move of what follows the end.
    std::vector<BYTE> finish() {
        std::vector<BYTE> block(8 + fBytes.size());
        // The total counts the 8 header bytes too, as the reader measures its offsets from the
        // start of the block.
        const DWORD size = static_cast<DWORD>(block.size());
        std::memcpy(block.data(), &kBlockMagic, 4);
        std::memcpy(block.data() + 4, &size, 4);
        std::copy(fBytes.begin(), fBytes.end(), block.begin() + 8);
        return block;
    }

private:
    void put(WORD value) { append(&value, sizeof value); }
    void append(const void* data, size_t bytes) {
        const auto* from = static_cast<const BYTE*>(data);
        fBytes.insert(fBytes.end(), from, from + bytes);
    }

    std::vector<BYTE> fBytes;
};

std::u16string hex4(WORD value) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    // Goes from the highest digit to the lowest and keeps leading zeros: 0x409 becomes "0409".
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 0xF];
    return text;
}

std::u16string upperCase(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

// An empty result means failure, with the last error already set; a block that was built has at
// least its header.
std::vector<BYTE> versionBlock(const WCHAR* path) {
    const std::shared_ptr<const ResourceFile> resources = fileResources(path);
    if (!resources) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    const VersionResource& version = resources->version;
    if (!version.present) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return {};
    }
    BlockWriter writer;
    const WORD translation[2] = {version.language, version.codePage};
    writer.add(u"\\VARFILEINFO\\TRANSLATION", translation, sizeof translation, false);
    // Language 0x409 with code page 0x4B0 gives "\STRINGFILEINFO\040904B0\", to which each
    // string's name is added.
    const std::u16string prefix = u"\\STRINGFILEINFO\\" + hex4(version.language) + hex4(version.codePage) + u"\\";
    for (const auto& [name, value] : version.strings) {
        // The NUL is part of the stored value: "1.0" takes 4 characters, 8 bytes.
        const std::u16string text = value + u'\0';
        writer.add(upperCase(prefix + name), text.data(), text.size() * sizeof(WCHAR), true);
    }
    return writer.finish();
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const WCHAR* path, DWORD* handle) {
    if (handle)
        *handle = 0;
    // A failed build has size 0, so the error versionBlock set reaches the caller.
    return static_cast<DWORD>(versionBlock(path).size());
}

BOOL GetFileVersionInfoW(const WCHAR* path, DWORD, DWORD length, void* data) {
    const std::vector<BYTE> block = versionBlock(path);
    if (block.empty())
        return FALSE;
    if (!data || length < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** buffer, UINT* length) {
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(block);
    DWORD magic = 0, size = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&size, bytes + 4, 4);
    // Checked before any record is read; a size under 8 would also make the subtraction below wrap
    // around.
    if (magic != kBlockMagic || size < 8)
        return FALSE;
    const std::u16string wanted = upperCase(subBlock);
    size_t at = 8;
    // `at` never passes `size`, because a record longer than what is left ends the search, so this
    // unsigned difference cannot wrap.
    while (size - at >= 8) {
        WORD head[4];
        std::memcpy(head, bytes + at, sizeof head);
        const size_t nameBytes = head[0] * sizeof(WCHAR);
        // The same rounding as the writer's. The translation record has a 24-character name and 4
        // value bytes: 8 + 48 + 4 = 60, already a multiple of 4, so the next one starts at 68.
        const size_t record = (8 + nameBytes + head[1] + 3) / 4 * 4;
        if (record > size - at)
            return FALSE;
        std::u16string name(head[0], u'\0');
        std::memcpy(name.data(), bytes + at + 8, nameBytes);
        // The first match wins. The answer points into the caller's block and lasts only as long
        // as that does; 8 bytes of text are reported as 4 characters, the NUL included.
        if (name == wanted) {
            *buffer = const_cast<BYTE*>(bytes + at + 8 + nameBytes);
            *length = head[2] ? head[1] / sizeof(WCHAR) : head[1];
            return TRUE;
        }
        at += record;
    }
    return FALSE;
}
