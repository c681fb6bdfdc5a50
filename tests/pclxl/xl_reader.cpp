#include "tests/pclxl/xl_reader.h"

#include "tests/pclxl/xl_protocol.h"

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
    if (kind > 5 || (group != xltype::kUByte && group != xltype::kUByteArray && group != xltype::kUByteXY &&
                     group != xltype::kUByteBox))
        return {};
    static constexpr unsigned kSizes[] = {1, 2, 4, 2, 4, 4};
    TagInfo info;
    info.known = true;
    info.elementSize = kSizes[kind];
    info.isSigned = kind == 3 || kind == 4;
    info.isReal = kind == 5;
    info.fixedCount = group == xltype::kUByte ? 1 : group == xltype::kUByteXY ? 2 : group == xltype::kUByteBox ? 4 : 0;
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
        if (byte == xltype::kAttributeId)
            return readAttributeId();
        if (byte == xltype::kDataLength || byte == xltype::kDataLengthByte)
            return readEmbedded(byte == xltype::kDataLength ? 4 : 1);
        if (byte >= xlop::kBeginSession && byte <= xlop::kPassThrough)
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
            // A printer takes an array's length as a ubyte or a uint16.
            if (!take(1, &p))
                return;
            if (p[0] != xltype::kUByte && p[0] != xltype::kUInt16)
                return fail("array count is neither a ubyte nor a uint16");
            const unsigned countSize = p[0] == xltype::kUByte ? 1 : 2;
            if (!take(countSize, &p))
                return;
            count = unsignedLE(p, countSize);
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
        if (code == xlop::kVendorUnique)
            readVendorData(fResult.ops.back());
    }

    // Extension 0x7A711003 carries VUDataLength bytes straight after the
    // operator, without an embedded-data length.
    void readVendorData(XLOp& op) {
        const XLAttr* length = nullptr;
        bool dataExtension = false;
        for (const XLAttr& attr : op.attributes) {
            if (attr.id == xlattr::kVUExtension && attr.value.elements == std::vector<double>{0x7A711003})
                dataExtension = true;
            if (attr.id == xlattr::kVUDataLength)
                length = &attr;
        }
        if (!dataExtension)
            return;
        if (!length || length->value.tag != xltype::kUInt32)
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

namespace {

// Operators that mark the page, which a printer takes only inside one.
bool drawsOnPage(uint8_t code) {
    return code == xlop::kPaintPath ||
           (code >= xlop::kArcPath && code <= xlop::kRoundRectanglePath && code != xlop::kSetColorTrapping &&
            code != xlop::kSetAdaptiveHalftoning) ||
           code == xlop::kText || code == xlop::kTextPath;
}

const XLAttr* findAttr(const XLOp& op, uint8_t id) {
    for (const XLAttr& attr : op.attributes) {
        if (attr.id == id)
            return &attr;
    }
    return nullptr;
}

}  // namespace

double attrValue(const XLOp& op, uint8_t id) {
    const XLAttr* attr = findAttr(op, id);
    return attr && !attr->value.elements.empty() ? attr->value.elements[0] : -1;
}

std::string checkNesting(const std::vector<XLOp>& ops) {
    enum class Block { kNone, kImage, kPattern, kScan };
    bool session = false, source = false, page = false;
    Block block = Block::kNone;
    for (size_t i = 0; i < ops.size(); ++i) {
        const uint8_t code = ops[i].code;
        auto wrong = [&](const char* why) { return std::string(why) + " at operator " + std::to_string(i); };
        switch (code) {
        case xlop::kBeginSession:
            if (session)
                return wrong("BeginSession inside a session");
            session = true;
            break;
        case xlop::kOpenDataSource:
            if (!session || source)
                return wrong("OpenDataSource outside a session or twice");
            source = true;
            break;
        case xlop::kBeginPage:
            if (!source || page || block != Block::kNone)
                return wrong("BeginPage outside the data source or inside a page");
            page = true;
            break;
        case xlop::kEndPage:
            if (!page || block != Block::kNone)
                return wrong("EndPage outside a page or with a block open");
            page = false;
            break;
        case xlop::kCloseDataSource:
            if (!source || page || block != Block::kNone)
                return wrong("CloseDataSource with a page or block open");
            source = false;
            break;
        case xlop::kEndSession:
            if (!session || source)
                return wrong("EndSession with the data source open");
            session = false;
            break;
        case xlop::kBeginImage:
        case xlop::kBeginScan:
            if (!page || block != Block::kNone)
                return wrong("image or scan begun outside a page or inside a block");
            block = code == xlop::kBeginImage ? Block::kImage : Block::kScan;
            break;
        case xlop::kBeginRastPattern:
            if (!source || block != Block::kNone)
                return wrong("raster pattern begun outside the data source or inside a block");
            block = Block::kPattern;
            break;
        case xlop::kReadImage:
        case xlop::kEndImage:
            if (block != Block::kImage)
                return wrong("image data outside an image");
            if (code == xlop::kEndImage)
                block = Block::kNone;
            break;
        case xlop::kReadRastPattern:
        case xlop::kEndRastPattern:
            if (block != Block::kPattern)
                return wrong("pattern data outside a raster pattern");
            if (code == xlop::kEndRastPattern)
                block = Block::kNone;
            break;
        case xlop::kScanLineRel:
        case xlop::kEndScan:
            if (block != Block::kScan)
                return wrong("scan line outside a scan");
            if (code == xlop::kEndScan)
                block = Block::kNone;
            break;
        default:
            if (block != Block::kNone)
                return wrong("operator inside an image, pattern or scan block");
            if (drawsOnPage(code) && !page)
                return wrong("drawing outside a page");
            if (!source && code != xlop::kComment)
                return wrong("operator outside the data source");
            break;
        }
    }
    if (session || source || page || block != Block::kNone)
        return "the stream ends with something open";
    return {};
}

XLPointRun decodePointRun(const XLOp& op) {
    XLPointRun run;
    if (op.code != xlop::kLineRelPath && op.code != xlop::kBezierRelPath)
        return run;
    const double count = attrValue(op, xlattr::kNumberOfPoints);
    const double type = attrValue(op, xlattr::kPointType);
    if (count < 0 || (type != 1 && type != 3) || !op.hasData)
        return run;
    const size_t points = static_cast<size_t>(count);
    const size_t size = type == 1 ? 2 : 4;
    if (op.data.size() != points * size)
        return run;
    for (size_t i = 0; i < points; ++i) {
        const uint8_t* p = op.data.data() + i * size;
        if (type == 1)
            run.steps.push_back({static_cast<int8_t>(p[0]), static_cast<int8_t>(p[1])});
        else
            run.steps.push_back({static_cast<int16_t>(p[0] | p[1] << 8), static_cast<int16_t>(p[2] | p[3] << 8)});
    }
    run.pointType = static_cast<uint8_t>(type);
    run.ok = true;
    return run;
}
