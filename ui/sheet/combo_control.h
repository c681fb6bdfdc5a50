// A combo box of a dialog as a small record: the messages binders send to
// it, by name. A record bound to a control the dialog lacks acts on
// nothing: counts and indexes answer 0 or -1, texts are empty.
#pragma once

#include "platform/user/window_messages.h"

#include <string>

class GComboControl {
public:
    void bind(HWND dialog, WORD controlId) {
        fDialog = dialog;
        fControlId = controlId;
    }

    void clear();
    int count() const;
    /// The new item's index, or -1.
    int addString(const std::u16string& text);
    /// Adds the item and, when it was added, attaches `data` to it.
    int addItem(const std::u16string& text, LPARAM data);
    /// The selected index, or -1.
    int selection() const;
    void select(int index);
    LPARAM itemData(int index) const;
    void setItemData(int index, LPARAM data);
    void limitText(int characters);
    /// Selects the first item holding `data`; answers its index or -1.
    int selectByData(LPARAM data);
    /// Selects the first item whose text equals the text exactly (the
    /// narrow text is widened in the ANSI code page); answers its index or
    /// -1.
    int selectByText(const std::string& text);
    /// The selected item's data, or -1 when nothing is selected.
    LPARAM selectedData() const;
    /// The selected item's text (ANSI code page); 0 when nothing is selected
    /// or its text cannot be read.
    int selectedText(std::string& out) const;
    /// The control's own text (its edit field), ANSI code page.
    void windowText(std::string& out) const;
    /// Sets the control's text only when it differs.
    void setText(const std::u16string& text);

    HWND dialog() const { return fDialog; }
    WORD controlId() const { return fControlId; }

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool itemText(int index, std::u16string& out) const;

    HWND fDialog = nullptr;
    WORD fControlId = 0;
};
