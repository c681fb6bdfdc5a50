#include "test_objects.h"

#include "framework/framework_classes.h"

#include <gtest/gtest.h>

namespace {

class Registration : public ::testing::Environment {
public:
    void SetUp() override {
        registerFrameworkClasses();
        registerClasses<TestLeaf>();
    }
    void TearDown() override {
        unregisterClasses<TestLeaf>();
        unregisterFrameworkClasses();
    }
};

const auto* const gRegistration = ::testing::AddGlobalTestEnvironment(new Registration);

}  // namespace

void TestLeaf::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << DWORD{1} << fValue;
}

void TestLeaf::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (restoreVersion(in, 1))
        in >> fValue;
}

bool TestLeaf::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return fValue == static_cast<const TestLeaf*>(other)->fValue;
}

std::vector<std::uint8_t> storeToBytes(const RWCollectable* object) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    rwWriteObject(out, object);
    EXPECT_TRUE(out.good());
    return buffer.bytes();
}

MPersistentComposite* sampleTree() {
    auto* root = new MPersistentComposite(1);
    auto* shared = new TestLeaf(10, 100);
    auto* nested = new MPersistentComposite(2);
    nested->add(new TestLeaf(20, 200));
    nested->add(shared);
    root->add(shared);
    root->add(nested);
    root->add(new TestLeaf(30, 300));
    return root;
}
