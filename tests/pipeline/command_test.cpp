/*
 * Checks the commands that pass through the pipeline: what a copy shares with its original, which
 * attribute bundles a command accepts, what equality looks at, and who owns bytes and channels.
 * The later part is driven by a table of samples. Each sample builds a fresh command, which is
 * stored, restored and compared, and then restored again from every shortened form of its image.
 * Bundles are counted objects, so several tests hold one from outside to see whether a command
 * keeps it, drops it or deletes it.
 */
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"

#include "framework/settings/value_attribute.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The state starts with id 5, so a test that later reads another id from it knows that the command
// renumbered it. The caller owns the result and here hands it straight to a page start.
GState* pageStateWith(SHORT value) {
    auto* state = new GState(5);
    state->add(new GValueAttribute(value, 253));
    return state;
}

TEST(Commands, ACopyIsANewCommandSharingTheBundle) {
    GDocumentStart start(u"doc", u"LPT1:", nullptr, 17);
    // Set before copying, so that the 0 read from the copy below shows that the flag stays behind.
    // The id 17 is likewise not carried over: the copy has id 0.
    start.setModified(1);
    std::unique_ptr<GDocumentStart> copy(start.copy());
    EXPECT_EQ(copy->objectId(), 0u);
    EXPECT_NE(copy->stamp(), start.stamp());
    // The same pointer, not just equal contents: the copy refers to the original's bundle.
    EXPECT_EQ(copy->peekAttributes(), start.peekAttributes());
    EXPECT_EQ(copy->documentName(), u"doc");
    EXPECT_EQ(copy->portName(), u"LPT1:");
    EXPECT_EQ(copy->renderDevice(), nullptr);
    EXPECT_EQ(copy->modified(), 0);
}

TEST(Commands, DocumentAndPageCommandsAlwaysCarryTheirNumberedState) {
    GPageStart page(pageStateWith(1), 0);
    EXPECT_EQ(page.peekAttributes()->objectId(), 256u);
    // Given no state, a page end still makes one, under the same id 256 that the page start gave
    // to a state that came in as 5.
    GPageEnd emptyPage(0);
    ASSERT_NE(emptyPage.peekAttributes(), nullptr);
    EXPECT_EQ(emptyPage.peekAttributes()->objectId(), 256u);
    GDocumentEnd end(0);
    EXPECT_EQ(end.peekAttributes()->objectId(), 246u);
}

TEST(Commands, BundleRulesKeepStatesAndDeleteWhatTheyRefuse) {
    GDocumentEnd end(0);
    auto* state = new GState(9);
    // Accepted as the very object passed in, and renumbered from 9 to 246 in place.
    end.setAttributes(state);
    EXPECT_EQ(end.peekAttributes(), state);
    EXPECT_EQ(state->objectId(), 246u);

    GCountedRef held(new GAttributeComposite(3));
    end.setAttributes(held.get());  // refused, and held elsewhere: kept alive
    EXPECT_EQ(end.peekAttributes(), state);
    // A count of 0 stands for a single holder, so the refused call neither kept a reference nor
    // used up the one in `held`.
    EXPECT_EQ(held->referenceCount(), 0);
    end.setAttributes(new GValueAttribute(1, 2));  // refused and deleted (LeakSanitizer checks)

    // This command keeps no bundle by either route, not even a state, which the document end above
    // accepts.
    GNoCommand none(0);
    none.setAttributes(new GState(1));
    none.assignAttributes(held);
    EXPECT_EQ(none.peekAttributes(), nullptr);

    // A job abort accepts the plain composite that the document end refused, so the rule differs
    // by command.
    GJobAbort abort(0);
    abort.setAttributes(held.get());
    EXPECT_EQ(abort.peekAttributes(), held.get());
}

TEST(Commands, TakeAttributesHandsOverTheBundle) {
    GPageStart page(0);
    MPersistent* bundle = page.peekAttributes();
    // The caller owns what it takes, and the command is left without a bundle.
    std::unique_ptr<MPersistent> taken(page.takeAttributes());
    EXPECT_EQ(taken.get(), bundle);
    EXPECT_EQ(page.peekAttributes(), nullptr);

    GPageStart shared(0);
    std::unique_ptr<GPageStart> copy(shared.copy());
    // The copy shares its bundle with `shared`, so taking from it must yield a separate object.
    // Otherwise this pointer would delete a bundle that `shared` still uses.
    std::unique_ptr<MPersistent> copied(copy->takeAttributes());
    EXPECT_NE(copied.get(), shared.peekAttributes());
}

