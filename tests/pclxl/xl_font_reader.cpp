#include "tests/pclxl/xl_font_reader.h"

#include "tests/pclxl/xl_protocol.h"

namespace {

constexpr uint16_t kDefault = 0xFFFF;

const XLAttr* find(const XLOp& op, uint8_t id) {
    for (const XLAttr& attr : op.attributes) {
        if (attr.id == id)
            return &attr;
    }
    return nullptr;
}

uint32_t bigEndian(const std::vector<uint8_t>& data, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | data[at + i];
    return value;
}

}  // namespace

std::string attrText(const XLOp& op, uint8_t id) {
    std::string text;
    if (const XLAttr* attr = find(op, id)) {
        for (double element : attr->value.elements)
            text += static_cast<char>(static_cast<uint8_t>(element));
    }
    return text;
}

std::vector<double> attrArray(const XLOp& op, uint8_t id) {
    const XLAttr* attr = find(op, id);
    return attr ? attr->value.elements : std::vector<double>{};
}

XLFontTable readFontTable(const std::vector<XLOp>& ops, const std::set<std::string>& resident) {
    XLFontTable table;
    std::string headerOf;  // the font whose header is open
    std::string charsOf;   // the font BeginChar opened
    std::string current;   // the font SetFont chose on this page
    XLDownloadedFont building;
    for (size_t i = 0; i < ops.size() && table.fault.empty(); ++i) {
        const XLOp& op = ops[i];
        const auto fail = [&](const std::string& why) { table.fault = why + " at operator " + std::to_string(i); };
        switch (op.code) {
        case xlop::kBeginFontHeader:
            if (!headerOf.empty() || !charsOf.empty())
                fail("BeginFontHeader inside a font block");
            else if (attrText(op, xlattr::kFontName).empty() || table.fonts.count(attrText(op, xlattr::kFontName)))
                fail("BeginFontHeader of a font already held");
            headerOf = attrText(op, xlattr::kFontName);
            building = XLDownloadedFont{headerOf, {}, {}, {}, 0};
            break;
        case xlop::kReadFontHeader:
            if (headerOf.empty())
                fail("ReadFontHeader outside a header");
            else if (!op.hasData || attrValue(op, xlattr::kFontHeaderLength) != static_cast<double>(op.data.size()))
                fail("ReadFontHeader whose length is not its data's");
            building.header.insert(building.header.end(), op.data.begin(), op.data.end());
            break;
        case xlop::kEndFontHeader:
            if (headerOf.empty())
                fail("EndFontHeader without a header");
            else if (!parseFontHeader(building.header).ok)
                fail("a font header whose segments do not end at the NULL segment");
            table.fonts[headerOf] = building;
            table.defined.push_back(headerOf);
            headerOf.clear();
            break;
        case xlop::kBeginChar:
            if (!charsOf.empty() || !headerOf.empty() || !table.fonts.count(attrText(op, xlattr::kFontName)))
                fail("BeginChar of a font not held or inside a block");
            charsOf = attrText(op, xlattr::kFontName);
            break;
        case xlop::kReadChar: {
            if (charsOf.empty()) {
                fail("ReadChar outside BeginChar");
                break;
            }
            if (!op.hasData || attrValue(op, xlattr::kCharDataSize) != static_cast<double>(op.data.size()) ||
                attrValue(op, xlattr::kCharCode) < 0) {
                fail("ReadChar whose size is not its data's");
                break;
            }
            XLDownloadedFont& font = table.fonts[charsOf];
            const auto code = static_cast<uint16_t>(attrValue(op, xlattr::kCharCode));
            font.chars[code] = op.data;
            if (code == kDefault)
                font.defaults.push_back(op.data);
            ++font.readChars;
            break;
        }
        case xlop::kEndChar:
            if (charsOf.empty())
                fail("EndChar without BeginChar");
            charsOf.clear();
            break;
        case xlop::kRemoveFont: {
            const std::string name = attrText(op, xlattr::kFontName);
            if (!table.fonts.count(name))
                fail("RemoveFont of a font not held");
            table.fonts.erase(name);
            table.removed.push_back(name);
            if (name == current)
                current.clear();
            break;
        }
        case xlop::kSetFont: {
            const std::string name = attrText(op, xlattr::kFontName);
            if (!table.fonts.count(name) && !resident.count(name))
                fail("SetFont of a font the printer lacks: " + name);
            current = name;
            ++table.setFonts;
            break;
        }
        case xlop::kText: {
            ++table.texts;
            if (current.empty() || (!table.fonts.count(current) && !resident.count(current))) {
                fail("Text without a font the printer holds");
                break;
            }
            if (resident.count(current))
                break;
            const XLDownloadedFont& font = table.fonts.at(current);
            for (double code : attrArray(op, xlattr::kTextData)) {
                if (!font.chars.count(static_cast<uint16_t>(code)) && !font.chars.count(kDefault)) {
                    fail("Text with code " + std::to_string(static_cast<unsigned>(code)) + " that " + current +
                         " lacks");
                    break;
                }
            }
            break;
        }
        case xlop::kEndPage:
            current.clear();
            break;
        default:
            break;
        }
    }
    if (table.fault.empty() && (!headerOf.empty() || !charsOf.empty()))
        table.fault = "a font block left open";
    return table;
}

