// A pool of engine objects answers only for the objects it made: a thread
// that just found an object in one pool finds nothing in another pool of
// the same type, nor in a pool made where a pool gone before it stood
// (whose objects went with it: reading one would read freed memory).
#include "platform/gdi/engine_object_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

struct TestBase {
    int tag = 0;
};

struct TestObject : TestBase {
    bool live = true;
    void reset() { tag = 0; }
};

using TestPool = EngineObjectPool<TestObject, TestBase>;

TEST(EngineObjectPool, APoolFindsOnlyTheObjectsItMade) {
    TestPool first;
    TestPool second;
    TestObject* object = first.make();
    ASSERT_NE(object, nullptr);
    TestObject* other = second.make();
    ASSERT_NE(other, nullptr);
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        EXPECT_EQ(first.find(object), object);
        EXPECT_EQ(second.find(object), nullptr) << "found by the first pool just before";
        EXPECT_EQ(second.find(other), other);
        EXPECT_EQ(first.find(other), nullptr) << "found by the second pool just before";
    }
    first.release(object);
    EXPECT_EQ(first.find(object), nullptr) << "deleted";
    second.release(other);
}

TEST(EngineObjectPool, APoolMadeWhereAnotherWasKnowsNoneOfItsObjects) {
    alignas(TestPool) std::byte room[sizeof(TestPool)];
    auto* pool = new (room) TestPool;
    TestObject* object = pool->make();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(pool->find(object), object);
    TestBase* gone = object;
    pool->release(object);
    pool->~TestPool();
    pool = new (room) TestPool;
    EXPECT_EQ(pool->find(gone), nullptr);
    pool->~TestPool();
}

}  // namespace
