// A module's resources, read from a text file: strings, dialog templates,
// bitmaps (image files named relative to the resource file) and a version
// block. A library's resources are the file of its stem beside it
// (libpdui5.so: libpdui5.rc); see resource_modules.h.
//
// Grammar, one item a line; words are separated by blanks, texts are in
// double quotes (UTF-8, with \" \\ \n \t), numbers are decimal or 0x hex,
// '#' starts a comment line:
//   string ID "text"
//   bitmap ID "file.png"
//   cursor ID "file.cur"
//   version LANGUAGE CODEPAGE
//   version-string NAME "value"
//   dialog ID X Y CX CY STYLE "caption"
//     font POINTS "face"
//     control ID CLASS STYLE X Y CX CY "text" [group]
//   end
// A control's class is one of the platform's dialog classes (button, edit,
// static, listbox, combobox, scrollbar, msctls_updown32; any case). A file
// that breaks the grammar is refused with the number of the first bad line.
#pragma once

#include "platform/win32/windows_types.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DialogControl {
    WORD id = 0;
    /// Lower case, as listed above.
    std::string className;
    DWORD style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::u16string text;
};

struct DialogTemplate {
    LONG x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    std::u16string caption;
    WORD fontPoints = 8;
    std::u16string fontFace = u"MS Shell Dlg";
    std::vector<DialogControl> controls;
};

struct VersionResource {
    bool present = false;
    WORD language = 0;
    WORD codePage = 0;
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

/// The style bit that starts a group of controls.
constexpr DWORD kGroupStyle = 0x00020000;

/// Coordinates and sizes beyond this are refused.
constexpr LONG kMaxResourceCoordinate = 32767;
/// Texts longer than this (in UTF-16 units) are refused.
constexpr size_t kMaxResourceText = 4096;

struct ResourceFile {
    std::map<WORD, std::u16string> strings;
    std::map<WORD, DialogTemplate> dialogs;
    /// Host paths of the image files.
    std::map<WORD, std::string> bitmaps;
    /// Host paths of the cursor files (never read: a cursor is only shown).
    std::map<WORD, std::string> cursors;
    VersionResource version;
};

struct ResourceReading {
    std::unique_ptr<ResourceFile> file;
    /// "line N: what is wrong" when the file is refused.
    std::string error;
};

/// Reads the text of a resource file; image paths are resolved against
/// `directory`. Nothing is answered unless the whole text is well formed.
ResourceReading readResourceText(std::string_view text, const std::string& directory);
/// Reads the file at the host path.
ResourceReading readResourceFile(const std::string& path);
