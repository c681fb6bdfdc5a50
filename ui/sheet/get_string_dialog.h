// The name dialog: asks for a text under a prompt; OK is enabled only once
// the text holds something besides leading blanks. The text comes back as
// typed, blanks included, also after Cancel.
#pragma once

#include "platform/user/window_messages.h"

#include <string>

class GGetStringDialog {
public:
    static constexpr WORD kDialogId = 11511;
    static constexpr WORD kPromptControl = 11513;
    static constexpr WORD kEditControl = 11514;

    /// `maxLength` 0: no limit.
    GGetStringDialog(HWND parent, int promptId, int maxLength)
        : fParent(parent), fPromptId(promptId), fMaxLength(maxLength) {}
    virtual ~GGetStringDialog() = default;

    /// Runs dialog 11511 of the resource module; answers how it ended, 0
    /// when it could not be made.
    INT_PTR run();
    virtual INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam);

    const std::u16string& text() const { return fText; }

    static INT_PTR GetStrDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void onInitDialog();
    void onEditChange();

    HWND fParent;
    HWND fWindow = nullptr;
    std::u16string fText;
    int fPromptId;
    int fMaxLength;
};
