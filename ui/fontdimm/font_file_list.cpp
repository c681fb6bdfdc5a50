#include "ui/fontdimm/font_file_list.h"

#include "platform/win32/file_search.h"

GFontFileList::GFontFileList(const std::u16string& directory, const std::u16string& pattern)
    : fDirectory(directory) {
    if (!fDirectory.empty() && fDirectory.back() != u'\\')
        fDirectory += u'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((fDirectory + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        fNames.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
}
