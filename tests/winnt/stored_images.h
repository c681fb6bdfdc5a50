// The exact stored image of a small instance of every persistable class, as
// hex written from each class's stored format, field by field. Round trips
// cannot see a change made alike in store and restore (two fields swapped,
// a bit order reversed, a version raised); these images can. Every object's
// stamp is pinned to 77 (4D000000) and its id chosen, so the whole image is
// fixed; `..` stands for a byte the test cannot pin (the stamp of a member
// that a class embeds and builds itself).
//
// Notation in the comments: an object in the kit's object form is its tag
// (01 new object, 02 reference, 00 nil) and class number, then its fields;
// "root" is the version, object id and stamp of every persistent object, and
// "attribute" the version and modified flag after it.
#pragma once

#include "framework/core/persistent.h"

#include <functional>
#include <string>
#include <vector>

struct StoredImage {
    const char* name;
    std::function<RWCollectable*()> make;
    std::string hex;
};

inline constexpr DWORD kPinnedStamp = 77;

/// Pins the stamp of `object` and of everything below it.
template <class T>
T* pinned(T* object) {
    object->setStamp(kPinnedStamp);
    if (object->asComposite()) {
        auto children = object->createIterator();
        while (children->advance())
            pinned(children->current());
    }
    return object;
}

std::vector<StoredImage> settingsImages();
std::vector<StoredImage> deviceImages();
std::vector<StoredImage> graphicsImages();
std::vector<StoredImage> pipelineImages();
std::vector<StoredImage> rasterImages();
std::vector<StoredImage> fontsImages();
std::vector<StoredImage> filtersImages();
std::vector<StoredImage> contentFilterImages();
