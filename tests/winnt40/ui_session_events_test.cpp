// The document and printer events of a session: the DEVMODE copy handed
// to the graphics library, the job strings and the end-of-pass escape sent
// on the application's DC, the manual-duplex instructions, the client-side
// watermark, the job-accounting plug-in and the printer's set-up.
#include "framework/core/persistent.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/devmode.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource_modules.h"
#include "platform/win32/runtime_time.h"
#include "tests/winnt40/pdlock32_calls.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_entry.h"
#include "winnt40/watermark_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kDevice = u"Events DC";
// At the 100 dots an inch that the test device reports, the page measures 8.5 by 11 inches.
constexpr LONG kPageWidth = 850;
constexpr LONG kPageHeight = 1100;
// Sent by the end-of-document event of a manual-duplex job. The test device answers it with
// `gEndOfPassAnswer`, and other codes with 0.
constexpr int kEndOfPass = 0x303EB8EE;
// Sent in pairs around the watermark's text, first to force its colour and then to release it.
constexpr int kPrivateValues = 0x303EB8ED;

struct SentEscape {
    int code;
    std::vector<BYTE> input;
};

// The device's escape callback captures nothing, so it reports and takes its answer through these
// two globals. `DocumentEvents::SetUp` resets both, which keeps one test's escapes out of the
// next.
std::vector<SentEscape> gEscapes;
int gEndOfPassAnswer = 1;

// Reads a little-endian double word: the bytes 11 47 C1 CF give 0xCFC14711. The top byte is
// widened to DWORD first, because as an int it would be shifted into the sign bit. Callers check
// the size beforehand; four bytes from `at` on must exist.
DWORD wordAt(const std::vector<BYTE>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (DWORD{bytes[at + 3]} << 24);
}

/// A session whose manual-duplex instructions are counted instead of shown.
class EventSession : public GUISession {
public:
    using GUISession::GUISession;
    void showManualDuplexInstructions() override { ++instructions; }
    int instructions = 0;
};

// Makes the driver server's sessions countable: a session opened while this factory is installed
// is an `EventSession`, which the fixture's `openSession` relies on.
class EventFactory : public GUIOSFactoryNT {
public:
    GPrinterInstance* createSession(const GPrinterRecord& record) override {
        // A record of another kind has no printer handle or port to pass on, so the cast yields
        // null and no session is made.
        const auto* given = dynamic_cast<const GPrinterRecordNT*>(&record);
        return given ? new EventSession(given->printerHandle(), given->printerName(), given->driverName(),
                                        given->portName())
                     : nullptr;
    }
};

// Runs events against a registered test device that records its escapes, over an installed
// printer. Tests open as many sessions as they need through `openSession`, and the fixture closes
// them.
class DocumentEvents : public UILayerTest {
protected:
    void SetUp() override {
        gEscapes.clear();
        gEndOfPassAnswer = 1;
        // This has to come before the base set-up, whose attach would otherwise install a factory
        // with plain sessions. The pointer is not kept: the base tear-down deletes the factory
        // through `GOSFactory::instance()`.
        new EventFactory;
        UILayerTest::SetUp();
        ASSERT_TRUE(installModelPrinter());
        PrinterDeviceDescription device;
        device.width = kPageWidth;
        device.height = kPageHeight;
        device.caps = {{LOGPIXELSX, 100}, {LOGPIXELSY, 100}};
        device.escape = [](HDC, int code, int size, const char* input, int, char*) {
            // The bytes are copied because the caller's buffer need not outlive the call.
            const auto* bytes = reinterpret_cast<const BYTE*>(input);
            gEscapes.push_back({code, std::vector<BYTE>(bytes, bytes + size)});
            return code == kEndOfPass ? gEndOfPassAnswer : 0;
        };
        registerPrinterDevice(kDevice, device);
        fDc = CreateDCW(nullptr, kDevice, nullptr, nullptr);
        ASSERT_NE(fDc, nullptr);
    }
    void TearDown() override {
        // These sessions are not the base's `fSession`, so the base would not close them. They go
        // before the DC they were given and before the base closes `fPrinter`, the handle they
        // work over.
        for (DWORD handle : fHandles)
            GDriverServer::instance()->closeSession(handle);
        DeleteDC(fDc);
        unregisterPrinterDevice(kDevice);
        unpinRuntimeTime();
        UILayerTest::TearDown();
    }

