/*
 * Exercises the lock helpers a rule inherits from GConstraint: raising, clearing and looking a
 * setting up in the locked list. Locks are private items of the context, and the tests look at
 * both the value and whether the change was recorded, because recorded changes are what make
 * propagate run another pass. Helpers are called directly on a rule kept on the stack, or through
 * a rule added to the context when passes matter.
 */
#include "ui/sheet/constraint.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/sheet_fixture.h"
#include "winnt/services/setting_values.h"

#include <functional>
#include <optional>

namespace {

// A rule whose body is supplied by the test. Rules built with nullptr must not be evaluated, since
// calling an empty std::function throws.
class LockRule : public GConstraint {
public:
    LockRule(GUIContext* context, std::function<void(LockRule&, const std::vector<DWORD>&)> action)
        : GConstraint(context), fAction(std::move(action)) {}
    void evaluate(const std::vector<DWORD>& changedIds, int) override {
        ++fPasses;
        fAction(*this, changedIds);
    }
    int fPasses = 0;

private:
    std::function<void(LockRule&, const std::vector<DWORD>&)> fAction;
};

using LockTest = SheetTest;

struct RaiseCase {
    // Empty means the lock does not exist yet; the trace shows it as -1.
    std::optional<SHORT> start;
    SHORT raisedTo;
    SHORT expected;
    bool recorded;
};

TEST_F(LockTest, RaiseLockNeverLowersALock) {
    // A missing lock is created with the asked value but not recorded. An existing one is recorded
    // when it goes up, as from 1 to 2, and keeps its value when asked to go down, as from 2 to 1.
    const std::vector<RaiseCase> cases = {
        {std::nullopt, 1, 1, false}, {std::nullopt, 0, 0, false}, {0, 2, 2, true},
        {1, 2, 2, true},             {2, 1, 2, false},            {2, 0, 2, false},
    };
    for (const RaiseCase& raise : cases) {
        SCOPED_TRACE(testing::Message() << raise.start.value_or(-1) << " raised to " << raise.raisedTo);
        fContext->removePrivateItem(setting::bookletLock);
        if (raise.start)
            fContext->addPrivateItem(new GValueAttribute(*raise.start, setting::bookletLock));
        fContext->enter(nullptr);
        LockRule rule(fContext.get(), nullptr);
        rule.raiseLock(setting::bookletLock, raise.raisedTo);
        EXPECT_EQ(settings::valueOr(fContext->privateItem(setting::bookletLock), setting::bookletLock, -1), raise.expected);
        EXPECT_EQ(fContext->wasChanged(setting::bookletLock), raise.recorded ? 1 : 0);
        fContext->leave();
    }
}

TEST_F(LockTest, ClearingAMissingLockCreatesItUnrecordedAndClearingARaisedOneWakesAnotherPass) {
    fContext->enter(nullptr);
    LockRule probe(fContext.get(), nullptr);
    probe.clearLock(setting::bookletLock);
    EXPECT_EQ(settings::valueOr(fContext->privateItem(setting::bookletLock), setting::bookletLock, -1), 0);
    EXPECT_TRUE(fContext->changedIds().empty());

    probe.raiseLock(setting::bookletLock, 1);
    fContext->propagate(false);  // takes the raise out of the changed ids
    auto* rule = new LockRule(fContext.get(), [](LockRule& self, const std::vector<DWORD>&) { self.clearLock(setting::bookletLock); });
    fContext->addConstraint(rule);
    fContext->propagate(true);
    // The first pass lowers the lock from 1 to 0, which is recorded and calls for a second; that
    // one finds 0 already there, records nothing, and the loop ends.
    EXPECT_EQ(rule->fPasses, 2);
    EXPECT_EQ(settings::valueOr(fContext->privateItem(setting::bookletLock), setting::bookletLock, -1), 0);
}

TEST_F(LockTest, IsListedLooksInList1102OfTheEditedSettings) {
    LockRule rule(fContext.get(), nullptr);
    EXPECT_EQ(rule.isListed(5), 0);  // the model lists nothing
    // An absent list must answer like an empty one.
    ASSERT_TRUE(removeItem(edited(), setting::lockedSettingsList));
    EXPECT_EQ(rule.isListed(5), 0);
    auto* list = new GAttributeComposite(setting::lockedSettingsList);
    // The listed setting's id is the attribute's value, here 5; the attribute's own id is 0.
    list->add(new GValueAttribute(5, 0));
    list->add(new GValueAttribute(-3, 0));
    edited()->add(list);
    EXPECT_EQ(rule.isListed(5), 1);
    EXPECT_EQ(rule.isListed(6), 0);
    EXPECT_EQ(rule.hook(5), 0);
}

// Rules are freed through their base; one owning members once leaked them.
TEST_F(LockTest, RulesOwningMembersAreFreedWithTheContext) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    // The move leaves the lambda inside the rule as the sole owner, so the weak pointer expires
    // exactly when the rule's members are destroyed.
    fContext->addConstraint(
        new LockRule(fContext.get(), [held = std::move(alive)](LockRule&, const std::vector<DWORD>&) {}));
    EXPECT_FALSE(watch.expired());
    fContext.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
