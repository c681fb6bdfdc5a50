#include "platform/toolsh/ordered_vector.h"

#include <gtest/gtest.h>

TEST(OrderedVector, KeepsOrderAndRaisesTheBoundsErrorPastTheEnd) {
    RWTValOrderedVector<int> v;
    v.insert(1);
    v.insert(3);
    v.insertAt(1, 2);
    EXPECT_EQ(v.entries(), 3u);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v.removeAt(0), 1);
    EXPECT_EQ(v[0], 2);
    EXPECT_THROW(v[2], RWBoundsErr);
    EXPECT_THROW(v.removeAt(2), RWBoundsErr);
    EXPECT_THROW(v.insertAt(3, 0), RWBoundsErr);
}
