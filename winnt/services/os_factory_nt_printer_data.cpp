// The printer-data operations of the platform services.
#include "winnt/services/os_factory_nt.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "winnt/services/printer_data_block.h"
#include "winnt/services/printer_data_lock.h"
#include "winnt/services/spooler_calls.h"

#include <cstring>
#include <optional>
#include <vector>

/// The printer handle of one call: the instance's own, or the printer opened
/// by its name for the call and closed after it. `access` 0 never opens.
class GOSFactoryNT::PrinterForCall {
public:
    // Takes the instance's handle if it has one and otherwise opens the printer with the access
    // asked for. Failure is not reported here; `get` then answers null, which each operation has
    // to test before it calls the spooler.
    PrinterForCall(GOSFactoryNT& factory, const GPrinterInstance* instance, DWORD access)
        : fHandle(factory.printerHandle(instance)) {
        if (fHandle || access == 0)
            return;
        // The name is asked for just when an open is due, as the instance's own handle makes it
        // unnecessary.
        const std::u16string name = factory.printerName(instance);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        if (spoolerOpenPrinter(name.c_str(), &fHandle, &defaults))
            fOpened = true;
        else
            fHandle = nullptr;
    }
    ~PrinterForCall() {
        // A handle that came from the instance is borrowed and stays open for its owner.
        if (fOpened)
            spoolerClosePrinter(fHandle);
    }
    // A copy would close the same opened handle a second time.
    PrinterForCall(const PrinterForCall&) = delete;
    PrinterForCall& operator=(const PrinterForCall&) = delete;

    HANDLE get() const { return fHandle; }

private:
    HANDLE fHandle = nullptr;
    bool fOpened = false;
};

namespace {

// Writing printer data needs the right to administer the printer, so a user without it gets a
// failed open and the answer 0.
constexpr DWORD kOpenToWrite = PRINTER_ALL_ACCESS;
constexpr DWORD kOpenToRead = PRINTER_ACCESS_USE;
// The 0 that `PrinterForCall` takes as "use the instance's handle or none".
constexpr DWORD kNeverOpen = 0;

}  // namespace

int GOSFactoryNT::setPrinterDataNumber(const GPrinterInstance* instance, const std::u16string& name, DWORD value) {
    const PrinterForCall printer(*this, instance, kOpenToWrite);
    // Without a printer the && stops before the spooler call. The answer is 1 for a stored value
    // and 0 for any failure.
    return printer.get() && spoolerSetPrinterData(printer.get(), name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                            sizeof value) == ERROR_SUCCESS
               ? 1
               : 0;
}

// Stored without its terminator; the reader adds one.
int GOSFactoryNT::setPrinterDataString(const GPrinterInstance* instance, const std::u16string& name,
                                       const std::u16string& text) {
    const PrinterForCall printer(*this, instance, kNeverOpen);
    // The size is in bytes, two per UTF-16 unit: "abc" is written as 6. An empty text is written
    // with 0 bytes, a size for which `printerDataString` answers its fallback.
    return printer.get() && spoolerSetPrinterData(printer.get(), name.c_str(), REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.data()),
                                            static_cast<DWORD>(2 * text.size())) == ERROR_SUCCESS
               ? 1
               : 0;
}

int GOSFactoryNT::writeNamedData(const GPrinterInstance* instance, const std::u16string& name, const BYTE* data,
                                 DWORD size) {
    const PrinterForCall printer(*this, instance, kOpenToWrite);
    // Answers 0 without a printer, otherwise whatever the block writer answers.
    return printer.get() ? printerdatablock::write(printer.get(), name, data, size) : 0;
}

