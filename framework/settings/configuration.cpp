/*
 * Stores a composite of settings as the base composite's record followed by a 4-byte version, and
 * filters out duplicate children as they are added.
 */
#include "framework/settings/configuration.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kConfigurationVersion = 1;
}  // namespace

std::uint32_t GConfiguration::binaryStoreSize() const {
    return MPersistentComposite::binaryStoreSize() + 4;
}

void GConfiguration::saveGuts(RWvostream& out) const {
    MPersistentComposite::saveGuts(out);
    out << kConfigurationVersion;
}

void GConfiguration::restoreGuts(RWvistream& in) {
    MPersistentComposite::restoreGuts(in);
    // Any version is taken: the configuration adds no field of its own.
    DWORD version = 0;
    in >> version;
}

void GConfiguration::add(MPersistent* child) {
    if (!child)
        return;
    // Configurations skip the scan, so two with equal contents can both be children, and the same
    // one can be passed on twice.
    if (child->isA() != kClassNumber) {
        for (const GCountedPtr& slot : fChildren) {
            if (slot.get() == child)
                return;
            if (child->equalContents(slot.get())) {
                deleteIfUnheld(child);
                return;
            }
        }
    }
    MPersistentComposite::add(child);
}
