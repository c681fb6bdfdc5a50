/*
 * Records an open-file request and writes the queued answer into the caller's structure. The
 * request is recorded before the answer is examined, so cancelled calls are recorded too. The
 * outputs are written together at the end, so a FALSE return leaves the structure unchanged.
 */
#include "platform/user/file_dialogs.h"

#include "platform/user/automation_records.h"
#include "platform/user/window_calls.h"

#include <string>

namespace {

/// The filter's pairs with '|' in place of each NUL.
std::u16string filterText(const WCHAR* filter) {
    std::u16string text;
    // Each step skips one string and its NUL; the empty string made by the closing second NUL ends
    // the loop.
    for (const WCHAR* p = filter; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
        if (!text.empty())
            text += u'|';
        text += p;
    }
    return text;
}

/// The answer as the file buffer holds it.
std::u16string fileText(const OpenFileAnswer& answer, bool several, WORD& nameOffset) {
    std::u16string directory = answer.directory;
    // Without multiple selection, only the first name is used. Directory "C:\data" and name
    // "a.txt" join into one path with offset 8, where the name starts.
    if (answer.names.size() == 1 || !several) {
        if (!directory.empty() && directory.back() != u'\\')
            directory += u'\\';
        nameOffset = static_cast<WORD>(directory.size());
        return directory + (answer.names.empty() ? u"" : answer.names.front()) + u'\0';
    }
    std::u16string text = directory + u'\0';
    nameOffset = static_cast<WORD>(text.size());
    for (const std::u16string& name : answer.names)
        text += name + u'\0';
    return text;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) {
    if (!dialog)
        return FALSE;
    OpenFileCall call;
    call.structSize = dialog->lStructSize;
    call.title = dialog->lpstrTitle ? dialog->lpstrTitle : u"";
    call.filter = filterText(dialog->lpstrFilter);
    call.initialDirectory = dialog->lpstrInitialDir ? dialog->lpstrInitialDir : u"";
    call.flags = dialog->Flags;
    call.ownerEnabled = dialog->hwndOwner && IsWindowEnabled(dialog->hwndOwner);
    const std::optional<OpenFileAnswer> answer = recordOpenFileCall(std::move(call));
    if (!answer) {
        addUiFault("GetOpenFileNameW without an answer");
        return FALSE;
    }
    if (answer->cancel || answer->names.empty())
        return FALSE;
    // The NUL-separated list needs both flags.
    const bool several = (dialog->Flags & OFN_ALLOWMULTISELECT) && (dialog->Flags & OFN_EXPLORER);
    WORD nameOffset = 0;
    const std::u16string text = fileText(*answer, several, nameOffset);
    // `text` already ends in a NUL and one more is added below, so "C:\data\a.txt", 13 characters,
    // needs nMaxFile of at least 15.
    if (!dialog->lpstrFile || text.size() + 1 > dialog->nMaxFile)
        return FALSE;
    std::copy(text.begin(), text.end(), dialog->lpstrFile);
    dialog->lpstrFile[text.size()] = u'\0';
    dialog->nFileOffset = nameOffset;
    dialog->nFilterIndex = answer->filterIndex;
    return TRUE;
}
