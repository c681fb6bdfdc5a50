// Every class the driver can store, as the factory knows it, restored from
// its own stored form and from damaged copies of it: the undamaged form
// comes back, and no damage crashes, leaks or hands out an object.
#include "platform/toolsh/factory.h"
#include "tests/support/stored_bytes.h"
#include "tests/winnt/every_class_registered.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <span>

namespace {

using EveryStoredClass = EveryClassRegistered;

/// Restores whatever the bytes hold; null when the stream went bad.
std::unique_ptr<RWCollectable> restoreAny(std::span<const std::uint8_t> bytes, bool& good) {
    RWMemoryReader source(bytes);
    RWbistream in(source);
    std::unique_ptr<RWCollectable> object(rwReadObject(in));
    good = in.good();
    return object;
}

TEST_F(EveryStoredClass, ComesBackAndSurvivesDamagedCopies) {
    std::mt19937 random(20261212);
    int classes = 0;
    for (DWORD number = 0; number <= 0xFFFF; ++number) {
        std::unique_ptr<RWCollectable> object(RWFactory::getFactory().create(static_cast<RWClassID>(number)));
        if (!object)
            continue;
        ++classes;
        SCOPED_TRACE(number);
        const std::vector<std::uint8_t> image = storeToBytes(object.get());
        bool good = false;
        const auto restored = restoreAny(image, good);
        ASSERT_TRUE(good);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->isA(), object->isA());

        for (size_t cut = 0; cut < image.size(); ++cut) {
            EXPECT_EQ(restoreAny(std::span(image).first(cut), good), nullptr) << "cut at " << cut;
            EXPECT_FALSE(good);
        }
        for (int round = 0; round < 300; ++round) {
            std::vector<std::uint8_t> damaged = image;
            for (int changes = 1 + round % 4; changes > 0; --changes)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            const auto survivor = restoreAny(damaged, good);
            EXPECT_TRUE(good || !survivor);
        }
    }
    EXPECT_GE(classes, 53);  // every class registered today
}

}  // namespace
