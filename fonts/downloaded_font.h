// What a writer has put into printer memory for one font: the download's
// name, kind, size and glyphs, and when it was last used. A writer makes one
// record per download and hands out counted references to it: one held by
// the font's body, one by the writer's list. `release` gives the printer
// memory back (the record stays); the last reference deletes the record.
//
// Each writer subclasses the record and the reference and gives the three
// writer values their meaning: the download's capacity (`writerShort`), the
// code type of its glyphs (`writerMode`) and the printer-resident font that
// stands in (`writerLong`).
#pragma once

#include "framework/settings/sparse_bit_set.h"
#include "platform/toolsh/cstring.h"
#include "platform/win32/windows_types.h"

#include <cstdint>

class GPdl;

class GDownloadedFont {
public:
    /// `kind` values.
    enum : LONG { kNone = 0, kResidentStandsIn = 1, kBitmapGlyphs = 2, kTrueTypeData = 3 };

    /// `writer` (borrowed, null allowed) makes the download and is charged
    /// for it.
    explicit GDownloadedFont(GPdl* writer) : fWriter(writer) {}
    GDownloadedFont(const GDownloadedFont&) = delete;
    GDownloadedFont& operator=(const GDownloadedFont&) = delete;
    virtual ~GDownloadedFont() = default;

    /// The list that held the record is gone.
    virtual void clearListed() { fListed = 0; }
    virtual void setKind(LONG kind) { fKind = kind; }
    /// Adds to the bytes and charges them to the writer's budget.
    virtual void addBytes(DWORD n);
    virtual void setWriterLong(std::intptr_t value) { fWriterLong = value; }
    /// Takes a download that holds printer memory off the printer (unless a
    /// resident font stood in) and gives its bytes back to the writer's
    /// budget; bytes, glyph count and glyphs are cleared. Nothing happens to
    /// a record without bytes; without a writer nothing is sent or charged.
    virtual void release();
    virtual void setWriterShort(SHORT value) { fWriterShort = value; }
    /// Answers `n`.
    virtual WORD addGlyphCount(WORD n);
    virtual void setStamp(DWORD stamp) { fStamp = stamp; }
    virtual void setWriterMode(LONG mode) { fWriterMode = mode; }
    virtual void markGlyph(DWORD code) { fGlyphs.set(code); }
    virtual void unmarkGlyph(DWORD code) { fGlyphs.reset(code); }

    virtual LONG kind() const { return fKind; }
    virtual DWORD bytes() const { return fBytes; }
    virtual LONG listed() const { return fListed; }
    virtual std::intptr_t writerLong() const { return fWriterLong; }
    virtual DWORD stamp() const { return fStamp; }
    virtual SHORT writerShort() const { return fWriterShort; }
    virtual WORD glyphCount() const { return fGlyphCount; }
    virtual LONG writerMode() const { return fWriterMode; }
    virtual int isGlyphMarked(DWORD code) const { return fGlyphs.test(code); }
    /// Calls `visitor` for each downloaded code in ascending order; answers
    /// the last answer, 0 when there is none.
    virtual int forEachGlyph(GSparseBitSet::Visitor visitor, void* userValue) const {
        return fGlyphs.forEach(visitor, userValue);
    }

    const RWCString& name() const { return fName; }
    void setName(const RWCString& name) { fName = name; }
    GPdl* writer() const { return fWriter; }
    SHORT useCount() const { return fUseCount; }

private:
    friend class GDownloadedFontRef;

    GPdl* fWriter;  // borrowed
    RWCString fName;
    // Pointer-wide, so that a writer can keep a resident font's description.
    std::intptr_t fWriterLong = 0;
    LONG fListed = 1;
    SHORT fWriterShort = -1;
    WORD fGlyphCount = 0;
    DWORD fBytes = 0;
    DWORD fStamp = 0;
    LONG fKind = kNone;
    LONG fWriterMode = 0;
    GSparseBitSet fGlyphs;
    SHORT fUseCount = 0;
};

/// One counted reference to a record; every operation goes to the record.
class GDownloadedFontRef {
public:
    /// Refers to `record` (not null) and counts itself in its use count.
    explicit GDownloadedFontRef(GDownloadedFont* record);
    GDownloadedFontRef& operator=(const GDownloadedFontRef&) = delete;
    /// The last reference deletes the record.
    virtual ~GDownloadedFontRef();

    /// A new reference of the writer's own class to the same record.
    virtual GDownloadedFontRef* clone() const = 0;

    virtual LONG kind() const { return fRecord->kind(); }
    virtual DWORD bytes() const { return fRecord->bytes(); }
    virtual std::intptr_t writerLong() const { return fRecord->writerLong(); }
    virtual SHORT writerShort() const { return fRecord->writerShort(); }
    virtual WORD glyphCount() const { return fRecord->glyphCount(); }
    virtual DWORD stamp() const { return fRecord->stamp(); }
    virtual LONG writerMode() const { return fRecord->writerMode(); }
    virtual int isGlyphMarked(DWORD code) const { return fRecord->isGlyphMarked(code); }
    virtual int forEachGlyph(GSparseBitSet::Visitor visitor, void* userValue) const {
        return fRecord->forEachGlyph(visitor, userValue);
    }
    virtual LONG listed() const { return fRecord->listed(); }
    virtual void clearListed() { fRecord->clearListed(); }
    virtual void setKind(LONG kind) { fRecord->setKind(kind); }
    virtual void addBytes(DWORD n) { fRecord->addBytes(n); }
    virtual void setWriterLong(std::intptr_t value) { fRecord->setWriterLong(value); }
    virtual void release() { fRecord->release(); }
    virtual void setWriterShort(SHORT value) { fRecord->setWriterShort(value); }
    virtual WORD addGlyphCount(WORD n) { return fRecord->addGlyphCount(n); }
    virtual void setStamp(DWORD stamp) { fRecord->setStamp(stamp); }
    virtual void setWriterMode(LONG mode) { fRecord->setWriterMode(mode); }
    virtual void markGlyph(DWORD code) { fRecord->markGlyph(code); }
    virtual void unmarkGlyph(DWORD code) { fRecord->unmarkGlyph(code); }

    const RWCString& name() const { return fRecord->name(); }
    void setName(const RWCString& name) { fRecord->setName(name); }
    GDownloadedFont* record() const { return fRecord; }

protected:
    /// Another reference to the same record, for `clone`.
    GDownloadedFontRef(const GDownloadedFontRef& other);

private:
    GDownloadedFont* fRecord;  // shared, counted through its use count
};