    // Opens one more session over the full-access handle and notes its number for tear-down. The
    // reference stays good until then, because the driver server keeps the session.
    EventSession& openSession() {
        DWORD handle = 0;
        GUISession* session = GDriverServer::instance()->openSession(
            std::make_unique<GPrinterRecordNT>(fPrinter, kPrinter, nullptr), handle);
        fHandles.push_back(handle);
        auto* events = dynamic_cast<EventSession*>(session);
        EXPECT_NE(events, nullptr);
        return *events;
    }

    /// The printer's default job DEVMODE as this program gets it (it may
    /// be the public part alone).
    std::vector<BYTE> printerDevmode(EventSession& session) {
        // The buffer has room for the public and the private part and starts as zeros, so when
        // only the public part is filled in, the rest is zero.
        std::vector<BYTE> bytes(devmode::kTotalSize);
        EXPECT_EQ(session.documentProperties(nullptr, fPrinter, kPrinter, reinterpret_cast<DEVMODEW*>(bytes.data()),
                                             nullptr, DM_OUT_BUFFER),
                  1);
        return bytes;
    }

    /// The session's document settings after a DC is made with its printer's
    /// DEVMODE.
    MPersistent& adoptedSettings(EventSession& session) {
        // The buffer may end with this method: the pre event hands out a copy, and the post event
        // adopts the settings from that copy. The settings returned belong to the session.
        std::vector<BYTE> devmode = printerDevmode(session);
        DOCEVENT_CREATEDCPRE request{nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), FALSE};
        DEVMODEW* copy = nullptr;
        EXPECT_EQ(event(session, DOCUMENTEVENT_CREATEDCPRE, &request, &copy), 1);
        EXPECT_EQ(event(session, DOCUMENTEVENT_CREATEDCPOST, &copy), 1);
        return *session.documentSettings();
    }

    // Derives both buffer sizes from the pointers' types, and passes 0 for a buffer that is left
    // out. For an event that exchanges a DEVMODE pointer, `In` is the pointer type, so the size is
    // that of a pointer and not of the DEVMODE. Tests that need wrong sizes call `documentEvent`
    // themselves.
    template <class In = std::nullptr_t, class Out = std::nullptr_t>
    int event(GUISession& session, int escape, In* in = nullptr, Out* out = nullptr) {
        return session.documentEvent(fPrinter, fDc, escape, in ? sizeof(In) : 0, in, out ? sizeof(Out) : 0, out);
    }

    std::vector<int> escapeCodes() const {
        std::vector<int> codes;
        for (const SentEscape& escape : gEscapes)
            codes.push_back(escape.code);
        return codes;
    }

    HDC fDc = nullptr;
    std::vector<DWORD> fHandles;
};

// Sets a value whether or not the tree already holds it; group 0 stands for `tree` itself.
// `settings::setValue` reports failure when it could not set the value, and then a new attribute
// is added, so a test need not know which settings the printer's defaults contain.
void setValue(MPersistent& tree, DWORD group, DWORD id, SHORT value) {
    MPersistent* parent = group ? tree.findById(group) : &tree;
    ASSERT_NE(parent, nullptr) << group;
    if (!settings::setValue(parent, id, value))
        parent->add(new GValueAttribute(value, id));
}

// ---- the DEVMODE copy ----

TEST_F(DocumentEvents, AShortPublicDevmodeIsCopiedIntoRoomForTheJobValues) {
    // Through the library, as GDI calls it: the copy outlives the event.
    DEVMODEW small{};
    // `dmDriverExtra` stays 0, so the source ends after its public part and has no private bytes
    // to copy.
    small.dmSize = devmode::kPublicSize;
    small.dmSpecVersion = devmode::kSpecVersion;
    small.dmCopies = 3;
    DOCEVENT_CREATEDCPRE request{nullptr, nullptr, &small, FALSE};
    DEVMODEW* copy = nullptr;
    ASSERT_EQ(DrvDocumentEvent(fPrinter, fDc, DOCUMENTEVENT_CREATEDCPRE, sizeof request, &request, sizeof copy, &copy),
              1);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &small);
    // The whole public part is the same, including `dmSize` and `dmDriverExtra`: the extra room is
    // not announced in the copy's header.
    EXPECT_EQ(std::memcmp(copy, &small, devmode::kPublicSize), 0);
    // Writing the time offset at 260 of a 220-byte copy would overrun it.
    const auto* bytes = reinterpret_cast<const BYTE*>(copy);
    // The time offset takes bytes 260 and 261. The two after it are neither in the source nor
    // written by the event, so zeros here show that the added room was cleared.
    EXPECT_EQ(bytes[262] | bytes[263], 0);
    DrvDocumentEvent(fPrinter, fDc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
}

