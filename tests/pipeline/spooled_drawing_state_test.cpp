// A page file keeps each graphic's drawing state as the change from the
// graphic before it: every walk gives each graphic the bundle it was
// stored with (parts, order and flags), a command a stage writes back in a
// graphic's place keeps the state the graphics after it build on, and a
// stored form no writer makes fails the walk; all of it whether the page
// is held in memory once read or read from its file on every walk.
#include "framework/settings/setting_ids.h"
#include "pipeline/command_composite_on_disk.h"

#include "framework/settings/value_attribute.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/pen.h"
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/spooled_drawing_state.h"
#include "pipeline/state_commands.h"
#include "tests/pipeline/page_walk_modes.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

/// A bundle of the parts named: 'c' a clip to the page, 'p'/'P' a thin or
/// wide pen, 'f'/'F' a fill mode of either rule; "-" for no bundle. A part
/// followed by '*' is flagged as still to be sent, else as sent.
GGraphicBundle* bundleOf(const std::string& parts) {
    if (parts == "-")
        return nullptr;
    auto* bundle = new GGraphicBundle;
    GAttribute* last = nullptr;
    for (const char part : parts) {
        switch (part) {
        case 'c': last = new GClipToPage(setting::clip); break;
        case 'p': last = new GPen(1, nullptr, setting::pen); break;
        case 'P': last = new GPen(9, nullptr, setting::pen); break;
        case 'f': last = new GFillMode(0, setting::fillMode); break;
        case 'F': last = new GFillMode(1, setting::fillMode); break;
        case '*': last->setModified(1); continue;
        default: ADD_FAILURE() << part; continue;
        }
        last->setModified(0);
        bundle->add(last);
    }
    return bundle;
}

/// The bundle as a line: each part's class, id, flag and contents in order.
std::string describe(const GAttributeComposite* bundle) {
    if (!bundle)
        return "-";
    std::string line = "flag " + std::to_string(bundle->modified()) + ":";
    for (const GCountedPtr& part : bundle->children()) {
        const auto* attribute = static_cast<const GAttribute*>(part.get());
        line += " " + std::to_string(attribute->isA()) + "/" + std::to_string(attribute->objectId()) + "/" +
                std::to_string(attribute->modified());
        if (const auto* pen = dynamic_cast<const GPen*>(attribute))
            line += "/w" + std::to_string(pen->width());
        if (const auto* fill = dynamic_cast<const GFillMode*>(attribute))
            line += "/r" + std::to_string(fill->fillRule());
    }
    return line;
}

class SpooledDrawingState : public ::testing::Test {
protected:
    std::u16string file() const {
        std::u16string wide;
        for (char c : (fRoot.path() / "page.spl").string())
            wide += static_cast<char16_t>(c);
        return wide;
    }

    /// A page of one rectangle per bundle; answers what each bundle was.
    std::vector<std::string> store(GCommandCompositeOnDisk& page, const std::vector<std::string>& bundles) {
        std::vector<std::string> stored;
        page.addCounted(GCountedRef(new GPageStart(nullptr, 0)));
        for (const std::string& parts : bundles) {
            GCountedRef graphic(new GRectangleGraphic(GRect{0, 0, 10, 10}, bundleOf(parts), 0));
            stored.push_back(describe(static_cast<GCommand*>(graphic.get())->peekAttributes()));
            page.addCounted(graphic);
            // Storing leaves the graphic with its own bundle.
            EXPECT_EQ(describe(static_cast<GCommand*>(graphic.get())->peekAttributes()), stored.back());
        }
        page.addCounted(GCountedRef(new GPageEnd(0)));
        page.close();
        return stored;
    }

    /// Walks the page and answers each graphic's bundle; `visit` may write
    /// back in place of the graphic at a position.
    static std::vector<std::string> walk(GCommandCompositeOnDisk& page,
                                         const std::function<void(MPersistentIterator&, size_t)>& visit = {}) {
        std::vector<std::string> read;
        auto children = page.createIterator();
        while (children->advance()) {
            auto* command = static_cast<GCommand*>(children->current());
            if (command->isKindOf(GGraphic::kClassNumber))
                read.push_back(describe(command->peekAttributes()));
            if (visit)
                visit(*children, read.size());
        }
        return read;
    }

    TemporaryRoot fRoot;
};

struct StateCase {
    const char* name;
    std::vector<std::string> bundles;
};

const StateCase kStateCases[] = {
    {"the same parts again", {"cpf", "cpf", "cpf"}},
    {"one part changes", {"cpf", "cPf", "cpf", "cpF"}},
    {"a part is lost", {"cpf", "cp", "cpf"}},
    {"a part joins", {"cp", "cpf", "cpF"}},
    {"the order changes", {"cpf", "fpc", "cpf"}},
    {"no bundle between", {"cpf", "-", "cpf", "-", "-", "cPf"}},
    {"only the flag changes", {"cpf", "cp*f", "cp*f", "cpf"}},
    {"an empty bundle", {"", "cp", "", "cp"}},
};

