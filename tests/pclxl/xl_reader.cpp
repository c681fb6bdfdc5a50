#include "tests/pclxl/xl_reader.h"

#include <bit>
#include <cstring>

namespace {

// What a value tag announces: element kind and how many elements.
struct TagInfo {
    bool known = false;
    unsigned elementSize = 0;
    bool isSigned = false;
    bool isReal = false;
    int fixedCount = 0;  // 1, 2 or 4; 0 for arrays
};

TagInfo tagInfo(uint8_t tag) {
    const unsigned kind = tag & 0x07;
    const unsigned group = tag & 0xF8;
    if (kind > 5 || (group != 0xC0 && group != 0xC8 && group != 0xD0 && group != 0xE0))
        return {};
    static constexpr unsigned kSizes[] = {1, 2, 4, 2, 4, 4};
    TagInfo info;
    info.known = true;
    info.elementSize = kSizes[kind];
    info.isSigned = kind == 3 || kind == 4;
    info.isReal = kind == 5;
    info.fixedCount = group == 0xC0 ? 1 : group == 0xD0 ? 2 : group == 0xE0 ? 4 : 0;
    return info;
}

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : fBytes(bytes) {}

    XLReadResult read() {
        if (!fBytes.empty() && fBytes[0] == ')')
            readHeader();
        while (fResult.fault.empty() && fAt < fBytes.size())
            readItem();
        if (fResult.fault.empty() && (fPending || !fAttributes.empty()))
            fail("attributes with no operator at the end");
        return std::move(fResult);
    }

private:
    void fail(const char* why) {
        if (fResult.fault.empty()) {
            fResult.fault = why;
            fResult.faultOffset = fAt;
        }
    }

    size_t left() const { return fBytes.size() - fAt; }

    bool take(size_t count, const uint8_t** out) {
        if (count > left()) {
            fail("truncated");
            return false;
        }
        *out = fBytes.data() + fAt;
        fAt += count;
        return true;
    }

    uint64_t unsignedLE(const uint8_t* p, unsigned size) {
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value |= uint64_t{p[i]} << (8 * i);
        return value;
    }

    double element(const uint8_t* p, const TagInfo& info) {
        const uint64_t raw = unsignedLE(p, info.elementSize);
        if (info.isReal)
            return std::bit_cast<float>(static_cast<uint32_t>(raw));
        if (info.isSigned && info.elementSize == 2)
            return static_cast<int16_t>(raw);
        if (info.isSigned)
            return static_cast<int32_t>(raw);
        return static_cast<double>(raw);
    }

    void readHeader() {
        const auto* begin = fBytes.data();
        const void* end = std::memchr(begin, '\n', fBytes.size());
        if (!end)
            return fail("header line without line feed");
        const size_t length = static_cast<const uint8_t*>(end) - begin;
        fResult.header.assign(reinterpret_cast<const char*>(begin), length);
        fAt = length + 1;
    }

    void readItem() {
        const uint8_t byte = fBytes[fAt++];
        if (tagInfo(byte).known)
            return readValue(byte);
        if (byte == 0xF8)
            return readAttributeId();
        if (byte == 0xFA || byte == 0xFB)
            return readEmbedded(byte == 0xFA ? 4 : 1);
        if (byte >= 0x41 && byte <= 0xBF)
            return readOperator(byte);
        --fAt;
        fail("byte that is neither tag, attribute, length nor operator");
    }

    void readValue(uint8_t tag) {
        if (fPending)
            return fail("value with no attribute identifier");
        const TagInfo info = tagInfo(tag);
        size_t count = static_cast<size_t>(info.fixedCount);
        const uint8_t* p = nullptr;
        if (count == 0) {
            if (!take(3, &p))
                return;
            if (p[0] != 0xC1)
                return fail("array count is not a uint16");
            count = unsignedLE(p + 1, 2);
        }
        if (count > left() / info.elementSize)
            return fail("array longer than the stream");
        fValue = XLValue{tag, {}};
        take(count * info.elementSize, &p);
        for (size_t i = 0; i < count; ++i)
            fValue.elements.push_back(element(p + i * info.elementSize, info));
        fPending = true;
    }

    void readAttributeId() {
        const uint8_t* p = nullptr;
        if (!take(1, &p))
            return;
        if (!fPending)
            return fail("attribute identifier with no value");
        fAttributes.push_back({p[0], std::move(fValue)});
        fPending = false;
    }

    void readOperator(uint8_t code) {
        if (fPending)
            return fail("value with no attribute identifier before an operator");
        fResult.ops.push_back({code, std::move(fAttributes), false, {}});
        fAttributes.clear();
        if (code == 0x46)
            readVendorData(fResult.ops.back());
    }

    // Extension 0x7A711003 carries VUDataLength bytes straight after the
    // operator, without an embedded-data length.
    void readVendorData(XLOp& op) {
        const XLAttr* length = nullptr;
        bool dataExtension = false;
        for (const XLAttr& attr : op.attributes) {
            if (attr.id == 0x91 && attr.value.elements == std::vector<double>{0x7A711003})
                dataExtension = true;
            if (attr.id == 0x92)
                length = &attr;
        }
        if (!dataExtension)
            return;
        if (!length || length->value.tag != 0xC2)
            return fail("data extension without a uint32 VUDataLength");
        attachData(op, static_cast<size_t>(length->value.elements[0]));
    }

    void readEmbedded(unsigned lengthSize) {
        if (fPending || !fAttributes.empty())
            return fail("embedded data after attributes");
        if (fResult.ops.empty() || fResult.ops.back().hasData)
            return fail("embedded data without an operator");
        const uint8_t* p = nullptr;
        if (!take(lengthSize, &p))
            return;
        attachData(fResult.ops.back(), unsignedLE(p, lengthSize));
    }

    void attachData(XLOp& op, size_t length) {
        const uint8_t* p = nullptr;
        if (!take(length, &p))
            return;
        op.hasData = true;
        op.data.assign(p, p + length);
    }

    std::span<const uint8_t> fBytes;
    size_t fAt = 0;
    XLReadResult fResult;
    XLValue fValue;
    bool fPending = false;
    std::vector<XLAttr> fAttributes;
};

}  // namespace

XLReadResult readXL(std::span<const uint8_t> bytes) {
    return Reader(bytes).read();
}

void PrintTo(const XLValue& value, std::ostream* out) {
    *out << "tag " << std::hex << int{value.tag} << std::dec << " [";
    for (size_t i = 0; i < value.elements.size(); ++i)
        *out << (i ? " " : "") << value.elements[i];
    *out << "]";
}

void PrintTo(const XLAttr& attr, std::ostream* out) {
    *out << "attr " << std::hex << int{attr.id} << std::dec << " = ";
    PrintTo(attr.value, out);
}

void PrintTo(const XLOp& op, std::ostream* out) {
    *out << "op " << std::hex << int{op.code} << std::dec << " {";
    for (const XLAttr& attr : op.attributes) {
        *out << " ";
        PrintTo(attr, out);
        *out << ";";
    }
    *out << " }";
    if (op.hasData)
        *out << " + " << op.data.size() << " data bytes";
}