TEST_F(DocumentEvents, TheCopyCarriesTheApplicationFlagsAndTheLocalTimeOffset) {
    struct Case {
        const char* zone;
        int64_t now;
        SHORT offset;
    };
    // Offsets are in minutes east of UTC, while a TZ string counts hours west. IST-5:30 therefore
    // gives 5 * 60 + 30 = 330, and EST5EDT in July, one hour ahead of its standard time, gives -(5
    // - 1) * 60 = -240.
    const Case cases[] = {
        {"IST-5:30", 1784116800, 330},                // UTC+05:30 without daylight saving
        {"EST5EDT,M3.2.0,M11.1.0", 1784116800, -240},  // New York in July
        {"UTC0", 1784116800, 0},
        {"IST-5:30", -1, 0},  // no local time before 1970: 0, not bits of the time
    };
    EventSession& session = openSession();
    std::vector<BYTE> devmode = printerDevmode(session);
    const char* oldZone = std::getenv("TZ");
    // The text is copied because `setenv` may invalidate the pointer that `getenv` returned.
    const std::string savedZone = oldZone ? oldZone : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.now));
        ::setenv("TZ", c.zone, 1);
        // Both the zone and the clock must be fixed before the pre event, which works out the
        // offset while it makes the copy.
        pinRuntimeTime(c.now);
        // The four bytes all differ, so a wrong byte order would show: they are expected as 78 56
        // 34 12 from offset 256 on.
        session.setFlags(0x12345678);
        DOCEVENT_CREATEDCPRE request{nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), FALSE};
        DEVMODEW* copy = nullptr;
        ASSERT_EQ(event(session, DOCUMENTEVENT_CREATEDCPRE, &request, &copy), 1);
        const auto* bytes = reinterpret_cast<const BYTE*>(copy);
        EXPECT_EQ(bytes[256] | (bytes[257] << 8) | (bytes[258] << 16) | (DWORD{bytes[259]} << 24), 0x12345678u);
        // The cast restores the sign: -240 is stored as 10 FF, which reads as 0xFF10, or 65296,
        // before it is narrowed.
        EXPECT_EQ(static_cast<SHORT>(bytes[260] | (bytes[261] << 8)), c.offset);
    }
    // The zone belongs to the whole process, so it is put back, or removed if there was none.
    if (oldZone)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
}

TEST_F(DocumentEvents, AnInformationContextGetsAPlainCopy) {
    EventSession& session = openSession();
    std::vector<BYTE> devmode(devmode::kTotalSize);
    // As 7 is odd, the pattern repeats only after 256 bytes, and a shifted copy would not match.
    for (size_t at = 0; at < devmode.size(); ++at)
        devmode[at] = static_cast<BYTE>(at * 7);
    auto* header = reinterpret_cast<DEVMODEW*>(devmode.data());
    // The sizes are written after the pattern, which has just overwritten them; the event needs
    // them to know how much to copy.
    header->dmSize = devmode::kPublicSize;
    header->dmDriverExtra = devmode::kDriverExtra;
    // These flags must not reach the copy. The pattern holds 0, 7, 14 and 21 at offsets 256 to
    // 259, so a stamp of 0x12345678 would be caught by the comparison below.
    session.setFlags(0x12345678);
    DOCEVENT_CREATEDCPRE request{nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), TRUE};
    DEVMODEW* copy = nullptr;
    ASSERT_EQ(event(session, DOCUMENTEVENT_CREATEDCPRE, &request, &copy), 1);
    ASSERT_EQ(size_t{copy->dmSize} + copy->dmDriverExtra, devmode.size());
    const auto* bytes = reinterpret_cast<const BYTE*>(copy);
    for (size_t at = 0; at < devmode.size(); ++at)
        ASSERT_EQ(bytes[at], devmode[at]) << at;
}

TEST_F(DocumentEvents, ResetHandsOutACopyThatPostAdopts) {
    EventSession& session = openSession();
    std::vector<BYTE> devmode = printerDevmode(session);
    // `kCopies` is a byte offset, and 7 fits in the low byte of the count.
    devmode[devmode::kCopies] = 7;
    // A reset passes the address of a DEVMODE pointer, not a request record as the creation of a
    // DC does.
    DEVMODEW* source = reinterpret_cast<DEVMODEW*>(devmode.data());
    DEVMODEW* copy = nullptr;
    ASSERT_EQ(event(session, DOCUMENTEVENT_RESETDCPRE, &source, &copy), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->dmCopies, 7);
    EXPECT_EQ(event(session, DOCUMENTEVENT_RESETDCPOST, &copy), 1);
    EXPECT_NE(session.documentSettings(), nullptr);
    // Adopted and freed: handing it back again is refused.
    EXPECT_EQ(event(session, DOCUMENTEVENT_RESETDCPOST, &copy), -1);
}

