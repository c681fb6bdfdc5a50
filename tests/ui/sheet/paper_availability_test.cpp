/*
 * Checks which paper sizes and forms the sheet offers, and how paper codes are translated between
 * user-defined sizes, form ids and the printer's numbers. The fixture puts a fixed set of named
 * sizes into the context, and the helpers look sizes up there by code or by name. listTray()
 * replaces the device's tray papers, so each case decides alone what the availability object
 * finds. The last test asks whether any form is assigned to a tray.
 */
#include "ui/sheet/paper_availability.h"

#include "framework/device/custom_media_size.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/opt_media_composite.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/sheet_fixture.h"
#include "ui/sheet/custom_paper_model.h"

#include <memory>
#include <vector>

namespace {


/// User-defined sizes by code and by name, as the paper tab's model keeps
/// them.
class FixedPaperModel : public GCustomPaperModel {
public:
    // Dimensions are the same for every size because the tests tell sizes apart by code and name
    // only. The last argument grows with the list, 0x7000 for the first size and 0x7001 for the
    // second.
    void add(SHORT code, const char* name) {
        fSizes.push_back(std::make_unique<GCustomMediaSize>(code, name, 0, 850, 1100, 0x7000 + fSizes.size()));
    }
    // Answers null for an unknown code. The pointer stays good when more sizes are added, since
    // the vector moves only the owning pointers.
    const GCustomMediaSize* sizeFor(SHORT paperId) const override {
        for (const auto& size : fSizes)
            if (size->code() == paperId)
                return size.get();
        return nullptr;
    }
    // The whole name must match, trailing blanks included: "A6 " is not found as "A6".
    const GCustomMediaSize* sizeNamed(std::string_view name) const override {
        for (const auto& size : fSizes)
            if (size->name().view() == name)
                return size.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<GCustomMediaSize>> fSizes;
};

class PaperHelpers : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The names decide what the sizes stand for in the tests: "A6 Card" for 51, "Envelope A2 "
        // for 50 and "Executive (JIS)" for 42, while "A6 " stands for no fixed paper.
        fPapers.add(0x4000, "A6 Card");
        fPapers.add(0x4001, "A6 ");
        fPapers.add(0x4002, "Envelope A2 ");
        fPapers.add(0x4003, "Executive (JIS)");
        fContext->setCustomPaperModel(&fPapers);
        fAvailability.bind(fContext.get());
    }
    void TearDown() override {
        // The context holds only a pointer to this fixture's model, so it is cleared before the
        // base class tears down.
        fContext->setCustomPaperModel(nullptr);
        SheetTest::TearDown();
    }
    /// Replaces the tray papers by one list for the tray.
    void listTray(SHORT trayId, std::initializer_list<SHORT> papers) {
        auto* lists = new GAttributeComposite(setting::trayPaperList);
        auto* list = new GOptMediaComposite(trayId, 0);
        for (const SHORT paper : papers)
            list->addEntry(paper);
        lists->add(list);
        putItem(device(), lists);
    }

    FixedPaperModel fPapers;
    GPaperAvailability fAvailability;
};

TEST_F(PaperHelpers, WithoutTrayPapersEverySizeIsAvailable) {
    // No list at all means no restriction, so even code 99 is available; an empty list for a tray,
    // tested below, is another matter.
    ASSERT_TRUE(removeItem(device(), setting::trayPaperList));
    for (const SHORT paper : {SHORT{1}, SHORT{99}, SHORT{0x4000}})
        EXPECT_EQ(fAvailability.isSizeAvailable(paper), 1) << paper;
}

