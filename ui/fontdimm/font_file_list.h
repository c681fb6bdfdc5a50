// The names of a directory's files that match a pattern, in the order the
// file search gives them.
#pragma once

#include <string>
#include <vector>

class GFontFileList {
public:
    /// Lists `directory`'s files matching `pattern` ("*.pfm"); the two are
    /// joined with a backslash unless the directory ends with one.
    GFontFileList(const std::u16string& directory, const std::u16string& pattern);

    size_t count() const { return fNames.size(); }
    const std::u16string& name(size_t index) const { return fNames[index]; }
    /// The directory and the name joined.
    std::u16string path(size_t index) const { return fDirectory + fNames[index]; }

private:
    /// The directory with its closing backslash.
    std::u16string fDirectory;
    std::vector<std::u16string> fNames;
};
