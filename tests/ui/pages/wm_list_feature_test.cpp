/*
 * Drives the watermark list model on the sheet's settings and checks what it stores: the records,
 * the selected name, the mode, the number and the lock on New. beginEdit fills an empty list with
 * defaults and loads the selected record, the setters and startNew make a pending change, and
 * commitCurrent puts that into the list. The edit state ties these steps together: 0 stands for
 * the unnamed record, 1 and 2 for a new one under way, 3 for a stored one, 4 for a stored one with
 * changes. A test that selects another record therefore calls beginEdit again before it edits.
 */
#include "ui/pages/wm_list_feature.h"

#include "framework/core/persistent.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/library_page.h"
#include "ui/pages/wm_default_list.h"
#include "ui/pages/wm_names.h"
#include "ui/sheet/private_ids.h"
#include "winnt/services/setting_values.h"

#include <string>
#include <vector>

namespace {

class WatermarkList : public LibraryPageTest {
protected:
    // The model works on the context that the base fixture sets up, so it is made after the base's
    // SetUp and destroyed before its TearDown.
    void SetUp() override {
        LibraryPageTest::SetUp();
        fModel = std::make_unique<GWMListFeature>(fContext.get());
    }
    void TearDown() override {
        fModel.reset();
        LibraryPageTest::TearDown();
    }

    // Looked up again on each call, so no test holds a pointer to the list across a change such as
    // revertAll.
    MPersistent* list() const {
        return edited()->findById(setting::watermarkList);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        const auto entries = list()->createIterator();
        while (entries->advance())
            out.push_back(settings::text(entries->current(), 384).value_or("<none>"));
        return out;
    }
    // The empty string is a real selection, that of the unnamed record, so a missing attribute
    // gets a text of its own.
    std::string selection() const {
        return settings::text(edited(), setting::watermarkSelection).value_or("<absent>");
    }
    /// A new record with the text typed, as the dialog makes it.
    void typeNew(const std::string& text) {
        // The commit comes first so that a record pending from an earlier call enters the list
        // before the new one takes its place.
        fModel->commitCurrent();
        fModel->setEditState(1);
        fModel->startNew(text);
        fModel->setEditState(2);
    }
    // Puts the same string in the name (384) and the text (385) and adds a size (390); face, style
    // and colour fields are left out. The length is passed explicitly, so a long name, such as the
    // 300 characters used below, goes in whole.
    static MPersistent* record(const std::string& name, SHORT size) {
        auto* entry = new GAttributeComposite(setting::watermarkRecord);
        entry->add(new GStringAttribute(RWCString(name.c_str(), name.size()), 384));
        entry->add(new GStringAttribute(RWCString(name.c_str(), name.size()), 385));
        entry->add(new GValueAttribute(size, 390));
        return entry;
    }