TEST_F(PaperHelpers, SizesComeFromInstalledInputTraysThatListThem) {
    struct Case {
        const char* name;
        SHORT tray;
        std::initializer_list<SHORT> papers;
        SHORT paper;
        int available;
    };
    // A user-defined size needs no entry of its own, only a tray that lists some paper: 0x4000 is
    // available with the list 1 but not with an empty one. Tray 77 lists paper 1 in vain because
    // the printer has no such tray.
    const Case cases[] = {
        {"a listed size", 1, {1, 5}, 5, 1},
        {"a size the tray does not list", 1, {1, 5}, 9, 0},
        {"a user-defined size in a tray that lists paper", 1, {1}, 0x4000, 1},
        {"a user-defined size in a tray that lists nothing", 1, {}, 0x4000, 0},
        {"a tray the printer does not have", 77, {1}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listTray(c.tray, c.papers);
        EXPECT_EQ(fAvailability.isSizeAvailable(c.paper), c.available);
    }
}

TEST_F(PaperHelpers, WithoutPaperHandlingNothingIsAvailable) {
    // The tray papers stay in place here; without the pool there is no installed tray for them to
    // count for.
    ASSERT_TRUE(removeItem(device(), setting::paperHandlingPool));
    EXPECT_EQ(fAvailability.isSizeAvailable(1), 0);
}

TEST_F(PaperHelpers, NamedUserSizesStandForFixedIds) {
    struct Case {
        DWORD from;
        DWORD toFixed;
    };
    // 0x4001 has a name that matches nothing, 0x4009 belongs to no size and 7 is not user-defined,
    // so all three keep their value.
    for (const Case& c : {Case{0x4000, 51}, Case{0x4001, 0x4001}, Case{0x4002, 50}, Case{0x4003, 42},
                          Case{0x4009, 0x4009}, Case{7, 7}}) {
        GPaperIdRecord paper{c.from};
        // Changes the record in place, which is why each case starts with a new one.
        paperNameToId(paper, fContext.get());
        EXPECT_EQ(paper.paperId, c.toFixed) << c.from;
    }
}

// Settings and the platform's forms use form ids (A4 9, Envelope #10 20);
// the name tables and the envelope list use the printer's numbers.
TEST_F(PaperHelpers, PaperCodesBecomeThePrintersNumbers) {
    fPapers.add(0x4004, "16K");
    struct Case {
        SHORT code;
        SHORT printer;
        int envelope;
    };
    // The envelope check has to be given the printer's number: form 9 is A4 and becomes 23, but 9
    // itself is on the envelope list. Code 99 has no printer number and gives 0, while the user
    // size 0x4001 keeps its code.
    for (const Case& c : {Case{9, 23, 0}, Case{11, 27, 0}, Case{13, 40, 0}, Case{1, 1, 0}, Case{20, 8, 1},
                          Case{27, 15, 1}, Case{0x4002, 50, 1}, Case{0x4004, 43, 0}, Case{0x4001, 0x4001, 0},
                          Case{99, 0, 0}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(printerPaperOf(c.code, fContext.get()), c.printer);
        EXPECT_EQ(isEnvelopePaper(printerPaperOf(c.code, fContext.get())), c.envelope);
    }
}

// A user-defined size whose name stands for a fixed paper is offered when a
// tray takes that paper; a paper this printer has no form for is not.
TEST_F(PaperHelpers, NamedUserFormsAreAvailableAsTheirPaper) {
    fPapers.add(0x4004, "16K");
    struct Case {
        const char* name;
        std::initializer_list<SHORT> papers;
        SHORT code;
        int available;
    };
    // A size whose name stands for a fixed paper depends on that paper's form: "16K" is offered
    // only where 93 is listed. "A6 Card" is refused although the tray lists paper, whereas 0x4001,
    // whose name stands for nothing, needs only a list with some paper in it.
    const Case cases[] = {
        {"16K listed by its form id", {1, 93}, 0x4004, 1},
        {"16K not listed", {1, 9}, 0x4004, 0},
        {"A6 Card: no form in this printer", {1, 9}, 0x4000, 0},
        {"an unnamed user size", {1}, 0x4001, 1},
        {"a form listed", {1, 9}, 9, 1},
        {"a form not listed", {1}, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listTray(1, c.papers);
        EXPECT_EQ(fAvailability.isFormAvailable(c.code), c.available);
    }
}

TEST_F(PaperHelpers, FixedIdsFindTheUserSizeOfTheirName) {
    struct Case {
        DWORD from;
        DWORD toCustom;
    };
    // An id without a match becomes 0 here instead of keeping its value. The two directions are
    // not exact inverses: 0x4002 becomes 50, yet 50 leads to no user size.
    for (const Case& c : {Case{51, 0x4000}, Case{42, 0x4003}, Case{50, 0}, Case{57, 0}, Case{1, 0}}) {
        GPaperIdRecord paper{c.from};
        paperIdToCustomId(paper, fContext.get());
        EXPECT_EQ(paper.paperId, c.toCustom) << c.from;
    }
}

TEST_F(PaperHelpers, EnvelopesAreTheirOwnIds) {
    std::vector<SHORT> envelopes;
    // Walks through every id below 100, so an id wrongly taken for an envelope fails the test as
    // well as a missing one.
    for (SHORT id = 0; id < 100; ++id)
        if (isEnvelopePaper(id))
            envelopes.push_back(id);
    EXPECT_EQ(envelopes, (std::vector<SHORT>{8, 9, 10, 11, 12, 13, 14, 15, 16, 50, 52, 59}));
}

TEST_F(PaperHelpers, FormTrayAssignmentsCountOnlyWhenAFormIsAssigned) {
    // The result is not asserted, as the test only needs the database to be absent afterwards.
    removeItem(edited(), setting::formToTrayDatabase);
    EXPECT_EQ(noFormTrayAssignments(fContext.get()), 1);
    putItem(edited(), new GValueAttribute(1, setting::formToTrayDatabase));
    EXPECT_EQ(noFormTrayAssignments(fContext.get()), 1) << "the database's id held by another class";
    // Form 0 stands for no form: tray 2 then has an entry, but it does not count as an assignment,
    // while form 5 does.
    for (const SHORT form : {SHORT{0}, SHORT{5}}) {
        auto* database = new GFormToTrayDatabase(setting::formToTrayDatabase);
        database->resetTray(1);
        database->assign(2, form, database->defaultMediaType());
        putItem(edited(), database);
        EXPECT_EQ(noFormTrayAssignments(fContext.get()), form == 0 ? 1 : 0) << form;
    }
}

}  // namespace
