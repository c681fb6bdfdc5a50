// Malformed DEVMODEs handed to the entry points that take one: a record too
// short or too old to be one is refused, any other is read only within the
// bytes it declares, and the outputs stay within their buffers.
#include "platform/gdi/devmode.h"
#include "platform/win32/error_codes.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt40/ui_entry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t kDevmodeSize = 1172;
constexpr size_t kGuardBytes = 64;
constexpr BYTE kGuard = 0xA5;

class UIBadInput : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        ASSERT_TRUE(installModelPrinter());
    }

    /// A record of exactly the bytes it declares, from the public fields.
    static std::vector<BYTE> record(WORD specVersion, WORD size, WORD extra) {
        // At least 72 bytes are allocated, because the fields written below reach offset 71 even
        // when the record declares only 0 or 10 bytes.
        std::vector<BYTE> bytes(std::max<size_t>(size_t{size} + extra, 72), 0);
        bytes[64] = static_cast<BYTE>(specVersion);
        bytes[65] = static_cast<BYTE>(specVersion >> 8);
        bytes[68] = static_cast<BYTE>(size);
        bytes[69] = static_cast<BYTE>(size >> 8);
        bytes[70] = static_cast<BYTE>(extra);
        bytes[71] = static_cast<BYTE>(extra >> 8);
        return bytes;
    }
};

/// Output memory with guard bytes on both sides.
struct Guarded {
    // 1300 bytes in all, each set to the guard value, with the output record starting at offset
    // 64.
    std::vector<BYTE> bytes = std::vector<BYTE>(kDevmodeSize + 2 * kGuardBytes, kGuard);
    DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(bytes.data() + kGuardBytes); }
    // Notices a stray write only if it changes a guard byte, so only within 64 bytes before or
    // after the output.
    bool intact() const {
        const auto guard = [](BYTE b) { return b == kGuard; };
        return std::all_of(bytes.begin(), bytes.begin() + kGuardBytes, guard) &&
               std::all_of(bytes.end() - kGuardBytes, bytes.end(), guard);
    }
};

TEST_F(UIBadInput, RecordsTooShortOrTooOldAreRefusedByEveryEntry) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // A size of 67 ends just short of dmSize itself, which lies at offset 68. The last row has an
    // ordinary size and is refused for its version alone.
    const Case cases[] = {
        {"dmSize 0", record(0x401, 0, 0)},
        {"dmSize 10", record(0x401, 10, 0)},
        {"dmSize 67", record(0x401, 67, 0)},
        {"dmSpecVersion 0x100", record(0x100, 220, 0)},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> in = c.bytes;
        auto* devmode = reinterpret_cast<DEVMODEW*>(in.data());
        Guarded out;
        EXPECT_EQ(DrvDocumentProperties(nullptr, fPrinter, kPrinter, out.devmode(), devmode,
                                        DM_IN_BUFFER | DM_OUT_BUFFER),
                  -1)
            << c.what;
        EXPECT_EQ(DrvDeviceCapabilities(fPrinter, kPrinter, DC_PAPERS, nullptr, devmode), GDI_ERROR) << c.what;
        std::vector<WCHAR> message(40, 0);
        DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, fPrinter, devmode, message.data(), 40, 0};
        EXPECT_EQ(DevQueryPrintEx(&query), FALSE) << c.what;
        EXPECT_EQ(std::u16string(message.data()), u"Invalid DEVMODE str") << c.what;
        // The room offered is the full 1172 bytes, so the refusal cannot come from a small buffer.
        // The last error is cleared next, so that the code read afterwards belongs to this call.
        LONG needed = kDevmodeSize;
        SetLastError(0);
        EXPECT_EQ(DrvConvertDevMode(kPrinter, devmode, out.devmode(), &needed, CDM_CONVERT), FALSE) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
        EXPECT_TRUE(out.intact()) << c.what;
    }
}

TEST_F(UIBadInput, RecordsDeclaringOddSizesAreReadOnlyWithinThem) {
    // Each vector ends where its record ends, so a read beyond the declared bytes leaves the
    // allocation and shows up under a memory checker. The exception is the 68-byte record, which
    // is padded to 72. The others include 220 + 46 = 266 bytes and 65535, the largest size the
    // field can hold.
    const std::vector<BYTE> records[] = {record(0x401, 220, 0), record(0x401, 220, 46), record(0x401, 220, 4000),
                                         record(0x401, 300, 0), record(0x401, 0xFFFF, 0), record(0x30A, 68, 0)};
    for (const std::vector<BYTE>& bytes : records) {
        std::vector<BYTE> in = bytes;
        auto* devmode = reinterpret_cast<DEVMODEW*>(in.data());
        Guarded out;
        const LONG answer = DrvDocumentProperties(nullptr, fPrinter, kPrinter, out.devmode(), devmode,
                                                  DM_IN_BUFFER | DM_OUT_BUFFER);
        // Whether the record is accepted is left open; what is fixed is that no third answer comes
        // back and that the guards stay untouched.
        EXPECT_TRUE(answer == 1 || answer == -1) << in.size();
        EXPECT_TRUE(out.intact()) << in.size();
        const DWORD papers = DrvDeviceCapabilities(fPrinter, kPrinter, DC_PAPERS, nullptr, devmode);
        EXPECT_TRUE(papers == GDI_ERROR || papers < 100) << in.size();
    }
}

}  // namespace
