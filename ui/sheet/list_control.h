// A list box of a dialog as small records: GListControl sends binders'
// requests to it by name; GListSelection reads the selected items of a
// multiple-selection list. Records bound to a control the dialog lacks act
// on nothing.
#pragma once

#include "platform/user/window_messages.h"

#include <string>
#include <vector>

class GListControl {
public:
    void bind(HWND dialog, DWORD controlId) {
        fDialog = dialog;
        fControlId = controlId;
    }

    void clear();
    int count() const;
    /// The new item's index, or -1.
    int addString(const std::u16string& text);
    /// Adds the item and, when it was added, attaches `data` to it.
    int addItem(const std::u16string& text, SHORT data);
    void deleteItem(int index);
    void setHorizontalExtent(int pixels);
    /// The selected index, or -1.
    int selection() const;
    void select(int index);
    LPARAM itemData(int index) const;
    void setItemData(int index, LPARAM data);
    /// Deletes the first item whose text equals; answers its index or -1.
    int removeByText(const std::u16string& text);
    /// Selects the first item whose text equals; answers its index or -1.
    int selectByText(const std::u16string& text);
    /// The selected item's text; false (out empty) when none is selected or
    /// it cannot be read.
    bool selectedText(std::u16string& out) const;

    HWND dialog() const { return fDialog; }
    DWORD controlId() const { return fControlId; }

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    int findText(const std::u16string& text) const;

    HWND fDialog = nullptr;
    DWORD fControlId = 0;
};

class GListSelection {
public:
    void bind(HWND dialog, DWORD controlId) {
        fDialog = dialog;
        fControlId = controlId;
    }

    /// Reads the selected indexes; answers how many there are (0 for a
    /// list that does not allow several).
    int read();
    /// The i-th selected index of the last read, or -1 past the count.
    int index(int i) const;
    /// The text of item `index` of the list; false (out empty) when it
    /// cannot be read.
    bool itemText(int index, std::u16string& out) const;

    int count() const { return static_cast<int>(fIndexes.size()); }

private:
    HWND fDialog = nullptr;
    DWORD fControlId = 0;
    std::vector<int> fIndexes;
};
