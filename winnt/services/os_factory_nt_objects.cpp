// The objects the platform services make, alike in both modes: what differs
// between user and kernel mode lies beneath them.
#include "winnt/services/os_factory_nt.h"

#include "fonts/font_data_file_reader.h"
#include "winnt/services/printer_data_access.h"
#include "winnt/services/semaphore_lock_nt.h"
#include "winnt/services/unicode_converter_nt.h"

#include <new>

std::unique_ptr<GPrinterDataAccess> GOSFactoryNT::createPrinterDataWriter(const GPrinterInstance* instance) {
    return std::make_unique<GPrinterDataAccess>(instance, *this);
}

std::unique_ptr<GLock> GOSFactoryNT::newLock() {
    return std::make_unique<GSemaphoreLockNT>();
}

std::unique_ptr<GFontDataReader> GOSFactoryNT::createFontDataReader(const GPrinterInstance* instance, int device) {
    auto reader = std::make_unique<GFontDataFileReader>(device, instance);
    DWORD listId = 0;
    reader->open(listId);
    return reader;
}

GUnicodeConverter* GOSFactoryNT::createCodePageConverter() {
    return new (std::nothrow) GUnicodeConverterNT;
}
