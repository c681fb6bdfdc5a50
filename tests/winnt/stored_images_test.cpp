// Every persistable class stored exactly as its format says, and read back
// from that image; and no class the factory knows is left without an image.
#include "platform/toolsh/factory.h"
#include "tests/support/stored_bytes.h"
#include "tests/winnt/every_class_registered.h"
#include "tests/winnt/stored_images.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using Pattern = std::vector<std::optional<std::uint8_t>>;

/// The bytes an image's hex gives, spaces ignored; `..` matches any byte.
Pattern parse(const std::string& hex) {
    Pattern pattern;
    std::string digits;
    for (char c : hex) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    }
    EXPECT_EQ(digits.size() % 2, 0u) << "odd number of hex digits";
    for (size_t at = 0; at + 1 < digits.size(); at += 2) {
        const std::string pair = digits.substr(at, 2);
        if (pair == "..")
            pattern.emplace_back();
        else
            pattern.emplace_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return pattern;
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    return text;
}

/// Empty when `bytes` match; else where and how they differ.
std::string mismatch(const Pattern& expected, const std::vector<std::uint8_t>& bytes) {
    size_t at = 0;
    while (at < expected.size() && at < bytes.size() && (!expected[at] || *expected[at] == bytes[at]))
        ++at;
    if (at == expected.size() && at == bytes.size())
        return {};
    return "differs at byte " + std::to_string(at) + " (expected " + std::to_string(expected.size()) +
           " bytes, stored " + std::to_string(bytes.size()) + "): " + hexOf(bytes);
}

std::vector<StoredImage> everyImage() {
    std::vector<StoredImage> images;
    for (auto part : {settingsImages, deviceImages, graphicsImages, pipelineImages, rasterImages, fontsImages,
                      filtersImages, contentFilterImages}) {
        for (StoredImage& image : part())
            images.push_back(std::move(image));
    }
    return images;
}

using StoredImages = EveryClassRegistered;

TEST_F(StoredImages, EveryClassIsStoredExactlyAsItsFormatSays) {
    for (const StoredImage& image : everyImage()) {
        SCOPED_TRACE(image.name);
        const std::unique_ptr<RWCollectable> object(image.make());
        const std::vector<std::uint8_t> bytes = storeToBytes(object.get());
        EXPECT_EQ(mismatch(parse(image.hex), bytes), "");
        EXPECT_EQ(rwStoreSize(object.get()), bytes.size());
    }
}

// Read back from its image, each object holds every field where its store
// takes it from: stored again, it gives the same image.
TEST_F(StoredImages, EveryImageIsReadBackWhole) {
    for (const StoredImage& image : everyImage()) {
        SCOPED_TRACE(image.name);
        const std::unique_ptr<RWCollectable> object(image.make());
        const std::vector<std::uint8_t> bytes = storeToBytes(object.get());
        const auto restored = restoreFromBytes<RWCollectable>(bytes);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(mismatch(parse(image.hex), storeToBytes(restored.get())), "");
    }
}

TEST_F(StoredImages, EveryClassTheFactoryKnowsHasAnImage) {
    // By the number each image stores, which is what the factory is asked for.
    std::set<RWClassID> imaged;
    for (const StoredImage& image : everyImage()) {
        const std::unique_ptr<RWCollectable> object(image.make());
        const std::vector<std::uint8_t> bytes = storeToBytes(object.get());
        imaged.insert(static_cast<RWClassID>(bytes.at(1) | bytes.at(2) << 8));
    }
    std::string missing;
    for (DWORD number = 0; number <= 0xFFFF; ++number) {
        const auto id = static_cast<RWClassID>(number);
        if (std::unique_ptr<RWCollectable>(RWFactory::getFactory().create(id)) && !imaged.count(id))
            missing += std::to_string(number) + " ";
    }
    EXPECT_EQ(missing, "") << "classes without a stored image: give each one in tests/winnt/stored_images_*.cpp";
}

}  // namespace