class EveryGraphic : public SpooledDrawingState, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EveryGraphic, ReadsBackWithTheBundleItWasStoredWithOnEveryWalk) {
    for (const PageWalkMode& mode : kPageWalkModes) {
        SCOPED_TRACE(mode.name);
        const ScopedPageWalkMode walking(mode);
        GCommandCompositeOnDisk page(file(), 1, 0);
        const std::vector<std::string> stored = store(page, GetParam().bundles);
        EXPECT_EQ(walk(page), stored);
        EXPECT_EQ(walk(page), stored);
        EXPECT_EQ(page.ioError(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryGraphic, ::testing::ValuesIn(kStateCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// A graphic read back shares no part with another: a stage that flags the
// parts of one graphic (as merging them into its state does) changes no
// other graphic's bundle.
TEST_F(SpooledDrawingState, AStageFlaggingOneGraphicsPartsLeavesTheNextAlone) {
    for (const PageWalkMode& mode : kPageWalkModes) {
        SCOPED_TRACE(mode.name);
        const ScopedPageWalkMode walking(mode);
        GCommandCompositeOnDisk page(file(), 1, 0);
        const std::vector<std::string> stored = store(page, {"cpf", "cpf"});
        const std::vector<std::string> read = walk(page, [](MPersistentIterator& children, size_t graphics) {
            auto* command = static_cast<GCommand*>(children.current());
            if (graphics == 1 && command->isKindOf(GGraphic::kClassNumber))
                static_cast<GAttributeComposite*>(command->peekAttributes())->markAllModified();
        });
        EXPECT_EQ(read[1], stored[1]);
    }
}

/// A page start whose state holds `count` settings, all still to be sent.
GPageStart* pageStartOf(int count) {
    auto* state = new GState(setting::pageState);
    for (int i = 0; i < count; ++i)
        state->add(new GValueAttribute(static_cast<SHORT>(i), static_cast<DWORD>(1000 + i)));
    state->markAllModified();
    return new GPageStart(state, 0);
}

// A stage that applies a command shares the parts of its bundle into its own
// state and marks them sent there. A page printed again (a second copy, or
// a page handed on once more) must come back with every part still to be
// sent as stored, or the second copy would go out without its pens, while
// the parts the stage keeps stay as the stage marked them.
TEST_F(SpooledDrawingState, AnAppliedCommandComesBackAsStoredAndTheStageKeepsItsOwnFlags) {
    struct Case {
        const char* name;
        std::function<void(GCommandCompositeOnDisk&)> store;
    };
    const Case cases[] = {
        {"graphics", [](GCommandCompositeOnDisk& page) {
             for (const char* parts : {"c*p*f*", "c*p*f*", "c*P*f*"})
                 page.addCounted(GCountedRef(new GRectangleGraphic(GRect{0, 0, 10, 10}, bundleOf(parts), 0)));
         }},
        {"a page start of many settings", [](GCommandCompositeOnDisk& page) {
             page.addCounted(GCountedRef(pageStartOf(100)));
         }},
    };
    for (const PageWalkMode& mode : kPageWalkModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
            const ScopedPageWalkMode walking(mode);
            GCommandCompositeOnDisk page(file(), 1, 0);
            c.store(page);
            page.close();
            std::vector<std::string> stored;
            std::vector<GCountedRef> stageState;
            auto children = page.createIterator();
            while (children->advance()) {
                auto* bundle = static_cast<GCommand*>(children->current())->peekAttributes();
                stored.push_back(describe(bundle));
                stageState.emplace_back(bundle->copy());
                static_cast<GAttributeComposite*>(stageState.back().get())->clearAllModified();
            }
            children.reset();
            std::vector<std::string> again;
            children = page.createIterator();
            while (children->advance())
                again.push_back(describe(static_cast<GCommand*>(children->current())->peekAttributes()));
            children.reset();
            EXPECT_EQ(again, stored);
            for (const GCountedRef& kept : stageState) {
                for (const GCountedPtr& part : static_cast<GAttributeComposite*>(kept.get())->children())
                    EXPECT_EQ(static_cast<GAttribute*>(part.get())->modified(), 0);
            }
        }
    }
}

/// Each command a walk of the page hands on, those inside a composite
/// included, with its bundle; `print` then marks every part sent, as the
/// printer does with the parts it shares into its state.
std::vector<std::string> replay(GCommandCompositeOnDisk& page, bool print) {
    std::vector<std::string> lines;
    std::function<void(MPersistentIterator&)> visit = [&](MPersistentIterator& children) {
        while (children.advance()) {
            auto* command = static_cast<GCommand*>(children.current());
            lines.push_back(std::to_string(command->isA()) + " " + describe(command->peekAttributes()));
            if (print && command->peekAttributes())
                command->peekAttributes()->clearAllModified();
            if (command->isA() == GCommandComposite::kClassNumber)
                visit(*command->createIterator());
        }
    };
    visit(*page.createIterator());
    return lines;
}

/// A setting of a class the test registers and takes away again: a command
/// holding one can then be neither read from a file nor copied.
class ForgettableSetting : public GValueAttribute {
    PD_PERSISTENT_CLASS(ForgettableSetting, GValueAttribute, 9917)

public:
    using GValueAttribute::GValueAttribute;
};

struct ForgettableSettingClass {
    ForgettableSettingClass() { registerClasses<ForgettableSetting>(); }
    ~ForgettableSettingClass() { forget(); }
    ForgettableSettingClass(const ForgettableSettingClass&) = delete;
    ForgettableSettingClass& operator=(const ForgettableSettingClass&) = delete;
    void forget() { unregisterClasses<ForgettableSetting>(); }
};

// A command of more parts than a held page keeps the flags of is handed on
// as a new copy of its stored form. A copy that cannot be made once handed
// the command on with the flags the printing stage left, so the page
// printed again lost its settings; now the walk ends there and the page
// fails, as a page whose file cannot be read does: later walks and finds
// answer nothing.
TEST_F(SpooledDrawingState, ACommandOfManyPartsThatCannotBeCopiedAgainFailsThePage) {
    for (const PageWalkMode& mode : kPageWalkModes) {
        SCOPED_TRACE(mode.name);
        const ScopedPageWalkMode walking(mode);
        ForgettableSettingClass setting;
        GCommandCompositeOnDisk page(file(), 1, 0);
        page.addCounted(GCountedRef(new GNullCommand(0)));
        GPageStart* start = pageStartOf(100);
        start->peekAttributes()->add(new ForgettableSetting(SHORT{1}, 2000));
        page.addCounted(GCountedRef(start));
        page.addCounted(GCountedRef(new GPageEnd(0)));
        page.close();
        const std::vector<std::string> printed = replay(page, true);
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(page.ioError(), 0);
        setting.forget();
        EXPECT_EQ(replay(page, false), std::vector<std::string>{printed.front()});
        EXPECT_NE(page.ioError(), 0);
        EXPECT_TRUE(replay(page, false).empty()) << "every later walk answers nothing";
        EXPECT_FALSE(page.findCountedByClass(GPageEnd::kClassNumber));
    }
}

// The n-up stage puts each page start and end it places inside a composite
// of its own, in the command's place. The page is searched and changed
// through that composite as its file is: copies made by the driver
// find the page start there to take their count from it, and every copy
// printed after it, and every find between copies, is handed the page as
// stored, the change included.
TEST_F(SpooledDrawingState, ACompositeAStagePutInACommandsPlaceIsSearchedAndReplayedAsInTheFile) {
    std::vector<std::vector<std::string>> printed;
    for (const PageWalkMode& mode : kPageWalkModes) {
        SCOPED_TRACE(mode.name);
        const ScopedPageWalkMode walking(mode);
        GCommandCompositeOnDisk page(file(), 1, 0);
        page.addCounted(GCountedRef(pageStartOf(3)));
        for (const char* parts : {"c*p*f*", "c*P*f*"})
            page.addCounted(GCountedRef(new GRectangleGraphic(GRect{0, 0, 10, 10}, bundleOf(parts), 0)));
        page.addCounted(GCountedRef(new GPageEnd(0)));
        page.close();
        walk(page, [](MPersistentIterator& children, size_t) {
            auto* command = static_cast<GCommand*>(children.current());
            if (command->isA() != GPageStart::kClassNumber && command->isA() != GPageEnd::kClassNumber)
                return;
            auto* placed = new GCommandComposite(0);
            placed->add(new GNullCommand(0));
            placed->add(command);
            children.replaceCurrent(placed);
        });
        const GCountedRef start = page.findCountedByClass(GPageStart::kClassNumber);
        ASSERT_TRUE(start);
        ASSERT_EQ(start->isA(), GPageStart::kClassNumber);
        static_cast<GCommand*>(start.get())->peekAttributes()->add(new GValueAttribute(SHORT{1}, 2000));
        EXPECT_EQ(page.replaceCountedByClass(GPageStart::kClassNumber, start), 1);
        EXPECT_TRUE(page.findCountedByClass(GPageEnd::kClassNumber));
        const std::vector<std::string> first = replay(page, true);
        // A later stage finds and writes back the page start for every copy.
        const GCountedRef again = page.findCountedByClass(GPageStart::kClassNumber);
        ASSERT_TRUE(again);
        EXPECT_EQ(std::to_string(again->isA()) + " " + describe(static_cast<GCommand*>(again.get())->peekAttributes()),
                  first.at(2));
        EXPECT_EQ(page.replaceCountedByClass(GPageStart::kClassNumber, again), 1);
        EXPECT_EQ(replay(page, true), first);
        EXPECT_EQ(page.ioError(), 0);
        printed.push_back(first);
    }
    // The file is the reference: the page held in memory prints the same.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_NE(printed[1].at(2).find("2000/1"), std::string::npos) << printed[1].at(2);
}

// A stage that swallows a graphic (a no-command in its place) or changes
// its bundle writes it back into the page; the graphics stored after it as
// "unchanged" still read back with the state the first walk gave them.
TEST_F(SpooledDrawingState, AWrittenBackCommandKeepsTheStateOfTheGraphicsAfterIt) {
    for (const auto& [mode, swallowed] : {std::pair{kPageWalkModes[0], true}, std::pair{kPageWalkModes[0], false},
                                          std::pair{kPageWalkModes[1], true}, std::pair{kPageWalkModes[1], false}}) {
        SCOPED_TRACE(std::string(mode.name) + (swallowed ? ", swallowed" : ", changed"));
        const ScopedPageWalkMode walking(mode);
        GCommandCompositeOnDisk page(file(), 1, 0);
        const std::vector<std::string> stored = store(page, {"cpf", "cPF", "cPF", "cPf"});
        const GCountedRef ownBundle(bundleOf("f"));
        const std::string changed = describe(static_cast<GAttributeComposite*>(ownBundle.get()));
        walk(page, [&](MPersistentIterator& children, size_t graphics) {
            auto* command = static_cast<GCommand*>(children.current());
            if (graphics != 2 || !command->isKindOf(GGraphic::kClassNumber))
                return;
            if (swallowed) {
                children.replaceCurrent(new GNoCommand(0));
                return;
            }
            auto* replacement = new GRectangleGraphic(GRect{0, 0, 5, 5}, bundleOf("f"), 0);
            children.replaceCurrent(replacement);
        });
        std::vector<std::string> expected = stored;
        if (swallowed)
            expected.erase(expected.begin() + 1);
        else
            expected[1] = changed;
        EXPECT_EQ(walk(page), expected);
        EXPECT_EQ(walk(page), expected);
        EXPECT_EQ(page.ioError(), 0);
    }
}

// A graphic stored past the writer, with a mark no writer makes, once came
// back with the mark as one of its parts; the walk now ends there and the
// page reports the failure that makes the reading stage fail the job.
TEST_F(SpooledDrawingState, AStoredFormNoWriterMakesFailsTheWalk) {
    for (const PageWalkMode& mode : kPageWalkModes) {
        SCOPED_TRACE(mode.name);
        const ScopedPageWalkMode walking(mode);
        GCommandCompositeOnDisk page(file(), 1, 0);
        page.addCounted(GCountedRef(new GPageStart(nullptr, 0)));
        auto* bundle = bundleOf("cp");
        bundle->add(new GValueAttribute(SHORT{77}, spooledstate::kMarkId));
        page.store().addCounted(GCountedRef(new GRectangleGraphic(GRect{0, 0, 10, 10}, bundle, 0)));
        page.addCounted(GCountedRef(new GPageEnd(0)));
        page.close();
        EXPECT_TRUE(walk(page).empty());
        EXPECT_TRUE(walk(page).empty());
        EXPECT_NE(page.ioError(), 0);
    }
}

// Pages held in memory keep a share of one allowance while they live; a
// page that would overrun it is walked from its file, and every share goes
// back with its page.
TEST_F(SpooledDrawingState, HeldPagesGiveTheirShareBackAndAPageBeyondTheAllowanceReadsItsFile) {
    const std::uint64_t before = GDecodedPage::heldBytes();
    {
        GCommandCompositeOnDisk page(file(), 1, 0);
        const std::vector<std::string> stored = store(page, {"cpf", "cPf"});
        EXPECT_EQ(walk(page), stored);
        EXPECT_GT(GDecodedPage::heldBytes(), before);
        const ScopedPageWalkMode nothingMore({"full", GDecodedPage::heldBytes()});
        GCommandCompositeOnDisk second(file() + u"2", 1, 0);
        const std::vector<std::string> secondStored = store(second, {"cpF"});
        EXPECT_EQ(walk(second), secondStored);
        // Not held: the file is read again on the next walk.
        std::filesystem::remove(fRoot.path() / "page.spl2");
        EXPECT_TRUE(walk(second).empty());
        EXPECT_NE(second.ioError(), 0);
    }
    EXPECT_EQ(GDecodedPage::heldBytes(), before);
}

}  // namespace
