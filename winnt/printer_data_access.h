// Printer data of one printer instance: forwards each operation to the
// platform services with the instance it was made for. The instance and the
// services are borrowed and must outlive it.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class GOSFactory;
class GPrinterInstance;

class GPrinterDataAccess {
public:
    GPrinterDataAccess(const GPrinterInstance* instance, GOSFactory& factory)
        : fInstance(instance), fFactory(factory) {}
    virtual ~GPrinterDataAccess() = default;

    int setDword(const std::u16string& name, DWORD value);
    int setString(const std::u16string& name, const std::u16string& text);
    int setBlock(const std::u16string& name, const BYTE* data, DWORD size);
    DWORD dword(const std::u16string& name, DWORD fallback);
    std::u16string string(const std::u16string& name, const std::u16string& fallback);
    int block(const std::u16string& name, BYTE* buffer, DWORD capacity, DWORD* size);

private:
    const GPrinterInstance* fInstance;
    GOSFactory& fFactory;
};
