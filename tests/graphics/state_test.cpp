#include "graphics/state.h"

#include "framework/core/composite.h"
#include "framework/core/counted_ptr.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"
#include "tests/graphics/test_attributes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Children = std::vector<MPersistent*>;

/// A new bundle of `parts`: one with an id of its own keeps it, any other
/// goes under the part id of its family.
GGraphicBundle* bundleOf(const std::vector<MPersistent*>& parts) {
    auto* bundle = new GGraphicBundle;
    for (MPersistent* part : parts) {
        auto* attribute = asAttribute(part);
        switch (attribute->objectId() != 0 ? 0 : attribute->familyId()) {
        case 201: bundle->setPen(attribute); break;
        case 251: bundle->setBrush(attribute); break;
        case 756: bundle->setClip(attribute); break;
        default: bundle->add(attribute); break;
        }
    }
    return bundle;
}

TEST(StateAdd, OverlaysByFamilyAndIdInTheMatchedChildsPlace) {
    GState state(setting::documentState);
    auto* brush = new TestBrush(setting::brush, 1);
    state.add(new TestPen(160, 1));
    state.add(brush);
    const int live = TestRendering::sLive;
    auto* dashed = new TestDashedPen(setting::pen, 1);     // pen family, same id
    auto* otherId = new TestPen(161, 1);          // pen family, another id
    auto* otherFamily = new TestBrush(setting::pen, 1);    // same id, brush family
    state.add(dashed);
    state.add(otherId);
    state.add(otherFamily);
    EXPECT_EQ(childrenOf(state), (Children{dashed, brush, otherId, otherFamily}));
    EXPECT_EQ(TestRendering::sLive, live + 2) << "the replaced pen is deleted";
}

