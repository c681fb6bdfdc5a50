// Fuzz entry point of the on-disk record store (built with clang and
// libFuzzer when PD_FUZZ is on): any file opens to some records or is
// refused, and walking and closing it ends without a crash, an overread or
// an allocation larger than the file. Seed it with tests/data/record_stores,
// stores written by the store itself.
#include "framework/core/framework_classes.h"
#include "framework/services/composite_on_disk.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        registerFrameworkClasses();
        return "/tmp/pd-record-fuzz-" + std::to_string(::getpid()) + ".rec";
    }();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    MPersistentCompositeOnDisk store(path, 1, 0);
    if (!store.hasError()) {
        auto children = store.createIterator();
        while (children->advance()) {
        }
        store.findCountedById(1);
        store.extractByClass(752);
    }
    return 0;
}
