#include "tests/winnt40/dmc_stand_in.h"

#include <cstdlib>
#include <fstream>

// The file is named outright, so a test that gives the printer its own
// state root later still reaches it.
DMCStandIn::DMCStandIn(const std::string& file, const std::string& directory) : fDirectory(directory) {
    setenv("PD_DMC_FILE", (fRoot.path() / "pdcomm32.txt").c_str(), 1);
    rewrite(file);
    const std::u16string path = this->directory() + u"\\pdcomm32.dll";
    fModule = LoadLibraryW(path.c_str());
    // Both results are dropped, so the test's first take holds nothing that was logged during the
    // load or before it.
    takeCalls();
    takeExports();
}

DMCStandIn::~DMCStandIn() {
    unsetenv("PD_DMC_FILE");
    if (fModule)
        FreeLibrary(fModule);
}

void DMCStandIn::rewrite(const std::string& file) {
    std::ofstream(fRoot.path() / "pdcomm32.txt") << file;
}

std::u16string DMCStandIn::directory() const {
    return std::u16string(fDirectory.begin(), fDirectory.end());
}

DMCCallLog DMCStandIn::takeCalls() {
    const auto calls = reinterpret_cast<DMCCallLog* (*)()>(GetProcAddress(fModule, "DMCStandInCalls"));
    if (!calls)
        return {};
    DMCCallLog taken;
    // The swap leaves the library's own log empty, ready for the next take.
    taken.swap(*calls());
    return taken;
}

std::vector<std::pair<std::string, std::string>> DMCStandIn::takeExports() {
    const auto exports = reinterpret_cast<DMCExportsFunction>(GetProcAddress(fModule, "DMCStandInExports"));
    if (!exports)
        return {};
    std::vector<std::pair<std::string, std::string>> taken;
    taken.swap(*exports());
    return taken;
}

void DMCStandIn::mutate(unsigned seed) {
    if (const auto function = reinterpret_cast<DMCMutateFunction>(GetProcAddress(fModule, "DMCStandInMutate")))
        function(seed);
}
