#include "platform/toolsh/factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class Sample : public RWCollectable {
public:
    RWClassID isA() const override { return 0x7001; }
};

RWCollectable* makeSample() {
    return new Sample;
}

class Other : public RWCollectable {
public:
    RWClassID isA() const override { return 0x7041; }
};

RWCollectable* makeOther() {
    return new Other;
}

/// The class number of what the factory makes for `id` on a thread of its
/// own, or 0 for nothing.
RWClassID madeOnAnotherThread(RWClassID id) {
    RWClassID made = 0;
    std::thread([&] {
        std::unique_ptr<RWCollectable> object(RWFactory::getFactory().create(id));
        made = object ? object->isA() : 0;
    }).join();
    return made;
}

RWClassID madeHere(RWClassID id) {
    std::unique_ptr<RWCollectable> object(RWFactory::getFactory().create(id));
    return object ? object->isA() : 0;
}

TEST(Factory, CreatesByNumberAndByNameUntilRemoved) {
    RWFactory& factory = RWFactory::getFactory();
    factory.addFunction(&makeSample, RWClassID{0x7001});
    factory.addFunction(&makeSample, "Sample");

    std::unique_ptr<RWCollectable> byNumber(factory.create(RWClassID{0x7001}));
    std::unique_ptr<RWCollectable> byName(factory.create("Sample"));
    ASSERT_TRUE(byNumber && byName);
    EXPECT_EQ(byNumber->isA(), 0x7001);
    EXPECT_EQ(byName->isA(), 0x7001);

    factory.removeFunction(RWClassID{0x7001});
    EXPECT_EQ(factory.create(RWClassID{0x7001}), nullptr);
    EXPECT_NE(std::unique_ptr<RWCollectable>(factory.create("Sample")), nullptr);
    factory.removeFunction("Sample");
    EXPECT_EQ(factory.create("Sample"), nullptr);
}

// A thread keeps the creators it found; a creator registered again or
// removed must still be what every thread gets next, and two numbers a
// thread keeps in one place must not be taken for each other.
TEST(Factory, EveryThreadCreatesWithTheCreatorRegisteredNow) {
    RWFactory& factory = RWFactory::getFactory();
    const RWClassID id{0x7001};
    const RWClassID neighbour{0x7041};  // kept in the same place as `id`
    factory.addFunction(&makeSample, id);
    factory.addFunction(&makeOther, neighbour);
    EXPECT_EQ(madeHere(id), 0x7001);
    EXPECT_EQ(madeHere(neighbour), 0x7041);
    EXPECT_EQ(madeHere(id), 0x7001);

    factory.addFunction(&makeOther, id);
    EXPECT_EQ(madeHere(id), 0x7041);
    EXPECT_EQ(madeOnAnotherThread(id), 0x7041);

    factory.removeFunction(id);
    factory.removeFunction(neighbour);
    EXPECT_EQ(madeHere(id), 0);
    EXPECT_EQ(madeHere(neighbour), 0);
    EXPECT_EQ(madeOnAnotherThread(id), 0);
}

TEST(Collectable, DefaultsAreTheKits) {
    Sample a, b;
    const RWCollectable& plain = a;
    EXPECT_EQ(plain.RWCollectable::isA(), kRWCollectableID);
    EXPECT_EQ(a.compareTo(&a), 0);
    EXPECT_EQ(a.compareTo(&b), &a < &b ? -1 : 1);
    EXPECT_EQ(b.compareTo(&a), -a.compareTo(&b));
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_EQ(a.newSpecies(), nullptr);
}

}  // namespace
