/*
 * Passes printer-data calls on to the platform services factory, adding the borrowed printer
 * instance as the first argument. Numbers, texts and blocks go straight through, and results and
 * status codes come back unchanged. Nothing is cached here, so two reads in a row both reach the
 * factory. Objects addressed by number are first given a decimal name and then take the by-name
 * path.
 */
#include "winnt/services/printer_data_access.h"

#include "framework/core/persistent.h"
#include "framework/services/os_factory.h"

namespace {

// std::to_string yields ASCII digits alone, so widening byte by byte is exact: 360 becomes "360",
// with no padding.
std::u16string decimalName(DWORD number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

int GPrinterDataAccess::setDword(const std::u16string& name, DWORD value) {
    return fFactory.setPrinterDataNumber(fInstance, name, value);
}

int GPrinterDataAccess::setString(const std::u16string& name, const std::u16string& text) {
    return fFactory.setPrinterDataString(fInstance, name, text);
}

int GPrinterDataAccess::setBlock(const std::u16string& name, const BYTE* data, DWORD size) {
    return fFactory.writeNamedData(fInstance, name, data, size);
}

// No status comes with the number, so a caller must pick a fallback it can tell from a real value.
DWORD GPrinterDataAccess::dword(const std::u16string& name, DWORD fallback) {
    return fFactory.printerDataNumber(fInstance, name, fallback);
}

std::u16string GPrinterDataAccess::string(const std::u16string& name, const std::u16string& fallback) {
    return fFactory.printerDataString(fInstance, name, fallback);
}

int GPrinterDataAccess::block(const std::u16string& name, BYTE* buffer, DWORD capacity, DWORD* size) {
    return fFactory.readNamedData(fInstance, name, buffer, capacity, size);
}

int GPrinterDataAccess::storeObject(const std::u16string& name, const MPersistent* object) {
    return fFactory.storeObject(fInstance, name, object);
}

// Number 12 and the name "12" reach the same object, so the two forms share one set of names.
int GPrinterDataAccess::storeObjectByNumber(DWORD number, const MPersistent* object) {
    return storeObject(decimalName(number), object);
}

std::unique_ptr<MPersistent> GPrinterDataAccess::restoreObject(const std::u16string& name, int mode) {
    return fFactory.restoreObject(fInstance, name, mode);
}

std::unique_ptr<MPersistent> GPrinterDataAccess::restoreObjectByNumber(DWORD number, int mode) {
    return restoreObject(decimalName(number), mode);
}
