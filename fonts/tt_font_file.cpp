/*
 * Passes font queries on to a shared reader while holding that reader's lock, and keeps the reader
 * alive through a use count. Constructors add a use and the destructor gives it back, through the
 * pool as long as the pool that made the handle is still the current one. Queries go through
 * `locked`, which runs a lambda on the reader, or answers a zero value when the handle has none.
 * Storing writes only the reader's key and generation, and restoring looks the reader up again by
 * that pair.
 */
#include "fonts/tt_font_file.h"

#include "fonts/tt_font_pool.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr LONG kTTFontFileVersion = 1;

}  // namespace

// The count lives in the reader and handles on other threads change it too, so reading it and
// writing it back happen under one lock; otherwise two handles made at once could count as one.
GTTFontFile::GTTFontFile(GTTFontPool* pool, GTTFontFileReader* reader) : fPool(pool), fReader(reader) {
    if (!fReader)
        return;
    fReader->lock();
    fReader->setUseCount(static_cast<SHORT>(fReader->useCount() + 1));
    fReader->unlock();
}

// Copies no font data: both handles point to one reader, whose count goes from, say, 1 to 2, and
// each handle gives back its own use.
GTTFontFile::GTTFontFile(const GTTFontFile& other) : MPersistent(other), fPool(other.fPool), fReader(other.fReader) {
    if (!fReader)
        return;
    fReader->lock();
    fReader->setUseCount(static_cast<SHORT>(fReader->useCount() + 1));
    fReader->unlock();
}

// The pool that made the handle gives the use back; when that pool is gone
// (the driver was disabled first) the handle lets go of the reader itself.
GTTFontFile::~GTTFontFile() {
    if (!fReader)
        return;
    if (fPool && fPool == GTTFontPool::instance()) {
        fPool->release(fReader);
        return;
    }
    fReader->lock();
    const SHORT left = static_cast<SHORT>(fReader->useCount() - 1);
    fReader->setUseCount(left);
    fReader->unlock();
    // The lock belongs to the reader, so it is released before the reader is deleted. With two
    // handles left, the first brings the count from 2 to 1 and the reader stays; the second brings
    // it to 0 and deletes it.
    if (left <= 0)
        delete fReader;
}

// `Result` is deduced from `none`, which is why callers pass `DWORD{0}` or `WORD{0}`: a plain 0
// would turn the answer into an int. An operation should work on the reader it is given and not
// call back into the handle, which would take the lock a second time.
template <class Result, class Operation>
Result GTTFontFile::locked(Result none, Operation operation) {
    if (!fReader)
        return none;
    fReader->lock();
    Result result = operation(*fReader);
    fReader->unlock();
    return result;
}

// ---- persistence ----

std::uint32_t GTTFontFile::binaryStoreSize() const {
    // Version, key and generation take 4 bytes each; a field added to `saveGuts` has to be counted
    // here too.
    return MPersistent::binaryStoreSize() + 12;
}

// A handle without a reader stores a key no reader has, so that its
// restore, which always reads a key and a generation, finds none.
void GTTFontFile::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kTTFontFileVersion;
    DWORD key = kNoReader;
    DWORD generation = 0;
    // Key and generation are copied under one lock so that they belong together, and the stream is
    // written only after the lock is released.
    if (fReader) {
        fReader->lock();
        key = fReader->key();
        generation = fReader->generation();
        fReader->unlock();
    }
    out << key << generation;
}

void GTTFontFile::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kTTFontFileVersion))
        return;
    DWORD key = 0;
    DWORD generation = 0;
    in >> key >> generation;
    // The stored values are read before this test, so the stream stands behind them either way. A
    // handle that already has a reader keeps it, since replacing the pointer would lose the use it
    // has to give back.
    if (!in.good() || fReader)
        return;
    fPool = GTTFontPool::instance();
    if (fPool && key != kNoReader)
        fReader = fPool->find(key, generation);
}

bool GTTFontFile::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    GTTFontFileReader* theirs = static_cast<const GTTFontFile&>(*other).fReader;
    // Also holds when neither handle has a reader. Settling it here means that a reader shared by
    // both handles is not locked twice by one call.
    if (fReader == theirs)
        return true;
    if (!fReader || !theirs)
        return false;
    fReader->lock();
    theirs->lock();
    const bool equal = fReader->equalContents(theirs);
    theirs->unlock();
    fReader->unlock();
    return equal;
}

// ---- the reader's operations ----

int GTTFontFile::isUsable(void* font) {
    return locked(0, [&](GTTFontFileReader& r) { return r.hasRequiredTables(font); });
}

// The outputs are zeroed outside the lambda because the lambda does not run when there is no
// reader.
int GTTFontFile::underlineMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    return locked(0, [&](GTTFontFileReader& r) { return r.underlineMetrics(font, value, position, thickness); });
}

int GTTFontFile::strikeoutMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    return locked(0, [&](GTTFontFileReader& r) { return r.strikeoutMetrics(font, value, position, thickness); });
}

DWORD GTTFontFile::readTablePartAt(void* font, DWORD index, DWORD offset, int mayCache, BYTE* destination,
                                   DWORD length) {
    return locked(DWORD{0}, [&](GTTFontFileReader& r) {
        return r.readTablePartAt(font, index, offset, mayCache, destination, length);
    });
}

DWORD GTTFontFile::readTableAt(void* font, DWORD index, int mayCache, std::unique_ptr<GBuffer>& out) {
    out.reset();
    return locked(DWORD{0}, [&](GTTFontFileReader& r) { return r.readTableAt(font, index, mayCache, out); });
}