    std::unique_ptr<GWMListFeature> fModel;
};

// The first record has an empty name but the visible text " (none)", which is why names() and the
// table differ in that row. The number in field 1112 doesn't follow the list order: SAMPLE comes
// before Draft but has 3 where Draft has 2. selectByName stores this number as watermarkNumber.
TEST_F(WatermarkList, AnEmptyListGetsTheFourDefaultRecords) {
    ASSERT_EQ(list()->entries(), 0u);
    fModel->beginEdit();
    ASSERT_EQ(names(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft"}));
    struct Expected {
        const char* text;
        SHORT style, size, builtin;
    };
    const Expected expected[] = {{" (none)", 0, 150, 0}, {"Confidential", 1, 90, 1}, {"SAMPLE", 1, 140, 3}, {"Draft", 1, 220, 2}};
    const auto entries = list()->createIterator();
    for (const Expected& e : expected) {
        ASSERT_TRUE(entries->advance());
        const MPersistent* r = entries->current();
        SCOPED_TRACE(e.text);
        EXPECT_EQ(settings::text(r, 385), e.text);
        EXPECT_EQ(settings::text(r, 386), "Arial");
        EXPECT_EQ(settings::value(r, 387), 0) << "the library's resources are code page 1252";
        EXPECT_EQ(settings::value(r, 388), e.style);
        EXPECT_EQ(settings::value(r, 390), e.size);
        EXPECT_EQ(settings::value(r, 393), 1);
        EXPECT_EQ(settings::value(r, 1112), e.builtin);
        for (const DWORD id : {389u, 392u, 394u, 396u, 397u})
            EXPECT_EQ(settings::value(r, id), 0) << id;
        for (const DWORD id : {403u, 398u, 399u, 400u})
            EXPECT_EQ(settings::value(r, id), 224) << id;
    }
    EXPECT_EQ(fModel->editState(), 0);

    // With one record already present the builder has to return 0 and add nothing; otherwise a
    // user's own list would get defaults mixed in.
    GAttributeComposite other(setting::watermarkList);
    other.add(record("Mine", 40));
    EXPECT_EQ(buildDefaultList(other, 1252, 3, 224), 0);
    EXPECT_EQ(other.entries(), 1u) << "a list with any record gets none";
}

// In these rows the character set depends on the code page alone, while the face can also depend
// on the family: 1250 gives "Arial CE" for family 2 and "Arial" for family 4, both with 238.
TEST_F(WatermarkList, DefaultFacesFollowTheCodePageAndFamily) {
    struct Case {
        WORD codePage;
        int family;
        std::string face;
        SHORT characterSet;
    };
    const Case cases[] = {
        {932, 2, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 128},
        {932, 4, "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 128},
        {1250, 2, "Arial CE", 238},
        {1250, 4, "Arial", 238},
        {1251, 2, "Arial Cyr", 204},
        {1251, 4, "Arial", 204},
        {1252, 4, "Arial", 0},
        {437, 4, "Arial", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " family " + std::to_string(c.family));
        const GWMDefaultFace face = defaultWatermarkFace(c.codePage, c.family);
        EXPECT_EQ(face.face, c.face);
        EXPECT_EQ(face.characterSet, c.characterSet);
        // The built records, the unnamed one included, must carry the same face and character set
        // as the lookup returned.
        GAttributeComposite built(setting::watermarkList);
        ASSERT_EQ(buildDefaultList(built, c.codePage, c.family, 224), 1);
        const auto entries = built.createIterator();
        while (entries->advance()) {
            EXPECT_EQ(settings::text(entries->current(), 386), c.face);
            EXPECT_EQ(settings::value(entries->current(), 387), c.characterSet);
        }
    }
}

TEST_F(WatermarkList, ANewRecordNamedAfterAnExistingOneIsNumbered) {
    fModel->beginEdit();
    typeNew("Confidential");
    EXPECT_EQ(fModel->name(), "Confidential #2");
    // This call first commits "Confidential #2", so the new record meets two taken names and
    // becomes #3.
    typeNew("Confidential");
    EXPECT_EQ(fModel->name(), "Confidential #3");
    fModel->commitCurrent();
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft", "Confidential #2",
                                                 "Confidential #3"}));
    // Committing a new record also selects it and leaves it loaded as a stored one. Its number is
    // 999, where the defaults have 0 to 3.
    EXPECT_EQ(selection(), "Confidential #3");
    EXPECT_EQ(fModel->editState(), 3);
    EXPECT_EQ(settings::value(edited(), setting::watermarkNumber), 999);
}

TEST_F(WatermarkList, ChangingTheSelectedRecordReplacesItAndKeepsTheFirstPageMode) {
    fModel->beginEdit();
    fModel->selectByName("Draft");
    // selectByName writes the mode itself, 0 for a named record, so the value 1 has to be set
    // after it. The commit below must not put it back to 0.
    fContext->settingsView().setValue(setting::watermarkMode, 1);
    fModel->beginEdit();
    ASSERT_EQ(fModel->editState(), 3);
    fModel->setFace("Courier New");
    EXPECT_EQ(fModel->editState(), 4);
    fModel->setName();
    EXPECT_EQ(fModel->name(), "Draft") << "the text is still the selected record's";
    fModel->commitCurrent();
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft"}));
    // Draft was the last record before the change too, so the names alone can't show the
    // replacement. The face in the fourth entry does.
    const auto entries = list()->createIterator();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(entries->advance());
    EXPECT_EQ(settings::text(entries->current(), 386), "Courier New") << "the changed record moves to the end";
    EXPECT_EQ(selection(), "Draft");
    EXPECT_EQ(settings::value(edited(), setting::watermarkMode), 1) << "first page only stays";
    EXPECT_EQ(settings::value(edited(), setting::watermarkNumber), 2);
}

TEST_F(WatermarkList, APendingRecordWithoutTextIsNeverCommitted) {
    fModel->beginEdit();
    typeNew("");
    EXPECT_EQ(fModel->name(), "");
    // Commits while the empty record is still pending. If that one went in, the list would hold a
    // second empty name between Draft and Kept.
    typeNew("Kept");
    fModel->commitCurrent();
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft", "Kept"}));
}

// The four defaults and 26 more make 30. At that count a stored record in state 3 gives 0, but a
// pending one would be the 31st and gives 1. With 31 stored, state 3 gives 1 as well.
TEST_F(WatermarkList, AFullListLocksNew) {
    fModel->beginEdit();
    for (int i = 0; i < 26; ++i)
        list()->add(record("Mark " + std::to_string(i), 40));
    ASSERT_EQ(fModel->recordCount(), 30);
    fModel->setEditState(3);
    EXPECT_EQ(fModel->updateNewLock(), 0);
    EXPECT_EQ(settings::value(edited(), setting::newWatermarkLock), privateid::kHidden);
    for (const SHORT pending : {1, 2}) {
        fModel->setEditState(pending);
        EXPECT_EQ(fModel->updateNewLock(), 1) << "30 records and a new one pending";
    }
    fModel->setEditState(3);
    list()->add(record("Mark 31", 40));
    EXPECT_EQ(fModel->updateNewLock(), 1);
    EXPECT_EQ(settings::value(edited(), setting::newWatermarkLock), privateid::kDisabled);
    EXPECT_EQ(settings::value(edited(), setting::newWatermarkReason), 11081);
}

// SAMPLE is selected first so that the values have to change: the mode from 0 to 2 and the number
// from 3 to 0. What is stored for " (none)" is the empty name, not the text shown.
TEST_F(WatermarkList, NoneIsStoredAsTheEmptyNameAndEditsTheUnnamedRecord) {
    fModel->beginEdit();
    fModel->selectByName("SAMPLE");
    EXPECT_EQ(settings::value(edited(), setting::watermarkMode), 0);
    EXPECT_EQ(settings::value(edited(), setting::watermarkNumber), 3);
    fModel->selectByName(" (none)");
    EXPECT_EQ(settings::value(edited(), setting::watermarkMode), 2);
    EXPECT_EQ(settings::value(edited(), setting::watermarkNumber), 0);
    EXPECT_EQ(selection(), "");
    fModel->beginEdit();
    EXPECT_EQ(fModel->editState(), 0);
    EXPECT_EQ(fModel->text(), " (none)");
}

TEST_F(WatermarkList, DeletingTheSelectedRecordSelectsNone) {
    fModel->beginEdit();
    fModel->selectByName("SAMPLE");
    // Loads SAMPLE, the record that removeSelected then takes out. Selection and mode end as they
    // do after picking " (none)".
    fModel->beginEdit();
    fModel->removeSelected();
    EXPECT_EQ(names(), (std::vector<std::string>{"", "Confidential", "Draft"}));
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(settings::value(edited(), setting::watermarkMode), 2);
}

TEST_F(WatermarkList, ShadeColourAndStyleNamesGoBothWays) {
    const std::pair<WORD, SHORT> shades[] = {{11089, 255}, {11090, 224}, {11091, 192}, {11092, 160}, {11093, 128},
                                             {11094, 96},  {11095, 64},  {11096, 32},  {11097, 0}};
    for (const auto& [name, level] : shades) {
        EXPECT_EQ(wmname::shadeLevel(name), level) << name;
        EXPECT_EQ(wmname::shadeName(level), name) << level;
    }
    // Values outside the table fall back: level 100 matches none of the nine and reads as
    // kVeryLight, and the name 11067 gives level 224.
    EXPECT_EQ(wmname::shadeName(100), wmname::kVeryLight);
    EXPECT_EQ(wmname::shadeLevel(11067), 224);

    struct Colour {
        WORD name;
        SHORT red, green, blue;
    };
    const Colour colours[] = {{11083, 255, 0, 0},   {11084, 255, 255, 0}, {11085, 0, 255, 0},
                              {11086, 0, 255, 255}, {11087, 0, 0, 255},   {11088, 255, 0, 255}};
    for (const Colour& c : colours) {
        EXPECT_EQ(wmname::colourBytes(c.name), (std::array<SHORT, 3>{c.red, c.green, c.blue})) << c.name;
        EXPECT_EQ(wmname::colourName(c.red, c.green, c.blue), c.name);
    }
    // Grey does not go both ways: a name outside the table gives 255 three times, while both 255
    // and 224 three times read back as kGray.
    EXPECT_EQ(wmname::colourBytes(11067), (std::array<SHORT, 3>{255, 255, 255}));
    EXPECT_EQ(wmname::colourName(255, 255, 255), wmname::kGray);
    EXPECT_EQ(wmname::colourName(224, 224, 224), wmname::kGray);

    // The four names are consecutive, so bits 3 give 11064 and back. Bits 8 lie outside them and
    // read as kRegular.
    for (SHORT bits = 0; bits < 4; ++bits) {
        EXPECT_EQ(wmname::styleName(bits), 11061 + bits);
        EXPECT_EQ(wmname::styleBits(static_cast<WORD>(11061 + bits)), bits);
    }
    EXPECT_EQ(wmname::styleName(8), wmname::kRegular);
}

TEST_F(WatermarkList, TheDefaultRecordReadsAsGreyVeryLight) {
    // Nothing has been selected, so this loads the unnamed default, with style 0 and its colour
    // fields at 224.
    fModel->beginEdit();
    EXPECT_EQ(fModel->shadeName(), wmname::kVeryLight);
    EXPECT_EQ(fModel->colorName(), wmname::kGray);
    EXPECT_EQ(fModel->styleName(), wmname::kRegular);
    EXPECT_EQ(fModel->colorAllowed(), 0) << "the model printer is monochrome";
}

TEST_F(WatermarkList, DamagedStoredListsAreEditedWithoutHarm) {
    // These 40 and the three odd records below make 43, more than the 31 that lock New even
    // without a pending record.
    for (int i = 0; i < 40; ++i)
        list()->add(record("Mark " + std::to_string(i), 40));
    list()->add(new GAttributeComposite(setting::watermarkRecord));  // no field at all
    auto* bare = new GAttributeComposite(setting::watermarkRecord);
    bare->add(new GStringAttribute("Bare", 384));  // no text, no size
    list()->add(bare);
    list()->add(record(std::string(300, 'x'), 40));
    fModel->selectByName("Mark 3");
    fModel->beginEdit();
    ASSERT_NE(fModel->findByName(""), nullptr) << "a record without a name is not the unnamed one";
    EXPECT_EQ(fModel->editState(), 3);
    EXPECT_EQ(fModel->setSize(50), 1);
    fModel->commitCurrent();
    EXPECT_EQ(fModel->updateNewLock(), 1);
    fModel->selectByName("Bare");
    fModel->beginEdit();
    // There is no field 390 to change, so setSize returns 0. A missing text reads as empty, and an
    // empty text yields an empty name with no number.
    EXPECT_EQ(fModel->setSize(50), 0) << "a record without a size";
    EXPECT_EQ(fModel->text(), "");
    EXPECT_EQ(fModel->makeUniqueName(), "");
    fModel->selectByName(std::string(300, 'x'));
    fModel->beginEdit();
    EXPECT_EQ(fModel->name().size(), 300u);
}

// The missing unnamed record goes at the end, and the other three defaults stay out because the
// list wasn't empty.
TEST_F(WatermarkList, AStoredListWithoutTheUnnamedRecordGetsOne) {
    list()->add(record("Only", 40));
    fModel->beginEdit();
    EXPECT_EQ(names(), (std::vector<std::string>{"Only", ""}));
    EXPECT_EQ(fModel->editState(), 0);
    EXPECT_EQ(fModel->text(), " (none)");
}

TEST_F(WatermarkList, CancellingTheSheetPutsTheListBack) {
    fModel->beginEdit();
    typeNew("Kept");
    fModel->commitCurrent();
    // Still uncommitted when the revert comes. The revert also has to take back the four defaults
    // that beginEdit added, so the count returns to 0 and not to 4.
    fModel->setShade(11097);
    fContext->revertAll();
    EXPECT_EQ(list()->entries(), 0u);
    EXPECT_EQ(selection(), "");
}

}  // namespace
