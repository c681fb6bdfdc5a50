/*
 * Holds the printer's data file open as a resource module from construction to destruction; an
 * empty path or failed load leaves null, and nothing is freed.
 */
#include "winnt40/resource_module.h"

#include "platform/win32/resource_modules.h"

#include <string>

namespace {

HMODULE loadAsData(GPrinterInstance& instance) {
    const std::u16string path = instance.dataFilePath();
    return path.empty() ? nullptr : LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace

GResourceModule::GResourceModule(GPrinterInstance& instance) : fModule(loadAsData(instance)) {}

GResourceModule::~GResourceModule() {
    if (fModule)
        FreeLibrary(fModule);
}