XLFontHeader parseFontHeader(const std::vector<uint8_t>& header) {
    XLFontHeader parsed;
    if (header.size() < 8)
        return parsed;
    parsed.format = header[0];
    parsed.symbolSet = static_cast<uint16_t>(bigEndian(header, 2, 2));
    parsed.scaling = header[4];
    parsed.count = static_cast<uint16_t>(bigEndian(header, 6, 2));
    size_t at = 8;
    while (header.size() - at >= 6) {
        XLFontSegment segment;
        segment.tag = std::string(header.begin() + static_cast<std::ptrdiff_t>(at),
                                  header.begin() + static_cast<std::ptrdiff_t>(at + 2));
        const uint32_t size = bigEndian(header, at + 2, 4);
        at += 6;
        if (size > header.size() - at)
            return parsed;
        segment.data.assign(header.begin() + static_cast<std::ptrdiff_t>(at),
                            header.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        const bool last = segment.tag == "\xFF\xFF";
        parsed.segments.push_back(std::move(segment));
        if (last) {
            parsed.ok = at == header.size() && size == 0;
            return parsed;
        }
    }
    return parsed;
}

XLTrueTypeChar parseTrueTypeChar(const std::vector<uint8_t>& data) {
    XLTrueTypeChar parsed;
    if (data.size() < 6 || data[0] != 1 || data[1] > 2)
        return parsed;
    parsed.charClass = data[1];
    // The glyph index follows the metrics the class carries; the size field
    // counts itself and what follows it.
    constexpr size_t kGlyphAt[] = {4, 8, 10};
    const size_t glyphAt = kGlyphAt[parsed.charClass];
    if (data.size() < glyphAt + 2 || bigEndian(data, 2, 2) != data.size() - 2)
        return parsed;
    if (parsed.charClass >= 1) {
        parsed.leftSideBearing = static_cast<int16_t>(bigEndian(data, 4, 2));
        parsed.advance = static_cast<uint16_t>(bigEndian(data, 6, 2));
    }
    if (parsed.charClass == 2)
        parsed.topSideBearing = static_cast<int16_t>(bigEndian(data, 8, 2));
    parsed.glyph = static_cast<uint16_t>(bigEndian(data, glyphAt, 2));
    parsed.outline.assign(data.begin() + static_cast<std::ptrdiff_t>(glyphAt + 2), data.end());
    parsed.ok = true;
    return parsed;
}

XLTrueTypeChar heldGlyph(const XLDownloadedFont& font, uint16_t glyph) {
    std::vector<const std::vector<uint8_t>*> held;
    for (const auto& entry : font.chars)
        held.push_back(&entry.second);
    for (const std::vector<uint8_t>& data : font.defaults)
        held.push_back(&data);
    for (const std::vector<uint8_t>* data : held) {
        if (XLTrueTypeChar parsed = parseTrueTypeChar(*data); parsed.ok && parsed.glyph == glyph)
            return parsed;
    }
    return {};
}