TEST(Commands, EqualityComparesTheBundlesAndOwnFields) {
    // The first four bytes agree with those of `b`, so only the lengths, 4 against 6, can tell the
    // two apart.
    GPassThroughCommand a(reinterpret_cast<const BYTE*>("abcd"), 4, 788, 0);
    GPassThroughCommand b(reinterpret_cast<const BYTE*>("abcdef"), 6, 788, 0);
    EXPECT_FALSE(a.equalContents(&b));
    GPassThroughCommand c(reinterpret_cast<const BYTE*>("abcd"), 4, 788, 0);
    EXPECT_TRUE(a.equalContents(&c));

    // Both are built separately from the value 1, so they are equal in contents without being the
    // same object. The error commands below rely on that difference.
    GCountedRef first(new GPageStart(pageStateWith(1), 0)), second(new GPageStart(pageStateWith(1), 0));
    GPageStart third(pageStateWith(2), 0);
    EXPECT_TRUE(first->equalContents(second.get()));
    EXPECT_FALSE(first->equalContents(&third));

    // Error commands name the very command that failed.
    GErrorCommand e1(5, first.get(), 0), e2(5, first.get(), 0), e3(5, second.get(), 0);
    EXPECT_TRUE(e1.equalContents(&e2));
    // `first` and `second` have equal contents, yet the errors differ: identity of the failed
    // command decides, not equality.
    EXPECT_FALSE(e1.equalContents(&e3));
}

TEST(Commands, ACopyOfAPassThroughThatOwnsItsBytesOwnsACopy) {
    // The literal is split because a hex escape takes every hex digit that follows it, and `E` is
    // one.
    std::string producer = "\x1b" "E raw";
    auto original = std::make_unique<GPassThroughCommand>(reinterpret_cast<const BYTE*>(producer.data()),
                                                         static_cast<WORD>(producer.size()), 788, 0);
    std::unique_ptr<GPassThroughCommand> sharing(original->copy());
    // Until the original owns its bytes, a copy points at the same memory and owns nothing.
    EXPECT_EQ(sharing->data(), original->data());
    EXPECT_FALSE(sharing->ownsData());

    ASSERT_EQ(original->ownData(), 1);
    // Overwriting the producer's bytes here and destroying the original below leaves the copy's
    // own bytes as the only place where the old text can still be read.
    producer.assign(producer.size(), 'x');
    std::unique_ptr<GPassThroughCommand> owning(original->copy());
    original.reset();
    EXPECT_TRUE(owning->ownsData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(owning->data()), owning->length()), "\x1b" "E raw");
}

TEST(Commands, TheSetChannelIsBorrowed) {
    GDocumentStart start(0);
    // Commands never delete a channel; a stand-in pointer proves it is not touched.
    auto* first = reinterpret_cast<GOutputChannel*>(0x1000);
    start.setOutputChannel(first);
    start.setOutputChannel(nullptr);
    start.setOutputChannel(first);
    // Taking hands back the pointer and empties the slot, so the next query answers null.
    EXPECT_EQ(start.takeOutputChannel(), first);
    EXPECT_EQ(start.outputChannel(), nullptr);
}

struct Sample {
    const char* name;
    std::function<GCommand*()> make;
};

