// The Windows services with no printers behind them, for benchmarks that
// need the fonts and services of a process but no printer.
#pragma once

#include "winnt/services/os_factory_nt.h"

#include <string>

class BenchServices : public GOSFactoryNT {
public:
    std::u16string printerName(const GPrinterInstance*) override { return u"Bench"; }
    GPrinterInstance* createSession(const GPrinterRecord&) override { return nullptr; }
    GPrinterInstance* createRenderDevice(const GPrinterRecord&) override { return nullptr; }
    std::u16string settingsFilePath(const GPrinterInstance*) override { return u""; }
    void* printerHandle(const GPrinterInstance*) override { return nullptr; }
};
