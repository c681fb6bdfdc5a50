#include "platform/toolsh/factory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Sample : public RWCollectable {
public:
    RWClassID isA() const override { return 0x7001; }
};

RWCollectable* makeSample() {
    return new Sample;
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
