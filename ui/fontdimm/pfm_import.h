// One PFM file (printer font metrics) turned into a font DIMM entry: its
// face name, the PCL selection string the printer selects it by, and the
// entry's fixed part. A matching screen font is installed on the way.
//
// Every offset the file holds is checked against the file's bytes, and
// every string must end inside the file: a file that points outside itself
// fails the import, as does one whose string runs off its end.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>
#include <string>
#include <vector>

class GPdl;

class GPFMImport {
public:
    /// `writer` (borrowed, may be null) judges selections by its marker
    /// character; without one no selection is accepted.
    GPFMImport(std::u16string path, const GPdl* writer);

    /// Reads the file and converts it; false when it is unreadable, too
    /// large, damaged or its selection refused.
    bool import();
    /// The conversion of bytes already read; no screen font is installed.
    bool convert(std::span<const BYTE> file);

    const std::u16string& path() const { return fPath; }
    /// With " -Bd" and " -It" for bold and italic after a successful import.
    const std::string& faceName() const { return fFaceName; }
    const std::string& selection() const { return fSelection; }
    const std::vector<BYTE>& entry() const { return fEntry; }
    const std::string& errorText() const { return fErrorText; }
    bool isBangForm() const { return fBangForm; }
    bool faceRead() const { return fFaceRead; }
    /// Whether the screen font's face is among the screen's families.
    bool isInstalled() const { return fInstalled; }

    /// Files of this size or more are refused.
    static constexpr size_t kLargestFile = 64535;

private:
    /// Finds the accepted selection string at `offset` (or after it).
    bool readSelection(std::span<const BYTE> file, size_t offset);
    bool acceptsSelection(const std::string& selection) const;
    /// Adds the path to the error text; answers false.
    bool refuse();
    void makeEntry(std::span<const BYTE> file, const std::string& accepted);

    std::u16string fPath;
    const GPdl* fWriter;
    std::string fFaceName;
    std::string fSelection;
    std::vector<BYTE> fEntry;
    std::string fErrorText;
    bool fBangForm = false;
    bool fFaceRead = false;
    bool fInstalled = false;
};