DWORD GTTFontFile::tableLengthAt(void* font, DWORD index) {
    return locked(DWORD{0}, [&](GTTFontFileReader& r) { return r.tableLengthAt(font, index); });
}

DWORD GTTFontFile::readGlyph(void* font, int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) {
    out.reset();
    return locked(DWORD{0}, [&](GTTFontFileReader& r) { return r.readGlyph(font, mayCache, glyph, out); });
}

// An answer of 0 stands for failure but is also the true offset of a glyph at the very start of
// `glyf`.
DWORD GTTFontFile::glyphOffset(void* font, DWORD glyph) {
    return locked(DWORD{0}, [&](GTTFontFileReader& r) { return r.glyphOffset(font, glyph); });
}

// `box` is not cleared here, so its values count only after a non-zero answer.
DWORD GTTFontFile::headBoundingBox(void* font, SHORT box[4]) {
    return locked(DWORD{0}, [&](GTTFontFileReader& r) { return r.headBoundingBox(font, box); });
}

// A code whose glyph the reader keeps costs no lock.
WORD GTTFontFile::charToGlyph(void* font, int vertical, WORD code, DWORD codeType) {
    // Reads the map without the lock; the handle's counted use keeps the reader alive meanwhile. A
    // missing map, or a code not in it, falls through to the locked call, which also covers a
    // handle without a reader.
    const GCharacterMap* map = fReader ? fReader->characterMap(codeType, vertical) : nullptr;
    WORD glyph = 0;
    if (map && map->find(code, glyph))
        return glyph;
    return locked(WORD{0}, [&](GTTFontFileReader& r) { return r.charToGlyph(font, vertical, code, codeType); });
}

int GTTFontFile::prepareGlyph(void* font, DWORD glyph, DWORD code, DWORD codeType, DWORD sourceCodeType,
                              const GFontDescriptionRecord* description, int skipOutline) {
    return locked(0, [&](GTTFontFileReader& r) {
        return r.prepareGlyph(font, glyph, code, codeType, sourceCodeType, description, skipOutline);
    });
}

void GTTFontFile::cacheGlyph(DWORD glyph, std::unique_ptr<GBuffer> glyphData, std::unique_ptr<GBuffer> outline) {
    // The reader's method returns nothing but `locked` needs a value, hence the comma and the 0.
    // Without a reader the lambda does not run, and both buffers are freed when this method
    // returns.
    locked(0, [&](GTTFontFileReader& r) { return r.cacheGlyph(glyph, std::move(glyphData), std::move(outline)), 0; });
}

int GTTFontFile::cachedGlyphData(DWORD glyph, std::unique_ptr<GBuffer>& out) {
    out.reset();
    return locked(0, [&](GTTFontFileReader& r) { return r.cachedGlyphData(glyph, out); });
}

int GTTFontFile::cachedOutline(DWORD glyph, std::unique_ptr<GBuffer>& out) {
    out.reset();
    return locked(0, [&](GTTFontFileReader& r) { return r.cachedOutline(glyph, out); });
}

int GTTFontFile::preloadTables(void* font, DWORD charSet) {
    return locked(0, [&](GTTFontFileReader& r) { return r.preloadTables(font, charSet); });
}

int GTTFontFile::numGlyphs(void* font, WORD& count) {
    count = 0;
    return locked(0, [&](GTTFontFileReader& r) { return r.numGlyphs(font, count); });
}

int GTTFontFile::typoDescender(void* font, SHORT& descender) {
    descender = 0;
    return locked(0, [&](GTTFontFileReader& r) { return r.typoDescender(font, descender); });
}

int GTTFontFile::horizontalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing) {
    advance = 0;
    sideBearing = 0;
    return locked(0, [&](GTTFontFileReader& r) { return r.horizontalMetrics(font, glyph, advance, sideBearing); });
}

int GTTFontFile::verticalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing) {
    advance = 0;
    sideBearing = 0;
    return locked(0, [&](GTTFontFileReader& r) { return r.verticalMetrics(font, glyph, advance, sideBearing); });
}

DWORD GTTFontFile::glyphOutline(void* font, DWORD glyph, DWORD code, DWORD sourceCodeType) {
    return locked(DWORD{0}, [&](GTTFontFileReader& r) { return r.glyphOutline(font, glyph, code, sourceCodeType); });
}

DWORD GTTFontFile::loadGlyphData(void* font, int mayCache, DWORD glyph, DWORD code, std::unique_ptr<GBuffer>& out,
                                 DWORD reserved, DWORD sourceCodeType, const GFontDescriptionRecord* description) {
    out.reset();
    return locked(DWORD{0}, [&](GTTFontFileReader& r) -> DWORD {
        // Calls the reader's own look-up, not the handle's `cachedOutline`, because the lock is
        // already held. Look-up, load and storing the copy thus happen under one lock, and no
        // other handle can slip in between.
        if (r.cachedOutline(glyph, out))
            return out->length();
        const DWORD length = r.loadGlyphData(font, mayCache, glyph, code, out, reserved, sourceCodeType, description);
        if (length > 0 && out && !mayCache) {
            std::unique_ptr<GBuffer> copy = std::make_unique<GBuffer>(out->data(), out->length(), false);
            if (copy->makeOwned())
                r.cacheGlyph(glyph, nullptr, std::move(copy));
        }
        return length;
    });
}

void GTTFontFile::markDownloaded(DWORD deviceId) {
    if (!fReader)
        return;
    fReader->lock();
    // The device is noted before the reader is added to the pool, so a reader that first appears
    // in the downloaded collection already carries it.
    fReader->addPendingDevice(deviceId);
    fReader->unlock();
    if (fPool)
        fPool->add(fReader);
}
