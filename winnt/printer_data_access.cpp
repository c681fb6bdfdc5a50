/*
 * Passes each named read or write of printer data on to the platform factory, adding the printer
 * instance the object was made for. Nothing is cached, checked or translated here: status codes
 * come back as the factory gave them, and the caller's fallback goes down with the read instead of
 * being applied here.
 */
#include "winnt/printer_data_access.h"

#include "framework/services/os_factory.h"

int GPrinterDataAccess::setDword(const std::u16string& name, DWORD value) {
    return fFactory.setPrinterDataNumber(fInstance, name, value);
}

int GPrinterDataAccess::setString(const std::u16string& name, const std::u16string& text) {
    return fFactory.setPrinterDataString(fInstance, name, text);
}

int GPrinterDataAccess::setBlock(const std::u16string& name, const BYTE* data, DWORD size) {
    return fFactory.writeNamedData(fInstance, name, data, size);
}

DWORD GPrinterDataAccess::dword(const std::u16string& name, DWORD fallback) {
    return fFactory.printerDataNumber(fInstance, name, fallback);
}

std::u16string GPrinterDataAccess::string(const std::u16string& name, const std::u16string& fallback) {
    return fFactory.printerDataString(fInstance, name, fallback);
}

int GPrinterDataAccess::block(const std::u16string& name, BYTE* buffer, DWORD capacity, DWORD* size) {
    return fFactory.readNamedData(fInstance, name, buffer, capacity, size);
}