TEST_F(DocumentEvents, ADcMadeWithoutADevmodePrintsWithThePrintersStoredOne) {
    // The printer's stored DEVMODE asks for three copies.
    EventSession& storing = openSession();
    std::vector<BYTE> stored = printerDevmode(storing);
    auto* asked = reinterpret_cast<DEVMODEW*>(stored.data());
    // The count is marked as present in `dmFields`, which is how a DEVMODE says which of its
    // members are meant.
    asked->dmFields |= devmode::DM_COPIES;
    asked->dmCopies = 3;
    // The first call takes the DEVMODE into this session and the second stores it with the
    // printer. Both must succeed before the next session is opened, since that one can learn of
    // the three copies only from the printer.
    ASSERT_EQ(storing.applyDevmode(asked), 1);
    ASSERT_EQ(storing.writePrinterDevmode(), 1);

    // CreateDC without a DEVMODE: no copy is handed out, and the post
    // adopts the printer's own.
    EventSession& session = openSession();
    DOCEVENT_CREATEDCPRE request{nullptr, nullptr, nullptr, FALSE};
    // The pointer starts as a value that is not null, so the null found afterwards must have been
    // written by the event.
    auto* copy = reinterpret_cast<DEVMODEW*>(0x1);
    EXPECT_EQ(event(session, DOCUMENTEVENT_CREATEDCPRE, &request, &copy), 1);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(event(session, DOCUMENTEVENT_CREATEDCPOST, &copy), 1);
    ASSERT_NE(session.documentSettings(), nullptr);
    // Setting 291 of the job settings is the number of copies. The 3 stored above shows that the
    // post event read the printer's DEVMODE, although it was given a null pointer.
    EXPECT_EQ(settings::value(session.documentSettings()->findById(setting::jobSettingsGroup), 291), 3);
    EXPECT_EQ(event(session, DOCUMENTEVENT_STARTDOC), 1);
    EXPECT_EQ(event(session, DOCUMENTEVENT_STARTPAGE), 1);
    EXPECT_EQ(event(session, DOCUMENTEVENT_ENDPAGE), 1);
}