TEST(StateAdd, KeepsAnEqualChildAndDeletesTheOfferedObjectOnlyWhenNobodyHoldsIt) {
    enum class Offer { EqualAttribute, TheChildItself, NonAttribute };
    const struct {
        const char* what;
        Offer offer;
        bool heldElsewhere;
        bool survives;
    } cases[] = {
        {"equal attribute held by nobody else", Offer::EqualAttribute, false, false},
        {"equal attribute a command's bundle holds", Offer::EqualAttribute, true, true},
        {"the child itself", Offer::TheChildItself, false, true},
        {"non-attribute held by nobody else", Offer::NonAttribute, false, false},
        {"non-attribute held elsewhere", Offer::NonAttribute, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GState state(setting::documentState);
        auto* child = new TestPen(160, 1);
        state.add(child);
        MPersistent* offered = child;
        if (c.offer == Offer::EqualAttribute)
            offered = new TestPen(160, 1);
        if (c.offer == Offer::NonAttribute) {
            offered = new MPersistentComposite(setting::pen);
            offered->add(new TestPen(1, 1));  // deleted with the composite
        }
        GCountedRef elsewhere(c.heldElsewhere ? offered : nullptr);
        const LONG references = offered->referenceCount();
        const int live = TestRendering::sLive;
        state.add(offered);
        EXPECT_EQ(childrenOf(state), Children{child});
        EXPECT_EQ(TestRendering::sLive, c.survives ? live : live - 1);
        if (c.survives) {
            EXPECT_EQ(offered->referenceCount(), references);
        }
    }
}

TEST(StateAdd, LeavesModifiedFlagsAlone) {
    GState state(setting::documentState);
    auto* pen = new TestPen(160, 1);
    pen->setModified(0);
    state.add(pen);
    auto* changed = new TestPen(160, 2);
    changed->setModified(0);
    state.add(changed);
    EXPECT_EQ(state.findById(setting::pen), changed);
    EXPECT_EQ(changed->modified(), 0);
}

// This state: A (pen 1), B (brush 2), N (state 3 holding clip 4), K (bundle
// with a pen). The other: an equal A, a changed B, N holding a changed clip 4
// and a new clip 5, a bundle with a brush only, and a new pen 6.
TEST(StateMerge, TheSameIdOverlaysChildByChildAndFlagsOnlyWhatChanged) {
    GState state(setting::documentState);
    auto* a = new TestPen(1, 10);
    auto* nested = new GState(3);
    nested->add(new TestClip(4, 40));
    auto* bundle = new GGraphicBundle;
    bundle->setPen(new TestPen(0, 1));
    for (MPersistent* child : Children{a, new TestBrush(2, 20), nested, bundle})
        state.add(child);

    GState other(setting::documentState);
    auto* changedB = new TestBrush(2, 21);
    auto* otherNested = new GState(3);
    auto* changedClip = new TestClip(4, 41);
    auto* newClip = new TestClip(5, 50);
    otherNested->add(changedClip);
    otherNested->add(newClip);
    auto* otherBundle = new GGraphicBundle;
    otherBundle->setBrush(new TestBrush(0, 1));
    auto* newPen = new TestPen(6, 60);
    for (MPersistent* child : Children{new TestPen(1, 10), changedB, otherNested, otherBundle, newPen})
        other.add(child);
    for (GState* s : {&state, nested, &other, otherNested})
        s->clearAllModified();

    state.merge(&other);

    EXPECT_EQ(childrenOf(state), (Children{a, changedB, nested, otherBundle, newPen}));
    EXPECT_EQ(childrenOf(*nested), (Children{changedClip, newClip}));
    EXPECT_EQ(otherBundle->pen(), nullptr) << "a nested bundle is replaced whole, not merged";
    for (GAttribute* flagged : {asAttribute(changedB), asAttribute(changedClip), asAttribute(newClip),
                                asAttribute(otherBundle), asAttribute(newPen)})
        EXPECT_EQ(flagged->modified(), 1) << flagged->objectId();
    for (GAttribute* unflagged : {asAttribute(a), asAttribute(nested), asAttribute(&state)})
        EXPECT_EQ(unflagged->modified(), 0) << unflagged->objectId();
}

TEST(StateMerge, AnotherFamilyOrIdJoinsWholeSharedAndFlagged) {
    const struct {
        const char* what;
        DWORD stateId;
        MPersistent* other;
    } cases[] = {
        {"page state into a document state", setting::documentState, new GState(setting::pageState)},
        {"bundle into the bundle container", 244, new GGraphicBundle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GCountedRef command(c.other);
        auto* other = asAttribute(c.other);
        other->add(new TestPen(160, 1));
        other->setModified(0);
        GState state(c.stateId);
        state.merge(other);
        EXPECT_EQ(childrenOf(state), Children{other});
        EXPECT_EQ(other->modified(), 1);
    }
}

// A stage merges each drawing command's bundle into its container for id 244
// and dispatches what is flagged; the writer's handlers clear what they use.
TEST(StateMerge, AStageContainerPassesABundleOnOnlyWhenItsContentsChange) {
    GState container(setting::drawingState);
    ConsumingHandlers writer;
    auto send = [&](DWORD penValue) {
        GCountedRef command(new GGraphicBundle);
        auto* bundle = static_cast<GGraphicBundle*>(command.get());
        bundle->setPen(new TestPen(0, penValue));
        bundle->setBrush(new TestBrush(0, 1));
        writer.fConsumed.clear();
        container.merge(bundle);
        container.dispatchTo(&writer);
        return bundle;
    };
    GGraphicBundle* first = send(1);
    EXPECT_EQ(writer.fConsumed, (std::vector<const MPersistent*>{first->pen(), first->brush()}));
    send(1);
    EXPECT_EQ(childrenOf(container), Children{first});
    EXPECT_TRUE(writer.fConsumed.empty());
    const int live = TestRendering::sLive;
    GGraphicBundle* changed = send(2);
    EXPECT_EQ(childrenOf(container), Children{changed});
    EXPECT_EQ(writer.fConsumed, (std::vector<const MPersistent*>{changed->pen(), changed->brush()}));
    EXPECT_EQ(TestRendering::sLive, live) << "the replaced bundle is deleted with its parts";
}

// The stage's container holds a bundle of a pen, a brush and a clip that the
// writer has taken. The next bundle, which mostly shares those very parts,
// hands on only what differs from them, or what was marked to go again
// since; the parts' flags are shared, so a part already sent keeps its 0.
TEST(StateMerge, ABundleInAnothersPlaceHandsOnOnlyWhatChanged) {
    struct Held {
        GCountedRef pen{new TestPen(0, 1)};
        GCountedRef brush{new TestBrush(0, 1)};
        GCountedRef clip{new TestClip(0, 1)};
        GCountedRef bundle;
    };
    using Parts = std::vector<MPersistent*>;
    const struct {
        const char* what;
        bool markBrush;  // the held brush is marked to be sent again first
        std::function<MPersistent*(Held&)> next;
        /// What the writer takes, given the held parts and the next bundle.
        std::function<Parts(Held&, MPersistent*)> taken;
    } cases[] = {
        {"the very bundle", false, [](Held& held) { return held.bundle.get(); },
         [](Held&, MPersistent*) { return Parts{}; }},
        {"the same parts in another bundle", false,
         [](Held& held) { return bundleOf({held.pen.get(), held.brush.get(), held.clip.get()}); },
         [](Held&, MPersistent*) { return Parts{}; }},
        {"a new pen", false,
         [](Held& held) { return bundleOf({new TestPen(0, 2), held.brush.get(), held.clip.get()}); },
         [](Held&, MPersistent* next) { return Parts{next->findById(setting::pen)}; }},
        {"a new pen and a brush equal to the one sent", false,
         [](Held& held) {
             auto* brush = new TestBrush(0, 1);
             brush->setModified(0);
             return bundleOf({new TestPen(0, 2), brush, held.clip.get()});
         },
         [](Held&, MPersistent* next) { return Parts{next->findById(setting::pen)}; }},
        {"a part the bundle before lacked", false,
         [](Held& held) { return bundleOf({held.pen.get(), held.brush.get(), held.clip.get(), new TestPen(300, 1)}); },
         [](Held&, MPersistent* next) { return Parts{next->findById(300)}; }},
        {"the very bundle, its brush marked again", true, [](Held& held) { return held.bundle.get(); },
         [](Held& held, MPersistent*) { return Parts{held.brush.get()}; }},
        {"the same parts, the brush marked again", true,
         [](Held& held) { return bundleOf({held.pen.get(), held.brush.get(), held.clip.get()}); },
         [](Held& held, MPersistent*) { return Parts{held.brush.get()}; }},
        {"a new pen, the brush marked again", true,
         [](Held& held) { return bundleOf({new TestPen(0, 2), held.brush.get(), held.clip.get()}); },
         [](Held& held, MPersistent* next) { return Parts{next->findById(setting::pen), held.brush.get()}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Held held;
        held.bundle.reset(bundleOf({held.pen.get(), held.brush.get(), held.clip.get()}));
        GState container(setting::drawingState);
        ConsumingHandlers writer;
        container.merge(asAttribute(held.bundle.get()));
        container.dispatchTo(&writer);
        ASSERT_EQ(writer.fConsumed.size(), 3u);
        if (c.markBrush)
            asAttribute(held.brush.get())->setModified(1);
        GCountedRef next(c.next(held));
        writer.fConsumed.clear();
        container.merge(asAttribute(next.get()));
        container.dispatchTo(&writer);
        const Parts taken = c.taken(held, next.get());
        EXPECT_EQ(writer.fConsumed, std::vector<const MPersistent*>(taken.begin(), taken.end()));
    }
}

TEST(StateMerge, AnObjectNobodyHoldsStaysTheCallersAndACopyIsStored) {
    GState container(setting::drawingState);
    auto bundle = [] {
        auto made = std::make_unique<GGraphicBundle>();
        made->setPen(new TestPen(0, 1));
        return made;
    };
    auto first = bundle();
    container.merge(first.get());
    ASSERT_EQ(container.entries(), 1u);
    MPersistent* stored = container.children()[0].get();
    EXPECT_NE(stored, first.get());
    EXPECT_TRUE(stored->equalContents(first.get()));
    EXPECT_EQ(first->referenceCount(), -1);

    auto equal = bundle();
    container.merge(equal.get());
    EXPECT_EQ(childrenOf(container), Children{stored});
    EXPECT_EQ(equal->referenceCount(), -1);
    EXPECT_NE(equal->pen(), nullptr);
}

TEST(StateMerge, MergingIntoANestedStateLeavesTheCommandItCameFromUnchanged) {
    GState container(setting::documentState);
    auto command = [](MPersistent* part) {
        GCountedRef state(new GState(setting::documentState));
        auto* nested = new GState(300);
        nested->add(part);
        state->add(nested);
        return state;
    };
    const GCountedRef first = command(new TestPen(1, 1));
    container.merge(asAttribute(first.get()));
    container.merge(asAttribute(command(new TestBrush(2, 1)).get()));
    EXPECT_EQ(container.findById(300)->entries(), 2u);
    EXPECT_EQ(first->findById(300)->entries(), 1u);
}

TEST(StateMerge, NullAndItselfChangeNothing) {
    GState state(setting::documentState);
    auto* pen = new TestPen(160, 1);
    auto* nested = new GState(3);
    nested->add(new TestClip(4, 1));
    state.add(pen);
    state.add(nested);
    state.clearAllModified();
    const std::unique_ptr<MPersistent> before(state.deepCopy());
    state.merge(nullptr);
    state.add(nullptr);
    state.merge(&state);
    EXPECT_TRUE(state.equalContents(before.get()));
    EXPECT_EQ(state.children()[0].get(), pen);
    EXPECT_EQ(pen->modified(), 0);
    EXPECT_EQ(state.modified(), 0);
}

// A state offered itself, or merged into a state it holds, would come to
// hold itself: the cycle would never be freed and every walk would recurse.
TEST(StateCycles, AStateNeverComesToHoldItself) {
    const int live = TestRendering::sLive;
    {
        const GCountedRef held(new GState(setting::documentState));
        auto& outer = static_cast<GState&>(*held.get());
        auto* inner = new GState(setting::documentState);  // same family and id: merge overlays
        inner->add(new TestPen(160, 1));
        outer.add(inner);
        outer.add(new TestBrush(setting::brush, 1));
        outer.add(&outer);
        inner->merge(&outer);
        auto* other = new GState(300);  // another id: merge would add it whole
        outer.add(other);
        other->merge(&outer);
        inner->add(&outer);
        EXPECT_EQ(outer.treeSize(), 5u);
        EXPECT_EQ(inner->entries(), 1u);
        EXPECT_EQ(other->entries(), 0u);
        EXPECT_EQ(outer.referenceCount(), 0);
    }
    EXPECT_EQ(TestRendering::sLive, live);
}

}  // namespace