// The names become test names. The entries include the edge cases of storage: a document name
// beyond ASCII, an error with and without its command, a pass-through without bytes, and a
// composite with children.
const Sample kSamples[] = {
    {"document start", [] { return new GDocumentStart(u"d\u00e9j\u00e0", u"FILE:", nullptr, 3); }},
    {"document end", [] { return new GDocumentEnd(u"doc", u"LPT1:", 4); }},
    {"manual-duplex first half", [] { return new GManualDuplexFirstHalf(13); }},
    {"page start", [] { return new GPageStart(pageStateWith(7), 5); }},
    {"page end", [] { return new GPageEnd(6); }},
    {"job abort", [] { return new GJobAbort(7); }},
    {"no command", [] { return new GNoCommand(8); }},
    {"error with command", [] { return new GErrorCommand(5, new GPageEnd(1), 9); }},
    {"error without command", [] { return new GErrorCommand(6, nullptr, 9); }},
    {"pass-through", [] {
         // Restored bytes are owned, and ownership counts for equality.
         auto* command = new GPassThroughCommand(reinterpret_cast<const BYTE*>("\x1b" "E"), 2, 788, 10);
         command->ownData();
         return command;
     }},
    {"empty pass-through", [] { return new GPassThroughCommand(nullptr, 0, 767, 10); }},
    {"download header", [] { return new GDownloadHeaderCommand(42, 11); }},
    {"composite", [] {
         auto* composite = new GCommandComposite(12);
         composite->add(new GPageStart(0));
         composite->add(new GPageEnd(0));
         return composite;
     }},
};

class EveryCommand : public ::testing::TestWithParam<Sample> {};

TEST_P(EveryCommand, RoundTripsAndStoresTheSizeItClaims) {
    std::unique_ptr<GCommand> command(GetParam().make());
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    command->saveGuts(out);
    // Only the contents are written here, without what a full store adds around them, so this is
    // the size that a command must claim exactly.
    EXPECT_EQ(command->binaryStoreSize(), buffer.bytes().size());

    const auto image = storeToBytes(command.get());
    auto restored = restoreFromBytes<GCommand>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->isA(), command->isA());
    // Error commands are equal only when they name the same object, and a restored one names a
    // newly built command. The code and the presence of a failed command are compared instead.
    if (command->isA() == GErrorCommand::kClassNumber) {
        auto* error = static_cast<GErrorCommand*>(restored.get());
        EXPECT_EQ(error->errorCode(), static_cast<GErrorCommand*>(command.get())->errorCode());
        EXPECT_EQ(error->failedCommand() != nullptr,
                  static_cast<GErrorCommand*>(command.get())->failedCommand() != nullptr);
    } else {
        EXPECT_TRUE(restored->equalContents(command.get()));
    }

    // Tries every proper prefix, from no bytes to one short of the whole. Each must give null
    // rather than a half-filled command.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GCommand>(std::span(image).first(cut)), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryCommand, ::testing::ValuesIn(kSamples), [](const auto& info) {
    std::string name = info.param.name;
    // Test names may hold only letters, digits and underscores, so "manual-duplex first half"
    // becomes "manual_duplex_first_half". Two samples must not become the same name this way. The
    // cast keeps negative characters away from `isalnum`.
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(Commands, AnEmptyPassThroughRestoresOwningNothing) {
    // Restored bytes are normally owned; with length 0 there are none, so the pointer stays null
    // and the flag stays off.
    GPassThroughCommand empty(nullptr, 0, 788, 0);
    auto restored = restoreFromBytes<GPassThroughCommand>(storeToBytes(&empty));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->data(), nullptr);
    EXPECT_FALSE(restored->ownsData());
}

TEST(Commands, ACompositeTakesOnlyCommandsAndFlagsItsChanges) {
    GCommandComposite composite(0);
    // The refused attribute leaves both the entry count and the change flag as they were.
    composite.add(new GValueAttribute(1, 2));
    EXPECT_EQ(composite.entries(), 0u);
    EXPECT_EQ(composite.modified(), 0);
    composite.add(new GPageStart(1));
    EXPECT_EQ(composite.modified(), 1);
    // Cleared so that the flag read after the replacement can come only from the replacement.
    composite.setModified(0);
    // May live on the stack, because the composite puts a copy in the place of the entry.
    GPageEnd replacement(1);
    EXPECT_EQ(composite.replaceById(1, &replacement), 1);
    EXPECT_EQ(composite.modified(), 1);
    GValueAttribute notACommand(1, 1);
    EXPECT_EQ(composite.replaceById(1, &notACommand), 0);
    EXPECT_NE(composite.findByClass(GPageEnd::kClassNumber), nullptr);  // a command's copy has id 0
    EXPECT_EQ(composite.asComposite(), &composite);
}

}  // namespace