DWORD GOSFactoryNT::printerDataNumber(const GPrinterInstance* instance, const std::u16string& name, DWORD fallback) {
    const PrinterForCall printer(*this, instance, kOpenToRead);
    DWORD type = 0, value = 0, needed = 0;
    // Type and size are checked besides the status, so a value of another kind stored under the
    // name is not taken for a number.
    if (!printer.get() ||
        spoolerGetPrinterData(printer.get(), name.c_str(), &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || needed != sizeof value)
        return fallback;
    return value;
}

// The buffer has room for a terminator the stored string may lack, and is
// zeroed, so the text ends at the first NUL either way.
std::u16string GOSFactoryNT::printerDataString(const GPrinterInstance* instance, const std::u16string& name,
                                               const std::u16string& fallback) {
    const PrinterForCall printer(*this, instance, kNeverOpen);
    DWORD type = 0, size = 0;
    if (!printer.get())
        return fallback;
    // Asks for the type and size alone. With no buffer, ERROR_MORE_DATA is the normal answer for a
    // value that exists, so it counts as success here.
    const DWORD probe = spoolerGetPrinterData(printer.get(), name.c_str(), &type, nullptr, 0, &size);
    if ((probe != ERROR_SUCCESS && probe != ERROR_MORE_DATA) || type != REG_SZ || size == 0)
        return fallback;
    // Six spare bytes, of which the read below is offered two. At least four zero bytes stay
    // behind the data, enough for a whole NUL unit even when the stored size is odd.
    std::vector<BYTE> bytes(size + 6, 0);
    // The value may change between the two calls. Two more bytes, such as an added terminator,
    // still fit; a longer value makes the call fail and gives the fallback. Type and size are
    // tested again for the same reason.
    if (spoolerGetPrinterData(printer.get(), name.c_str(), &type, bytes.data(), size + 2, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return fallback;
    // For "abc" stored in 6 bytes the buffer has 12, so the text starts as 6 units and is cut at
    // the NUL in position 3. Halving drops an odd last byte, and the copy length follows the
    // halved count.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), 2 * text.size());
    return text.substr(0, text.find(u'\0'));
}

int GOSFactoryNT::readNamedData(const GPrinterInstance* instance, const std::u16string& name, BYTE* buffer,
                                DWORD capacity, DWORD* size) {
    const PrinterForCall printer(*this, instance, kOpenToRead);
    // When no printer is reached the answer is 0, and neither `buffer` nor `size` is written.
    return printer.get() ? printerdatablock::read(printer.get(), name, buffer, capacity, size) : 0;
}

int GOSFactoryNT::readWholeNamedData(const GPrinterInstance* instance, const std::u16string& name,
                                     std::vector<BYTE>& bytes) {
    const PrinterForCall printer(*this, instance, kOpenToRead);
    // Opens for reading as `readNamedData` does, but the block reader fills a vector, so the
    // caller need not know the size beforehand.
    return printer.get() ? printerdatablock::readWhole(printer.get(), name, bytes) : 0;
}

std::unique_ptr<GLock> GOSFactoryNT::printerDataLock(const GPrinterInstance* instance) {
    // The printer stays open for the lock's life: the lock is the printer's.
    class PrinterDataLockNT final : public GLock {
    public:
        // A handle borrowed from the instance is not closed by the lock, so it has to remain open
        // for as long as the lock is in use.
        PrinterDataLockNT(GOSFactoryNT& factory, const GPrinterInstance* instance)
            : fPrinter(factory, instance, kOpenToRead) {}
        bool reachesPrinter() const { return fPrinter.get() != nullptr; }
        int lock() override {
            // Builds the printer's lock object in place, first destroying one left from an earlier
            // call, so calls do not nest.
            fHeld.emplace(fPrinter.get());
            // 0 means the lock was obtained, 1 that it was not. After a failure the object stays
            // in `fHeld` until the next `lock` or `unlock`.
            return *fHeld ? 0 : 1;
        }
        int unlock() override {
            // Destroying the object is what ends the hold; with nothing held this does nothing and
            // still answers 0.
            fHeld.reset();
            return 0;
        }

    private:
        // Declared before `fHeld`, because members are destroyed in reverse: the hold ends first,
        // while the printer handle it was built on is still open.
        PrinterForCall fPrinter;
        std::optional<GPrinterDataLock> fHeld;
    };
    auto lock = std::make_unique<PrinterDataLockNT>(*this, instance);
    // Without a printer there is nothing to lock, so the caller gets null in place of a lock whose
    // every attempt would work on a null handle.
    if (!lock->reachesPrinter())
        return nullptr;
    return lock;
}