TEST_F(DocumentEvents, ShortOrForeignEventBuffersAreRefused) {
    EventSession& session = openSession();
    std::vector<BYTE> devmode = printerDevmode(session);
    DOCEVENT_CREATEDCPRE request{nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), FALSE};
    DEVMODEW* copy = nullptr;
    DEVMODEW foreign{};
    DEVMODEW* foreignPointer = &foreign;
    DEVMODEW tiny{};
    // 20 bytes do not even reach the end of the fixed DEVMODE header, so the size the DEVMODE
    // states for itself cannot be right.
    tiny.dmSize = 20;
    DOCEVENT_CREATEDCPRE tinyRequest{nullptr, nullptr, &tiny, FALSE};
    struct Case {
        const char* what;
        int escape;
        ULONG inSize;
        void* in;
        ULONG outSize;
        void* out;
    };
    // Sizes and pointers are spelled out because the `event` helper would always pass matching
    // ones. None of these cases leaves a copy handed out, so the post cases meet a session that
    // has nothing to adopt.
    const Case cases[] = {
        {"no input", DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, sizeof copy, &copy},
        {"a short input", DOCUMENTEVENT_CREATEDCPRE, sizeof request - 1, &request, sizeof copy, &copy},
        {"no output", DOCUMENTEVENT_CREATEDCPRE, sizeof request, &request, 0, nullptr},
        {"a short output", DOCUMENTEVENT_CREATEDCPRE, sizeof request, &request, 2, &copy},
        {"a DEVMODE shorter than its header", DOCUMENTEVENT_CREATEDCPRE, sizeof tinyRequest, &tinyRequest,
         sizeof copy, &copy},
        {"a reset without its pointer", DOCUMENTEVENT_RESETDCPRE, 2, &request, sizeof copy, &copy},
        {"a post without a copy handed out", DOCUMENTEVENT_CREATEDCPOST, sizeof foreignPointer, &foreignPointer, 0,
         nullptr},
        {"a post with a short input", DOCUMENTEVENT_CREATEDCPOST, 3, &foreignPointer, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(session.documentEvent(fPrinter, fDc, c.escape, c.inSize, c.in, c.outSize, c.out), -1) << c.what;
    // A pointer that is not the copy handed out is neither adopted nor freed.
    ASSERT_EQ(event(session, DOCUMENTEVENT_CREATEDCPRE, &request, &copy), 1);
    // The refusal must also leave the real copy in place, which the next line shows by having it
    // adopted.
    EXPECT_EQ(event(session, DOCUMENTEVENT_CREATEDCPOST, &foreignPointer), -1);
    EXPECT_EQ(event(session, DOCUMENTEVENT_CREATEDCPOST, &copy), 1);
    // A short STARTDOC input starts the job without a document record.
    EXPECT_EQ(session.documentEvent(fPrinter, fDc, DOCUMENTEVENT_STARTDOC, 1, &request, 0, nullptr), 1);
}

// ---- the job's escapes ----

TEST_F(DocumentEvents, TheJobStringsGoOutInOrderWithTheirNul) {
    EventSession& session = openSession();
    // Called for its effect only: the session has adopted its document settings before the job
    // starts.
    adoptedSettings(session);
    ::setenv("USER", "alice", 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    const std::u16string computer = u"OFFICE-7";
    // The size of a registry string counts its closing null: (8 + 1) * 2 = 18 bytes for OFFICE-7.
    RegSetValueExW(key, u"ComputerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(computer.c_str()),
                   static_cast<DWORD>((computer.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);

    ASSERT_EQ(event(session, DOCUMENTEVENT_STARTDOC), 1);
    // The escapes carry single-byte text, so the port's name is narrowed one character at a time,
    // which holds for plain ASCII names.
    std::string port;
    for (char16_t c : session.portName())
        port.push_back(static_cast<char>(c));
    struct Expected {
        int code;
        std::string text;
    };
    // No domain is recorded, so none is sent.
    const Expected expected[] = {
        {0x303EB8EF, "alice"},
        {0x303EB8EC, "OFFICE-7"},
        {0x303EB8F0, "OS Info: 5.0;2195;"},
        {0x303EB8E9, "Application Info: Application Context not Available"},
        {0x303EB8F9, ""},
        {0x303EB8E8, port},
    };
    // The count is asserted first, as the loop uses the same index for both lists.
    ASSERT_EQ(gEscapes.size(), std::size(expected));
    for (size_t i = 0; i < gEscapes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gEscapes[i].code, expected[i].code);
        ASSERT_FALSE(gEscapes[i].input.empty());
        EXPECT_EQ(gEscapes[i].input.back(), 0);
        // Leaves out the last byte, which has just been checked to be the closing null.
        const std::string text(gEscapes[i].input.begin(), gEscapes[i].input.end() - 1);
        // This text depends on the running program, so the table leaves it empty and only its form
        // is checked: it must not be empty, and it must hold no backslash, as a full path would.
        if (expected[i].code == 0x303EB8F9)
            EXPECT_TRUE(!text.empty() && text.find('\\') == std::string::npos) << text;
        else
            EXPECT_EQ(text, expected[i].text);
    }
}

TEST_F(DocumentEvents, EndDocSendsTheEndOfPassRecordOnlyForAManualDuplexJob) {
    struct Case {
        SHORT bothSides;
        SHORT allowed;
        bool instructionsLater;
        int endOfPassAnswer;
        size_t escapes;
        int instructions;
    };
    // The escape goes out when both 253 (`bothSides`) and 245 (`allowed`) are set. The
    // instructions further need a non-zero answer to it and no request, through 1010, to show them
    // later. Each of the last four rows changes one of these conditions from the first.
    const Case cases[] = {
        {1, 1, false, 1, 1, 1},  // the printer asks for the second pass now
        {1, 1, true, 1, 1, 0},   // shown at the job's end instead
        {1, 1, false, 0, 1, 0},  // the graphics library declined
        {1, 0, false, 1, 0, 0},
        {0, 1, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bothSides) + std::to_string(c.allowed) + std::to_string(c.instructionsLater) +
                     std::to_string(c.endOfPassAnswer));
        // A new session for each case starts with its instruction count at 0 and with the
        // printer's own settings.
        EventSession& session = openSession();
        MPersistent& settings = adoptedSettings(session);
        setValue(settings, 0, 253, c.bothSides);
        setValue(settings, 0, 245, c.allowed);
        if (c.instructionsLater)
            setValue(settings, 0, 1010, 1);
        // Cleared after the DC events, so that only what the end of the document sends is counted.
        gEscapes.clear();
        gEndOfPassAnswer = c.endOfPassAnswer;
        EXPECT_EQ(event(session, DOCUMENTEVENT_ENDDOC), 0);
        ASSERT_EQ(gEscapes.size(), c.escapes);
        if (c.escapes) {
            EXPECT_EQ(gEscapes[0].code, kEndOfPass);
            // The record is three double words: the signature 0xCFC14711, then 1, then 0. The size
            // is asserted first because `wordAt` does not check it.
            ASSERT_EQ(gEscapes[0].input.size(), 12u);
            EXPECT_EQ(wordAt(gEscapes[0].input, 0), 0xCFC14711u);
            EXPECT_EQ(wordAt(gEscapes[0].input, 4), 1u);
            EXPECT_EQ(wordAt(gEscapes[0].input, 8), 0u);
        }
        EXPECT_EQ(session.instructions, c.instructions);
    }
}

TEST_F(DocumentEvents, InstructionsFollowAJobOfMorePagesThanOneSheetHolds) {
    struct Case {
        int pages;
        SHORT booklet;
        int instructions;
    };
    // With 266 set to 2, a sheet's side takes two pages. Two pages need no second pass, the third
    // one does, and a booklet needs it even for a single page.
    for (const Case& c : {Case{2, 0, 0}, Case{3, 0, 1}, Case{1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages, booklet " + std::to_string(c.booklet));
        EventSession& session = openSession();
        MPersistent& settings = adoptedSettings(session);
        // 1010 puts the instructions off to the job's end. No end-of-document event is sent here,
        // so a count of 1 can only come from the post event.
        setValue(settings, 0, 1010, 1);
        setValue(settings, 329, 266, 2);
        setValue(settings, 0, 279, c.booklet);
        event(session, DOCUMENTEVENT_STARTDOC);
        event(session, DOCUMENTEVENT_STARTDOCPOST);
        for (int page = 0; page < c.pages; ++page) {
            event(session, DOCUMENTEVENT_STARTPAGE);
            // The pages have to pass through the session one by one, since it learns their number
            // from these events.
            EXPECT_EQ(event(session, DOCUMENTEVENT_ENDPAGE), 1);
        }
        EXPECT_EQ(event(session, DOCUMENTEVENT_ENDDOCPOST), 0);
        EXPECT_EQ(session.instructions, c.instructions);
    }
}

TEST_F(DocumentEvents, EachSessionCountsItsOwnDocumentsPages) {
    EventSession& first = openSession();
    MPersistent& settings = adoptedSettings(first);
    // Only the first session is set up for two pages a side and late instructions; the second
    // keeps the printer's defaults.
    setValue(settings, 329, 266, 2);
    setValue(settings, 0, 1010, 1);
    EventSession& second = openSession();
    adoptedSettings(second);
    event(first, DOCUMENTEVENT_STARTDOC);
    event(first, DOCUMENTEVENT_STARTDOCPOST);
    for (int page = 0; page < 3; ++page)
        event(first, DOCUMENTEVENT_ENDPAGE);
    // Another document starting in the same program leaves the first's
    // count and pages per sheet alone.
    event(second, DOCUMENTEVENT_STARTDOC);
    // The second document starts and ends while the first is still open. With a shared count, its
    // start would wipe out the first's three pages, and the first would then end without
    // instructions.
    event(second, DOCUMENTEVENT_STARTDOCPOST);
    event(second, DOCUMENTEVENT_ENDDOCPOST);
    EXPECT_EQ(second.instructions, 0);
    event(first, DOCUMENTEVENT_ENDDOCPOST);
    EXPECT_EQ(first.instructions, 1);
}

// ---- the client-side watermark ----

TEST(WatermarkColour, PrimariesAreFullAndTheRestTakeTheShade) {
    struct Case {
        SHORT red, green, blue, shade;
        bool grey;
        COLORREF colour;
    };
    // The shade is first limited to 0 to 232, so 255 becomes 232 and -5 becomes 0. A primary that
    // is set is then 255 and the others take the shade: red with 224 gives 255, 224, 224. When
    // none or all three are set, or grey is asked for, all three take the shade, so full white is
    // not a possible result.
    const Case cases[] = {
        {1, 0, 0, 224, false, RGB(255, 224, 224)}, {1, 0, 0, 224, true, RGB(224, 224, 224)},
        {1, 0, 0, 255, false, RGB(255, 232, 232)}, {1, 1, 0, 100, false, RGB(255, 255, 100)},
        {0, 1, 0, 100, false, RGB(100, 255, 100)}, {0, 1, 1, 100, false, RGB(100, 255, 255)},
        {0, 0, 1, 100, false, RGB(100, 100, 255)}, {1, 0, 1, 100, false, RGB(255, 100, 255)},
        {0, 0, 0, 100, false, RGB(100, 100, 100)}, {1, 1, 1, 100, false, RGB(100, 100, 100)},
        {0, 0, 0, 255, true, RGB(232, 232, 232)},  {1, 0, 0, -5, false, RGB(255, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(watermarkColour(c.red, c.green, c.blue, c.shade, c.grey), c.colour)
            << c.red << c.green << c.blue << " " << c.shade << " " << c.grey;
}

TEST(WatermarkAngle, TheDiagonalFollowsThePagesProportions) {
    // Mode 1 is the rising diagonal, 2 is upright, 3 is the falling diagonal and 4 the custom
    // angle; an unknown mode such as 9 gives 0. The fraction is dropped last: 360 - 52.3 = 307.7
    // becomes 307, where 360 - 52 would give 308. A negative custom angle is brought into the
    // circle, so -30 becomes 330.
    struct Case {
        SHORT mode;
        SHORT custom;
        int angle;
    };
    // 850 by 1100: the diagonal is 52.3 degrees, where whole-number
    // division of the sides would give 45.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 52}, Case{2, 0, 90}, Case{3, 0, 307}, Case{4, 30, 30},
                          Case{4, -30, 330}, Case{9, 0, 0}}) {
        GWatermarkDrawing drawing;
        drawing.angleMode = c.mode;
        drawing.customAngle = c.custom;
        EXPECT_EQ(watermarkAngle(drawing, kPageWidth, kPageHeight), c.angle) << c.mode << " " << c.custom;
    }
}

// Adds a watermark to the settings of an adopted session. The drawing needs two parts that agree:
// a record in the printer's list, and a selection in the job settings that names it.
class ClientWatermark : public DocumentEvents {
protected:
    /// Selects a red watermark "Draft" drawn by the application side.
    EventSession& watermarkedSession(SHORT pages) {
        EventSession& session = openSession();
        MPersistent& settings = adoptedSettings(session);
        MPersistent* list = settings.findById(setting::printerOptionsGroup)->findById(setting::watermarkList);
        auto* entry = new GAttributeComposite(setting::watermarkRecord);
        // 384 is the name by which the job selects the record, and 385 is the text that is drawn.
        // They differ in case here, so a test can tell which of them reached the page.
        entry->add(new GStringAttribute(RWCString("Draft"), 384));
        entry->add(new GStringAttribute(RWCString("DRAFT"), 385));
        entry->add(new GStringAttribute(RWCString("Arial"), 386));
        // Among these, 390 is the size in points, 398 to 400 are red, green and blue, and 403 is
        // the shade.
        for (const auto& [id, value] : std::vector<std::pair<DWORD, SHORT>>{
                 {387, 0}, {388, 1}, {390, 48}, {392, 0}, {393, 1}, {398, 255}, {399, 0}, {400, 0}, {403, 224}})
            entry->add(new GValueAttribute(value, id));
        list->add(entry);
        MPersistent* selected = settings.findById(setting::jobSettingsGroup)->findById(setting::watermarkGroup);
        // 382 says which pages get the watermark: 0 for every page and 1 for the first only. 381
        // says who draws it: 0 for the application side and 1 for the printer.
        setValue(*selected, 0, 382, pages);
        setValue(*selected, 0, 381, 0);
        settings::setText(selected, 383, "Draft");
        return session;
    }
};

TEST_F(ClientWatermark, FirstPageOnlyDrawsTheTextBetweenTheColourEscapes) {
    EventSession& session = watermarkedSession(1);
    event(session, DOCUMENTEVENT_STARTDOCPOST);
    // The mode is settled when the document starts and does not repeat the setting's number: 1
    // means the first page only, as in 382, but every page is mode 2.
    ASSERT_EQ(session.watermarkMode(), 1);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        gEscapes.clear();
        event(session, DOCUMENTEVENT_STARTPAGE);
        EXPECT_EQ(event(session, DOCUMENTEVENT_ENDPAGE), 1);
        const std::vector<int> expected =
            page == 1 ? std::vector<int>{kPrivateValues, kPrivateValues} : std::vector<int>{};
        EXPECT_EQ(escapeCodes(), expected);
    }
    const std::vector<std::string> calls = dcCalls(fDc);
    const std::string escape = "ExtEscape " + std::to_string(kPrivateValues);
    std::vector<std::string> marks;
    for (const std::string& call : calls) {
        // Cuts each call at its second space. The escape's entry has only one, so it stays whole,
        // while the text call loses its later arguments.
        if (call == escape || call.rfind("ExtTextOutW", 0) == 0)
            marks.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
    }
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0], escape);
    EXPECT_EQ(marks[1].rfind("ExtTextOutW", 0), 0u);
    EXPECT_EQ(marks[2], escape);
    // The full list is searched, because the marks above have been cut short.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) { return call.find("DRAFT") != std::string::npos; }),
              calls.end());
    const GWatermarkDrawing* drawing = session.watermarkDrawing();
    ASSERT_NE(drawing, nullptr);
    // The font's angle is in tenths of a degree: the page's diagonal of 52 degrees gives 520.
    EXPECT_EQ(drawing->font.lfEscapement, 520);
    EXPECT_EQ(drawing->font.lfWeight, 700);
    // 48 * 100 / 72 = 66.7, which rounds to 67. The minus sign asks GDI for the height of the
    // characters rather than of the whole cell.
    EXPECT_EQ(drawing->font.lfHeight, -67) << "48 points at 100 dots an inch, rounded";
}

TEST_F(ClientWatermark, TheColourEscapesForceTheWatermarksColourAndReleaseIt) {
    struct Case {
        SHORT forceGrey;
        COLORREF colour;
    };
    for (const Case& c : {Case{0, RGB(255, 224, 224)}, Case{1, RGB(224, 224, 224)}}) {
        EventSession& session = watermarkedSession(0);
        // Setting 585 in group 364 forces grey. It is changed before the document starts, when the
        // watermark is prepared.
        setValue(*session.documentSettings(), 364, 585, c.forceGrey);
        event(session, DOCUMENTEVENT_STARTDOCPOST);
        ASSERT_EQ(session.watermarkMode(), 2);
        gEscapes.clear();
        for (int page = 0; page < 2; ++page) {
            event(session, DOCUMENTEVENT_STARTPAGE);
            event(session, DOCUMENTEVENT_ENDPAGE);
        }
        // Two pages with two escapes each: one before the text and one after it.
        ASSERT_EQ(gEscapes.size(), 4u) << "every page";
        for (size_t i = 0; i < gEscapes.size(); ++i) {
            ASSERT_EQ(gEscapes[i].input.size(), 12u);
            EXPECT_EQ(wordAt(gEscapes[i].input, 0), 0xCFC14712u);
            // The second double word is 1 in the escape before the text and 0 in the one after it.
            // The colour is in both, so the release names the same colour that was forced.
            EXPECT_EQ(wordAt(gEscapes[i].input, 4), i % 2 == 0 ? 1u : 0u);
            EXPECT_EQ(wordAt(gEscapes[i].input, 8), c.colour);
        }
    }
}

TEST_F(ClientWatermark, AWatermarkThePrinterDrawsOrThatIsNotListedIsNotDrawn) {
    // Opens a session with a watermark that would be drawn on every page, applies one change to
    // the job's selection, prints a page and returns the mode. The change has to come before the
    // document starts, because the mode is settled there. No escape may go out for the page.
    const auto modeAfter = [&](const std::function<void(MPersistent&)>& change) {
        EventSession& session = watermarkedSession(0);
        change(*session.documentSettings()->findById(setting::jobSettingsGroup)->findById(setting::watermarkGroup));
        event(session, DOCUMENTEVENT_STARTDOCPOST);
        gEscapes.clear();
        event(session, DOCUMENTEVENT_STARTPAGE);
        EXPECT_EQ(event(session, DOCUMENTEVENT_ENDPAGE), 1);
        EXPECT_TRUE(gEscapes.empty());
        return session.watermarkMode();
    };
    EXPECT_EQ(modeAfter([](MPersistent& selected) { setValue(selected, 0, 381, 1); }), 0);
    // `removeById` hands the removed attribute back, and the caller deletes it. A selection
    // without the flag is not taken as one that the application side draws.
    EXPECT_EQ(modeAfter([](MPersistent& selected) { delete selected.removeById(setting::watermarkDrawFlag); }), 0);
    // Names are matched with regard to case, so `draft` does not find the record called `Draft`.
    EXPECT_EQ(modeAfter([](MPersistent& selected) { settings::setText(&selected, 383, "draft"); }), 0);
    EXPECT_EQ(modeAfter([](MPersistent& selected) { settings::setText(&selected, 383, ""); }), 0);
    // 2 is neither every page (0) nor the first page only (1), and nothing is drawn for it.
    EXPECT_EQ(modeAfter([](MPersistent& selected) { setValue(selected, 0, 382, 2); }), 0);
}

}  // namespace
