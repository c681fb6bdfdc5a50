/*
 * Gives the compact settings encoding one interface for reading and building Huewise attributes as
 * flat arrays of choices, and for building graphics states. One constant object implements it and
 * is installed by pointer.
 */
#include "graphics/graphics_compact_records.h"

#include "framework/settings/compact_graphics_records.h"
#include "graphics/huewise_attribute.h"
#include "graphics/state.h"

#include <algorithm>

namespace {

class GraphicsCompactRecords final : public GCompactGraphicsRecords {
public:
    MPersistent* newState(DWORD objectId) const override { return new GState(objectId); }

    // Answers how many choices it put at the front of `choices`: eight for the enhanced class, six
    // for the plain one, 0 for another class. Entries past that count are left alone.
    std::size_t huewiseChoices(const MPersistent& attribute, Choices& choices) const override {
        if (attribute.isA() == GHuewiseEnhancedAttribute::kClassNumber) {
            const auto held = static_cast<const GHuewiseEnhancedAttribute&>(attribute).enhancedChoices();
            std::copy(held.begin(), held.end(), choices.begin());
            return held.size();
        }
        if (attribute.isA() == GHuewiseAttribute::kClassNumber) {
            const auto held = static_cast<const GHuewiseAttribute&>(attribute).choices();
            std::copy(held.begin(), held.end(), choices.begin());
            return held.size();
        }
        return 0;
    }

    MPersistent* newHuewise(DWORD objectId, const Choices& choices) const override {
        // The plain attribute holds six choices, so the last entries of the wider array are
        // ignored.
        GHuewiseAttribute::Choices six{};
        std::copy_n(choices.begin(), six.size(), six.begin());
        return new GHuewiseAttribute(objectId, six);
    }

    MPersistent* newHuewiseEnhanced(DWORD objectId, const Choices& choices) const override {
        return new GHuewiseEnhancedAttribute(objectId, choices);
    }
};

const GraphicsCompactRecords gRecords;

}  // namespace

void installCompactGraphicsRecords() {
    GCompactGraphicsRecords::install(&gRecords);
}

void uninstallCompactGraphicsRecords() {
    // A set of records that somebody else has installed since then stays in place.
    if (GCompactGraphicsRecords::installed() == &gRecords)
        GCompactGraphicsRecords::install(nullptr);
}
