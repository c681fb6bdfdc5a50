// Checks every stored font object must pass: its claimed size is what it
// writes, and a stored image cut short anywhere fails to restore without
// handing out an object.
#pragma once

#include "framework/core/persistent.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <span>

inline void expectSizeIsBytesWritten(const MPersistent& object) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    object.saveGuts(out);
    EXPECT_EQ(object.binaryStoreSize(), buffer.bytes().size());
}

template <class T>
void expectEveryCutFails(const std::vector<std::uint8_t>& image) {
    for (size_t cut = 0; cut < image.size(); ++cut)
        EXPECT_EQ(restoreFromBytes<T>(std::span(image).first(cut)), nullptr) << "cut at " << cut;
}
