// An add-on library for the proxy tests: it creates a stage that tells the
// test program about every command it sees, and tells it when the library is
// loaded and unloaded. It uses the framework of the program that loads it.
#include "pipeline/command.h"
#include "pipeline/peripheral.h"

#include <cstdint>

extern "C" {
void pdTestAddonLoaded();
void pdTestAddonUnloaded();
void pdTestAddonSaw(MPersistent* command);
}

namespace {

class AddonStage : public GPeripheral {
public:
    DWORD featureFlags() const override { return 0; }
    GCommand* process(GCommand* command) override {
        pdTestAddonSaw(command);
        return command;
    }
    RWClassID isA() const override { return 30300; }
    AddonStage* newSpecies() const override { return new AddonStage; }
    AddonStage* copy() const override { return new AddonStage(*this); }
};

struct LoadReporter {
    LoadReporter() { pdTestAddonLoaded(); }
    ~LoadReporter() { pdTestAddonUnloaded(); }
} gReporter;

}  // namespace

extern "C" __attribute__((visibility("default"))) std::uintptr_t _C_GENERIC_ADDON(const std::uintptr_t*) {
    return reinterpret_cast<std::uintptr_t>(new AddonStage);
}

extern "C" __attribute__((visibility("default"))) std::uintptr_t _D_GENERIC_ADDON(const std::uintptr_t* arguments) {
    delete reinterpret_cast<GPeripheral*>(arguments[0]);
    return 1;
}
