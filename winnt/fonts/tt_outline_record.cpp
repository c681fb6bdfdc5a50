/*
 * Turns the engine's path of a glyph into a flat byte record. `buildOutlineRecord` fetches the
 * path, writes the header from its bounds and feeds the path's chunks in order to one
 * `OutlineWriter`. The writer carries its state from chunk to chunk, because a figure or a run of
 * lines may span several. Lengths and counts not yet known are patched in the record later. On
 * failure the record may hold a partial result, so the answer must be checked.
 */
#include "winnt/fonts/tt_outline_record.h"

#include "platform/gdi/font_objects.h"

namespace {

constexpr WORD kLineRecord = 1;
constexpr WORD kCurveRecord = 0x82;

class OutlineWriter {
public:
    OutlineWriter(XFORMOBJ* transform, std::vector<BYTE>& record) : fTransform(transform), fRecord(record) {}

    /// A 28.4 device point in design units, y up; false when the transform
    /// cannot take it back.
    bool toDesign(POINTFIX point, POINTL& design) const {
        POINTL in{point.x, point.y};
        if (!XFORMOBJ_bApplyXform(fTransform, XF_INV_LTOL, 1, &in, &design))
            return false;
        // Drops the four fraction bits, rounding to nearest with halves upward: 24 (1.5) gives 3,
        // then 4 >> 1 = 2, while 23 gives 2, then 3 >> 1 = 1. Device y grows downward, hence the
        // sign change on the next line.
        design.x = ((design.x >> 3) + 1) >> 1;
        design.y = -(((design.y >> 3) + 1) >> 1);
        return true;
    }

    bool header(SHORT emHeight, const RECTFX& bounds) {
        POINTL topLeft{};
        POINTL bottomRight{};
        if (!toDesign(POINTFIX{bounds.xLeft, bounds.yTop}, topLeft) ||
            !toDesign(POINTFIX{bounds.xRight, bounds.yBottom}, bottomRight))
            return false;
        for (LONG value : {LONG{emHeight}, topLeft.x, bottomRight.x, topLeft.y, bottomRight.y})
            put16(static_cast<WORD>(value));
        return true;
    }

    /// Walks one chunk of the path.
    bool chunk(const PATHDATA& data) {
        ULONG used = 0;
        if ((data.flags & PD_BEGINSUBPATH) && fNewFigure && data.count > 0) {
            fPolygonAt = fRecord.size();
            fPolygonOpen = true;
            // The length, filled in when the figure closes, and then the type. The chunk's first
            // point becomes the start point and belongs to no line or curve record.
            put32(0);
            put32(0);
            if (!point(data.pptfx[used++]))
                return false;
            fNewFigure = false;
            fNeedLineRecord = true;
        }
        if (data.flags & PD_BEZIERS) {
            for (; used + 3 <= data.count; used += 3) {
                put16(kCurveRecord);
                put16(3);
                for (ULONG i = 0; i < 3; ++i)
                    if (!point(data.pptfx[used + i]))
                        return false;
            }
            // Lines after a curve need a record of their own, since a line record's points must
            // lie together behind its count.
            fNeedLineRecord = true;
        } else if (used < data.count) {
            if (!linePoints(data, used))
                return false;
        }
        if ((data.flags & PD_CLOSEFIGURE) && fPolygonOpen) {
            // Counts from the polygon's own header. A start point and two line points make 8 + 8 +
            // 4 + 16 = 36 bytes.
            put32At(fPolygonAt, static_cast<DWORD>(fRecord.size() - fPolygonAt));
            fPolygonOpen = false;
            fNewFigure = fNeedLineRecord = true;
        }
        return true;
    }

private:
    bool linePoints(const PATHDATA& data, ULONG used) {
        const auto count = static_cast<WORD>(data.count - used);
        if (fNeedLineRecord) {
            fLineAt = fRecord.size();
            put16(kLineRecord);
            put16(count);
            fNeedLineRecord = false;
        } else {
            // The run continues from an earlier chunk, so its count is raised in place: 5 points
            // followed by 4 more make one record of 9.
            const WORD previous = static_cast<WORD>(fRecord[fLineAt + 2] | (fRecord[fLineAt + 3] << 8));
            fRecord[fLineAt + 2] = static_cast<BYTE>(previous + count);
            fRecord[fLineAt + 3] = static_cast<BYTE>((previous + count) >> 8);
        }
        for (; used < data.count; ++used)
            if (!point(data.pptfx[used]))
                return false;
        return true;
    }
    bool point(POINTFIX device) {
        POINTL design{};
        if (!toDesign(device, design))
            return false;
        // Moves the whole number into the upper half: 100 becomes 0x00640000 and -1 becomes
        // 0xFFFF0000.
        put32(static_cast<DWORD>(design.x) << 16);
        put32(static_cast<DWORD>(design.y) << 16);
        return true;
    }
    void put16(WORD value) {
        fRecord.push_back(static_cast<BYTE>(value));
        fRecord.push_back(static_cast<BYTE>(value >> 8));
    }
    void put32(DWORD value) {
        put16(static_cast<WORD>(value));
        put16(static_cast<WORD>(value >> 16));
    }
    void put32At(size_t at, DWORD value) {
        for (int i = 0; i < 4; ++i)
            fRecord[at + i] = static_cast<BYTE>(value >> (8 * i));
    }

    XFORMOBJ* fTransform;  // borrowed from the engine for the call
    std::vector<BYTE>& fRecord;
    bool fNewFigure = true;
    bool fNeedLineRecord = true;
    size_t fPolygonAt = 0;
    bool fPolygonOpen = false;
    // An index, not a pointer, because the vector may move its bytes as it grows.
    size_t fLineAt = 0;
};

}  // namespace

bool buildOutlineRecord(FONTOBJ* font, DWORD glyph, SHORT emHeight, std::vector<BYTE>& record) {
    record.clear();
    HGLYPH handle = glyph & 0xFFFF;
    void* data = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &handle, &data) != 1 || !data)
        return false;
    PATHOBJ* path = static_cast<GLYPHDATA*>(data)->gdf.ppo;
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    // Only an empty path has no record: a glyph standing on the baseline or
    // starting at the origin has a bound of 0 and still an outline.
    if (!path || (bounds.xLeft == bounds.xRight && bounds.yTop == bounds.yBottom))
        return false;
    OutlineWriter writer(FONTOBJ_pxoGetXform(font), record);
    if (!writer.header(emHeight, bounds))
        return false;
    PATHOBJ_vEnumStart(path);
    PATHDATA chunk{};
    BOOL more = TRUE;
    while (more) {
        // The last chunk arrives together with FALSE, so it is written before the loop tests
        // `more`.
        more = PATHOBJ_bEnum(path, &chunk);
        if (!writer.chunk(chunk))
            return false;
    }
    return true;
}
