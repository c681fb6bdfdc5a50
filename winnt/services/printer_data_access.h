// Printer data of one printer instance: forwards each operation to the
// platform services with the instance it was made for. The instance and the
// services are borrowed and must outlive it.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <string>

class GOSFactory;
class GPrinterInstance;
class MPersistent;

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

    /// Named objects (see GOSFactory::storeObject and restoreObject); the
    /// by-number forms name the object by the decimal text of the number.
    int storeObject(const std::u16string& name, const MPersistent* object);
    int storeObjectByNumber(DWORD number, const MPersistent* object);
    std::unique_ptr<MPersistent> restoreObject(const std::u16string& name, int mode);
    std::unique_ptr<MPersistent> restoreObjectByNumber(DWORD number, int mode);

private:
    const GPrinterInstance* fInstance;
    GOSFactory& fFactory;
};
