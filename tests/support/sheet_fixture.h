// A property sheet's context over the installed model printer: a session
// with in-memory forms (SheetSession), its property-sheet record with the
// document settings, and the context made from that record. A test removes
// or replaces items of the edited settings or the device description to
// build the case it needs, and may make further contexts over the same
// record (one at a time).
#pragma once

#include "tests/support/model_printer_nt.h"
#include "tests/support/sheet_session.h"
#include "ui/sheet/ui_context.h"
#include "winnt40/ui_data.h"

#include <memory>

class SheetTest : public ModelPrinterTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Ends the context (storing its Quick Set pool) and makes a new one over
    /// the same record.
    void remakeContext();
    MPersistent* edited() const { return fRecord->documentSettings; }
    MPersistent* device() const { return fContext->deviceDescription(); }
    /// Takes the item out of `tree` and deletes it; false when absent.
    static bool removeItem(MPersistent* tree, DWORD id);
    /// Puts `item` (taken over) in place of the item of its id in `tree`, or
    /// adds it to `tree` itself when there is none.
    static void putItem(MPersistent* tree, MPersistent* item);

    std::unique_ptr<SheetSession> fSession;
    GUIData* fRecord = nullptr;
    std::unique_ptr<GUIContext> fContext;
};
