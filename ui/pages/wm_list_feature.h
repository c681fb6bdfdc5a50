// The watermark list (378 of the edited settings) as the Effects tab, the
// Watermark Details dialog and the preview see it: a selection by name
// (383), a mode (382) and the built-in number of the selection (1112), and
// one record being edited. The record being edited is a private copy until
// it is committed; every model of a sheet shares it through the sheet's
// GWMListState, so the dialog's binders and the preview see one record.
//
// Edit states: 0 nothing edited (the selection is none), 1 a new record
// not yet named, 2 a new record with typed text, 3 an unchanged copy of
// the selected record, 4 a changed copy of it.
//
// The state lives in the context's registry, which owns it for the life of
// the sheet; the copy being edited goes when the last model does. Every
// write goes through a settings view, so the context can undo it and the
// rules and binders hear of it.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/sheet_registry.h"

#include <memory>
#include <string>

class MPersistent;
class GSettingsView;

class GWMListState : public GSheetRecord {
public:
    /// The most records the list may hold, the unnamed one included.
    static constexpr SHORT kLimit = 31;

    SHORT limit = kLimit;
    std::unique_ptr<MPersistent> current;
    SHORT editState = 0;
    SHORT useCount = 0;
};

class GWMListFeature : public GFeature {
public:
    explicit GWMListFeature(GUIContext* context);
    ~GWMListFeature() override;

    // ---- editing ----
    /// Builds the defaults into an empty list, then copies the selected
    /// record (the unnamed one when the selection names none) as the
    /// record being edited. Answers 1.
    int beginEdit();
    /// Puts a new or changed record into the list (a changed one in place
    /// of the selected record) and selects it; a record without a name is
    /// never committed.
    void commitCurrent();
    /// Removes the selected record from the list, then selects none.
    void removeSelected();
    /// Writes 382, 1112 and 383 for the name, exactly as passed.
    void selectByName(const std::string& name);
    void setBuiltinNumber(const std::string& name);
    /// The current text, or that text with " #2", " #3", ... added, so
    /// that no other record has the name.
    std::string makeUniqueName();
    /// Starts a new record from a copy of the current one.
    void startNew(const std::string& text);

    // ---- the current record ----
    void setName();
    void setText(const std::string& text);
    void setFace(const std::string& face);
    void setCharset(SHORT characterSet);
    void setStyle(WORD styleName);
    /// 0 when the record has no size.
    int setSize(SHORT size);
    void setOrientation(SHORT mode);
    void setAngle(SHORT degrees);
    void setShade(WORD shadeName);
    void setColor(WORD colourName);
    std::string name() const;
    std::string text() const;
    std::string face() const;
    SHORT charset() const;
    WORD styleName() const;
    SHORT size() const;
    SHORT orientation() const;
    SHORT angle() const;
    WORD shadeName() const;
    WORD colorName() const;

    // ---- the list and the device ----
    /// The first record of the name, exactly, or null (borrowed).
    MPersistent* findByName(const std::string& name) const;
    /// How many records the list holds.
    int recordCount() const;
    /// The selected name (383).
    std::string selectedName() const;
    SHORT sizeMinimum() const;
    SHORT sizeMaximum() const;
    /// Whether the device offers coloured watermarks (339 is 1).
    int colorAllowed() const;
    int canChange();
    /// Locks "New" (with its reason) when the list is full, a pending new
    /// record counted; answers 1 when locked.
    int updateNewLock();

    // ---- what changed in this pass ----
    int listChanged() const;
    int selectionChanged() const;
    int nameChanged() const;
    int recordChanged() const;

    SHORT editState() const { return fState->editState; }
    /// Values outside 0..4 are ignored.
    void setEditState(SHORT state);
    MPersistent* current() const { return fState->current.get(); }
    /// The list 378 (borrowed), or null.
    MPersistent* list() const;

private:
    GSettingsView recordView() const;
    void changeValue(DWORD id, SHORT value);
    void markChanged();
    void dropCurrent();
    /// The list, given an unnamed record when it lacks one.
    void ensureUnnamedRecord(MPersistent& list);
    void buildDefaults(MPersistent& list);

    GWMListState* fState;  // owned by the context's registry
};

/// A string id's text as 8-bit text (empty when missing).
std::string wmString(WORD id);
