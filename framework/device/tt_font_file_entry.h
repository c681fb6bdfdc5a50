// The base of a font-pool entry: the pooled TrueType reader it stands for
// (borrowed; the pool owns the readers). The platform's font pool derives
// from it to add what identifies the face.
#pragma once

class GTTFontFileReader;

class GTTFontFileEntry {
public:
    explicit GTTFontFileEntry(GTTFontFileReader* reader) : fReader(reader) {}
    virtual ~GTTFontFileEntry() = default;

    GTTFontFileReader* reader() const { return fReader; }
    /// The same entry, or one for the same reader.
    bool equals(const GTTFontFileEntry& other) const { return this == &other || fReader == other.fReader; }

private:
    GTTFontFileReader* fReader;
};
