// The resource dictionary of a device of the graphics module: keeps its
// font map and the font monitor in step, so that the engine's destruction
// of a realization reaches every device holding its fonts, and a device
// that takes over another's job receives exactly the fonts it lacks.
//
// Every change and read of the font map happens under the monitor's lock,
// which the monitor also holds while it makes devices drop fonts: a font
// never goes while a device copies it. A code index of 20 or more is
// refused (the monitor keeps 20 flags per device).
#pragma once

#include "fonts/resource_dictionary.h"

class GResourceDictionaryNT : public GResourceDictionary {
public:
    explicit GResourceDictionaryNT(GRenderDevice* owner);
    /// Forgets its device in the monitor, then releases every entry.
    ~GResourceDictionaryNT() override;

    /// A font under a refused code index is released, not stored.
    void putFont(GResourceKey key, GFont* font, int codeIndex) override;
    int removeFont(GResourceKey key, int codeIndex) override;
    GCountedRef takeFont(GResourceKey key, int codeIndex) override;
    /// Null unless the monitor marks the font for this device.
    std::unique_ptr<GFont> copyFont(GResourceKey key, int codeIndex) override;
    bool containsFont(GResourceKey key, int codeIndex) override;
    void clearAll() override;
    /// Passes the fonts the other device lacks to it with their marks and
    /// releases the rest.
    void moveFontsInto(GResourceDictionary& other) override;
};
