/*
 * Checks the small records that wrap a dialog's combo and list boxes, then two helpers without
 * windows: the maps from values to string ids and the list of named values. The control tests bind
 * records to real controls of a test dialog, fill them and compare indexes, data and texts after
 * each step. Steps build on one another within a test, so the order of the calls matters. Common
 * ground is how absence is answered: -1 for an index, an emptied string for a text.
 */
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "tests/support/resource_module_fixture.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/list_control.h"
#include "ui/sheet/name_maps.h"
#include "ui/sheet/named_value_list.h"

#include <functional>

namespace {

// Dialog 502: 301 a list of several selections, 302 a list of one, 303 a
// combo box.
class ControlRecords : public ResourceModuleTest {
protected:
    void SetUp() override {
        ResourceModuleTest::SetUp();
        fDialog = CreateDialogParamW(resourceModule(), MAKEINTRESOURCEW(502), nullptr, quietProc, 0);
        ASSERT_NE(fDialog, nullptr);
        fCombo.bind(fDialog, 303);
        fList.bind(fDialog, 302);
        fSeveral.bind(fDialog, 301);
    }

    HWND fDialog = nullptr;
    GComboControl fCombo;
    GListControl fList;
    // Reads the selection of a list that allows several; the items themselves are added through a
    // GListControl bound to the same control.
    GListSelection fSeveral;
};

TEST_F(ControlRecords, ComboSelectsByDataAndTextAndAnswersMinusOneUnselected) {
    EXPECT_EQ(fCombo.addItem(u"Letter", 1), 0);
    EXPECT_EQ(fCombo.addItem(u"A4", 23), 1);
    // Differs from the item before it in case alone, so the exact search below must pass over
    // index 1 and answer 2.
    EXPECT_EQ(fCombo.addItem(u"a4", 24), 2);
    EXPECT_EQ(fCombo.count(), 3);
    EXPECT_EQ(fCombo.selection(), -1);
    EXPECT_EQ(fCombo.selectedData(), -1);
    // Filled beforehand to show that a failed read empties the string instead of leaving the old
    // text.
    std::string text = "left over";
    EXPECT_EQ(fCombo.selectedText(text), 0);
    EXPECT_EQ(text, "");

    EXPECT_EQ(fCombo.selectByText("a4"), 2) << "texts compare exactly";
    EXPECT_EQ(fCombo.selectedData(), 24);
    EXPECT_EQ(fCombo.selectByData(23), 1);
    EXPECT_EQ(fCombo.selectedText(text), 1);
    EXPECT_EQ(text, "A4");
    fCombo.windowText(text);
    EXPECT_EQ(text, "A4");
    EXPECT_EQ(fCombo.selectByData(99), -1);
    EXPECT_EQ(fCombo.selection(), 1) << "a failed search keeps the selection";
    EXPECT_EQ(fCombo.selectByText("B5"), -1);

    // A text that is no item of the list: it goes into the edit part, and windowText reads it from
    // there.
    fCombo.setText(u"Custom");
    fCombo.windowText(text);
    EXPECT_EQ(text, "Custom");
    fCombo.clear();
    EXPECT_EQ(fCombo.count(), 0);
    EXPECT_EQ(fCombo.selectedData(), -1);
}

TEST_F(ControlRecords, ListFindsRemovesAndReadsItsItems) {
    // Courier is added twice so that removal by text can show which one it takes.
    for (const char16_t* name : {u"Courier", u"Arial", u"Courier"})
        fList.addItem(name, 7);
    fList.setItemData(1, 8);
    EXPECT_EQ(fList.itemData(1), 8);
    EXPECT_EQ(fList.selectByText(u"Arial"), 1);
    std::u16string text;
    EXPECT_TRUE(fList.selectedText(text));
    EXPECT_EQ(text, u"Arial");
    // Answers the index of the removed item. The first Courier goes and the second stays, leaving
    // Arial at 0 and Courier at 1.
    EXPECT_EQ(fList.removeByText(u"Courier"), 0);
    EXPECT_EQ(fList.count(), 2);
    EXPECT_EQ(fList.selectByText(u"courier"), -1);
    EXPECT_EQ(fList.removeByText(u"Times"), -1);
    // Arial moved down to 0 after the removal and is still the selected item, so deleting it
    // leaves no selection.
    fList.deleteItem(0);
    EXPECT_FALSE(fList.selectedText(text)) << "the selected item went";
    EXPECT_EQ(text, u"");
    fList.setHorizontalExtent(400);
    fList.clear();
    EXPECT_EQ(fList.count(), 0);
}

TEST_F(ControlRecords, SelectionOfSeveralItemsFollowsTheList) {
    GListControl items;
    items.bind(fDialog, 301);
    for (const char16_t* name : {u"a", u"b", u"c", u"d"})
        items.addString(name);
    EXPECT_EQ(fSeveral.read(), 0);
    EXPECT_EQ(fSeveral.index(0), -1);
    // Selected in the order 3, 1 but read back as 1, 3: indexes follow the list and not the order
    // of the clicks.
    selectItem(GetDlgItem(fDialog, 301), 3);
    selectItem(GetDlgItem(fDialog, 301), 1);
    // index() answers from what the last read() fetched, so read() has to follow each change of
    // the selection.
    ASSERT_EQ(fSeveral.read(), 2);
    EXPECT_EQ(fSeveral.index(0), 1);
    EXPECT_EQ(fSeveral.index(1), 3);
    std::u16string text;
    EXPECT_TRUE(fSeveral.itemText(fSeveral.index(1), text));
    EXPECT_EQ(text, u"d");
    EXPECT_FALSE(fSeveral.itemText(9, text));
    // An index of -1 applies LB_SETSEL to all items of the list.
    SendDlgItemMessageW(fDialog, 301, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(fSeveral.read(), 4);
    EXPECT_EQ(fSeveral.index(3), 3);
    // In this list selecting an item that is already selected turns it off, so 1, 2 and 3 remain.
    selectItem(GetDlgItem(fDialog, 301), 0);
    EXPECT_EQ(fSeveral.read(), 3);
    EXPECT_EQ(fSeveral.index(0), 1);

    GListSelection single;
    single.bind(fDialog, 302);
    EXPECT_EQ(single.read(), 0) << "a list of one selection has no selected items to read";
}

TEST_F(ControlRecords, RecordsOfMissingControlsActOnNothing) {
    // Ids the dialog does not have. Binding is allowed, and later calls must give the same answers
    // as an empty control.
    GComboControl combo;
    combo.bind(fDialog, 999);
    GListControl list;
    list.bind(fDialog, 998);
    GListSelection several;
    several.bind(fDialog, 997);
    EXPECT_EQ(combo.addItem(u"x", 5), -1);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.selection(), -1);
    EXPECT_EQ(combo.selectedData(), -1);
    EXPECT_EQ(combo.selectByText("x"), -1);
    std::string narrow = "left";
    EXPECT_EQ(combo.selectedText(narrow), 0);
    combo.windowText(narrow);
    EXPECT_EQ(narrow, "");
    EXPECT_EQ(list.addItem(u"x", 5), -1);
    EXPECT_EQ(list.selection(), -1);
    std::u16string wide = u"left";
    EXPECT_FALSE(list.selectedText(wide));
    EXPECT_EQ(several.read(), 0);
    EXPECT_FALSE(several.itemText(0, wide));
}

TEST(NameMaps, ValuesToStringIds) {
    struct Case {
        const char* map;
        // Lets one table hold the different map functions; the name beside it is there for the
        // failure message.
        std::function<WORD(int)> lookUp;
        int value;
        WORD id;
    };
    // Values sit at and just past the ends of the maps. The model map starts at 7 with 13000, so
    // 12, five further on, gives 13005, while 6 and 13 have no name. Output device 1 is a gap
    // inside its range.
    const Case cases[] = {
        {"output device", outputDeviceNameId, 0, 11150},  {"output device", outputDeviceNameId, 1, kNoNameId},
        {"output device", outputDeviceNameId, 5, 11157},  {"resolution", resolutionNameId, 0, 12120},
        {"resolution", resolutionNameId, 6, 12132},       {"resolution", resolutionNameId, 7, 0xFFFF},
        {"resolution", resolutionNameId, -1, 0xFFFF},     {"booklet", bookletNameId, 8, 11040},
        {"booklet", bookletNameId, 9, 13524},             {"booklet", bookletNameId, 14, 13624},
        {"booklet", bookletNameId, 15, 0xFFFF},           {"page order", pageOrderNameId, 3, 11050},
        {"page order", pageOrderNameId, 4, 0xFFFF},       {"model", modelNameId, 6, 0xFFFF},
        {"model", modelNameId, 7, 13000},                 {"model", modelNameId, 12, 13005},
        {"model", modelNameId, 13, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookUp(c.value), c.id) << c.map << " " << c.value;
}

TEST(NamedValueList, NewestFirstAndAbsentNamesAnswerOne) {
    GNamedValueList fonts(u"DIMM 1", u"slot 2", 3);
    EXPECT_EQ(fonts.valueOf(u"Courier"), 1);
    // The value 0 is chosen because an absent name answers 1, so the two cannot be confused.
    fonts.add(u"Courier", 0);
    fonts.add(u"Univers", 0);
    EXPECT_EQ(fonts.count(), 2);
    EXPECT_EQ(fonts.modified(), 1);
    std::u16string name;
    // itemAt returns the value and writes the name. Univers was added last and comes first.
    EXPECT_EQ(fonts.itemAt(0, name), 0);
    EXPECT_EQ(name, u"Univers");
    // Index 2 is one past the end: the answer is 0 and the name left from the call before is
    // emptied.
    EXPECT_EQ(fonts.itemAt(2, name), 0);
    EXPECT_EQ(name, u"");

    // Cleared so that the next calls show whether they set it again.
    fonts.setModified(0);
    fonts.add(u"Courier", 5);
    EXPECT_EQ(fonts.count(), 2) << "adding a listed name changes nothing";
    EXPECT_EQ(fonts.valueOf(u"Courier"), 0);
    EXPECT_EQ(fonts.modified(), 0);
    EXPECT_TRUE(fonts.contains(u"Courier"));
    EXPECT_FALSE(fonts.contains(u"courier"));

    // setValue does not add: a name that is not listed answers 0 and leaves the list unmodified.
    EXPECT_EQ(fonts.setValue(u"Times", 0), 0);
    EXPECT_EQ(fonts.modified(), 0);
    EXPECT_EQ(fonts.setValue(u"Courier", 1), 1);
    EXPECT_EQ(fonts.valueOf(u"Courier"), 1);
    EXPECT_EQ(fonts.modified(), 1);
    EXPECT_EQ(fonts.name(), u"DIMM 1");
    EXPECT_EQ(fonts.location(), u"slot 2");
    EXPECT_EQ(fonts.kind(), 3);
}

}  // namespace
