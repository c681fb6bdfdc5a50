// The platform services over the platform's own calls: printer data through
// the spooler, registry values, the "Intl" profile, the temporary and module
// directories, local time, random numbers, files, memory and file streams,
// and the semaphore lock. The modules derive their final flavours from it;
// those make the devices, sessions, font services and output channels, and
// know the printer handle and name of a printer instance.
//
// Printer data: an operation uses the instance's printer handle; without one
// the number and block operations open the printer by its name for the call
// (for reading with use access only, so that a user without the right to
// administer the printer can still read its settings). The string
// operations never open the printer.
//
// The kernel-mode module builds the same class over the engine alone
// (os_factory_nt_kernel.cpp): the printer data of the instance's handle
// only, registry reads answering their defaults, a default locale, the
// engine's local clock less the DEVMODE's offset, files through engine
// modules and the kernel layer's streams.
#pragma once

#include "framework/services/os_factory.h"

#include <atomic>
#include <mutex>

class GOSFactoryNT : public GOSFactory {
public:
    GOSFactoryNT();

    /// The name by which the instance's printer is opened.
    virtual std::u16string printerName(const GPrinterInstance* instance) = 0;

    GPrinterInstance* createSession(const GPrinterRecord&) override { return nullptr; }
    GPrinterInstance* createRenderDevice(const GPrinterRecord&) override { return nullptr; }
    GTTFontFileReader* createFontFileReader(const void*) override { return nullptr; }
    std::unique_ptr<GOutputChannel> createSpoolerChannel(GRenderDevice*, const std::u16string&, DWORD) override;
    /// The font services of the graphics module; only its factory makes
    /// them, so that the platform services link no engine-font code.
    GResourceDictionary* createResourceDictionary(GRenderDevice*) override { return nullptr; }
    GBitmapFontManager* createBitmapFontManager() override { return nullptr; }
    GFontMetrics* createFontMetrics() override { return nullptr; }
    /// A reader of the device's font data file, opened.
    std::unique_ptr<GFontDataReader> createFontDataReader(const GPrinterInstance* instance, int device) override;
    /// The code-page converter of this platform (caller owns).
    GUnicodeConverter* createCodePageConverter() override;

    /// The offset is the zone's bias with daylight saving, so it is right
    /// whichever side of midnight UTC lies; the adjusted record keeps the
    /// local date.
    int currentTime(GDateTime& local, GDateTime& adjusted, SHORT& offsetMinutes) override;

    std::unique_ptr<GStreamReader> createMemoryInputStream(const BYTE* data, DWORD size, int kind) override;
    std::unique_ptr<GStreamReader> createFileInputStream(const std::u16string& path, int kind) override;
    std::unique_ptr<GStreamWriter> createMemoryOutputStream(BYTE* buffer, DWORD size, int kind) override;
    std::unique_ptr<GStreamWriter> createFileOutputStream(const std::u16string& path, int kind) override;

    GLocaleInfo* createLocaleInfo() override;
    int userCountry(LONG& country) override;
    /// The printer's "TempDirectoryLocation", else TMP, else TEMP, else the
    /// spooler's own directory.
    std::u16string tempDirectory(const GPrinterInstance* instance) override;
    /// Those that are set of the same, in the same order.
    std::vector<std::u16string> tempDirectories(const GPrinterInstance* instance) override;
    /// The module's file name up to its last separator, computed once.
    std::u16string moduleDirectory() override;

    void seedRandom() override;
    int random() override;
    bool fileExists(const std::u16string& path) override;
    bool createEmptyFile(const std::u16string& path) override;

    std::unique_ptr<GPrinterDataAccess> createPrinterDataWriter(const GPrinterInstance* instance) override;
    int setPrinterDataNumber(const GPrinterInstance* instance, const std::u16string& name, DWORD value) override;
    int setPrinterDataString(const GPrinterInstance* instance, const std::u16string& name,
                             const std::u16string& text) override;
    int writeNamedData(const GPrinterInstance* instance, const std::u16string& name, const BYTE* data,
                       DWORD size) override;
    DWORD printerDataNumber(const GPrinterInstance* instance, const std::u16string& name, DWORD fallback) override;
    std::u16string printerDataString(const GPrinterInstance* instance, const std::u16string& name,
                                     const std::u16string& fallback) override;
    int readNamedData(const GPrinterInstance* instance, const std::u16string& name, BYTE* buffer, DWORD capacity,
                      DWORD* size) override;
    int readWholeNamedData(const GPrinterInstance* instance, const std::u16string& name,
                           std::vector<BYTE>& bytes) override;

    std::u16string machineRegistryString(const std::u16string& key, const std::u16string& value,
                                         const std::u16string& fallback) override;
    DWORD machineRegistryNumber(const std::u16string& key, const std::u16string& value, DWORD fallback) override;
    bool machineRegistryKeyExists(const std::u16string& key) override;
    std::u16string userRegistryString(const std::u16string& key, const std::u16string& value,
                                      const std::u16string& fallback) override;
    DWORD userRegistryNumber(const std::u16string& key, const std::u16string& value, DWORD fallback) override;
    bool userRegistryKeyExists(const std::u16string& key) override;

    std::unique_ptr<GLock> newLock() override;
    std::unique_ptr<GLock> printerDataLock(const GPrinterInstance* instance) override;

#ifdef PD_KERNEL
    /// Kept for `currentTime`: minutes east of UTC.
    void setTimeOffset(SHORT minutes) override { fTimeOffset = minutes; }
#endif

private:
    class PrinterForCall;

#ifdef PD_KERNEL
    std::atomic<SHORT> fTimeOffset{0};
    std::atomic<DWORD> fRandomState{1};
#else
    std::once_flag fModuleDirectoryFound;
#endif
};
