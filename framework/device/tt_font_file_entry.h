// The base of a font-pool entry: the pooled TrueType font file it stands for
// (borrowed; the pool owns the files). The platform's font pool derives
// from it to add the face name.
#pragma once

class GTTFontFile;

class GTTFontFileEntry {
public:
    explicit GTTFontFileEntry(GTTFontFile* fontFile) : fFontFile(fontFile) {}
    virtual ~GTTFontFileEntry() = default;

    GTTFontFile* fontFile() const { return fFontFile; }
    /// The same entry, or one for the same font file.
    bool equals(const GTTFontFileEntry& other) const { return this == &other || fFontFile == other.fFontFile; }

private:
    GTTFontFile* fFontFile;
};
