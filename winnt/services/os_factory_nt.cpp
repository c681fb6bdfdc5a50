// The user-mode modules' flavour; the kernel-mode one is in
// os_factory_nt_kernel.cpp.
#include "winnt/services/os_factory_nt.h"

#ifndef PD_KERNEL

#include "platform/win32/code_pages.h"
#include "platform/win32/environment.h"
#include "platform/win32/files.h"
#include "platform/win32/image_name.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/local_time.h"
#include "platform/win32/registry_key.h"
#include "winnt/services/locale_info.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

// Implements the user-mode platform services over Win32 calls and host file paths. Most operations
// keep no state: they ask the system, convert the answer and return it, with failure shown as a
// fallback, a null pointer, false or 0. Two results outlive a call: the random state, shared by
// all factories in the process, and the module directory, found once per factory. The registry
// methods differ in their root key and go through two common helpers. The temporary directories
// join printer data, read through the factory's own printer-data operation, with the environment
// and a fixed last resort.
constexpr DWORD kModuleNameRoom = 260;
constexpr const char16_t* kSpoolerDirectory = u"\\SystemRoot\\System32\\Spool\\Printers";

// The runtime's generator: one per process, as its seeding is.
std::atomic<DWORD> gRandomState{1};

// The seventh field is set to 0, as the milliseconds of SYSTEMTIME are not carried over; the
// weekday follows it.
GDateTime dateTimeOf(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, 0, time.wDayOfWeek};
}

/// Minutes from local time to UTC, daylight saving included.
LONG effectiveBias(const TIME_ZONE_INFORMATION& zone, DWORD zoneId) {
    // The extra biases are added to the base one. With Bias 300 and DaylightBias -60, daylight
    // time gives 240.
    if (zoneId == TIME_ZONE_ID_DAYLIGHT)
        return zone.Bias + zone.DaylightBias;
    if (zoneId == TIME_ZONE_ID_STANDARD)
        return zone.Bias + zone.StandardBias;
    // Reached when the zone has no daylight saving or the query failed. In the second case
    // `currentTime` passes a zeroed record, so the bias is 0 and local time counts as UTC.
    return zone.Bias;
}

// Rounds down where C++ division rounds toward zero, for a positive divisor. For -30 and 60 the
// quotient is 0 and the remainder negative, so the answer is -1; for -60 the remainder is 0 and
// the answer stays -1.
LONG floorDivide(LONG value, LONG divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Brings a value into 0 to modulus - 1, for negative values too: -30 with modulus 60 gives -30 +
// 60 = 30. A plain % would leave -30, which the cast to WORD would turn into a large number.
WORD wrapped(LONG value, LONG modulus) {
    return static_cast<WORD>(value - floorDivide(value, modulus) * modulus);
}

// The fallback covers both a key that does not open and a value that does not read as a string, so
// callers cannot tell the two apart.
std::u16string registryString(HKEY root, const std::u16string& key, const std::u16string& value,
                              const std::u16string& fallback) {
    const auto opened = RegistryKey::open(key, root);
    return opened ? opened->readString(value.c_str()).value_or(fallback) : fallback;
}

DWORD registryNumber(HKEY root, const std::u16string& key, const std::u16string& value, DWORD fallback) {
    const auto opened = RegistryKey::open(key, root);
    return opened ? opened->readNumber(value.c_str()).value_or(fallback) : fallback;
}

std::u16string environmentValue(const WCHAR* name) {
    // With no buffer the call answers the size needed including the terminator, or 0 when the
    // variable is not set. A size of 1 is an empty value, treated like an unset one.
    const DWORD room = GetEnvironmentVariableW(name, nullptr, 0);
    if (room <= 1)
        return {};
    std::u16string value(room, u'\0');
    // On success the second call answers the length without the terminator, so the resize drops
    // it: a value of 4 characters has room 5 and ends at length 4.
    value.resize(GetEnvironmentVariableW(name, value.data(), room));
    return value;
}

}  // namespace

GOSFactoryNT::GOSFactoryNT() {
    createProcessLock();
}

// Makes no channel at this level; a derived flavour that writes to the spooler overrides it.
std::unique_ptr<GOutputChannel> GOSFactoryNT::createSpoolerChannel(GRenderDevice*, const std::u16string&, DWORD) {
    return nullptr;
}

int GOSFactoryNT::currentTime(GDateTime& local, GDateTime& adjusted, SHORT& offsetMinutes) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone{};
    // `zone` is bound by reference and both arguments are evaluated before the body runs, so
    // `effectiveBias` sees the record already filled by the query.
    const LONG bias = effectiveBias(zone, GetTimeZoneInformation(&zone));
    local = dateTimeOf(now);
    adjusted = local;
    // UTC is local time plus the bias. At 22:30 with bias 240 this is 1350 + 240 = 1590, giving
    // minute 30 and hour 26, wrapped to 2. The date fields stay local, so a reader has to use the
    // offset to tell which day the adjusted time falls on.
    const LONG minutes = now.wHour * 60 + now.wMinute + bias;
    adjusted.minute = wrapped(minutes, 60);
    adjusted.hour = wrapped(floorDivide(minutes, 60), 24);
    // The sign turns round here: the bias counts minutes from local time to UTC, the offset
    // minutes east of UTC. Bias 240 is reported as -240.
    offsetMinutes = static_cast<SHORT>(-bias);
    return 1;
}

std::unique_ptr<GStreamReader> GOSFactoryNT::createMemoryInputStream(const BYTE* data, DWORD size, int kind) {
    return GStreamReader::overMemory(data, size, kind);
}

std::unique_ptr<GStreamReader> GOSFactoryNT::createFileInputStream(const std::u16string& path, int kind) {
    return GStreamReader::overFile(hostPath(path), kind);
}

std::unique_ptr<GStreamWriter> GOSFactoryNT::createMemoryOutputStream(BYTE* buffer, DWORD size, int kind) {
    return GStreamWriter::intoMemory(buffer, size, kind);
}

std::unique_ptr<GStreamWriter> GOSFactoryNT::createFileOutputStream(const std::u16string& path, int kind) {
    return GStreamWriter::intoFile(hostPath(path), kind);
}

GLocaleInfo* GOSFactoryNT::createLocaleInfo() {
    return GLocaleInfo::fromProfile();
}

int GOSFactoryNT::userCountry(LONG& country) {
    // `createLocaleInfo` hands over ownership, so the object is freed on return; `country` is left
    // untouched when there is none.
    const std::unique_ptr<GLocaleInfo> info(createLocaleInfo());
    if (!info)
        return 0;
    country = info->country();
    return 1;
}

std::u16string GOSFactoryNT::tempDirectory(const GPrinterInstance* instance) {
    // The list ends with the spooler directory whatever is set, so there is a first element to
    // take.
    return tempDirectories(instance).front();
}

std::vector<std::u16string> GOSFactoryNT::tempDirectories(const GPrinterInstance* instance) {
    std::vector<std::u16string> directories;
    // The order is the order of preference. The loop variable is a copy, because elements of an
    // initializer list are const and could not be moved from.
    for (std::u16string directory : {printerDataString(instance, u"TempDirectoryLocation", u""),
                                     environmentValue(u"TMP"), environmentValue(u"TEMP")}) {
        if (!directory.empty())
            directories.push_back(std::move(directory));
    }
    // The stand-in's system directory starts empty.
    std::error_code ignored;
    // A failure to create it is ignored, and the directory is listed all the same.
    std::filesystem::create_directories(hostPath(kSpoolerDirectory), ignored);
    directories.push_back(kSpoolerDirectory);
    return directories;
}

std::u16string GOSFactoryNT::moduleDirectory() {
    // Runs once per factory even with several threads calling; the later ones wait and then read
    // the finished string. A failed name query is kept as well, as an empty directory.
    std::call_once(fModuleDirectoryFound, [this] {
        WCHAR name[kModuleNameRoom] = {};
        const DWORD length = GetModuleFileNameW(moduleHandle(), name, kModuleNameRoom);
        // A name that does not fit is reported with the full room as its length, so the length is
        // capped at 259 to leave out the terminator.
        const std::u16string file(name, std::min(length, kModuleNameRoom - 1));
        const size_t separator = file.rfind(pathSeparator());
        // The separator itself is cut off too; a name without one is kept whole.
        fModuleDirectory = separator == std::u16string::npos ? file : file.substr(0, separator);
    });
    return fModuleDirectory;
}

// Seeded from the clock and the process, so that processes started in the
// same second draw different names.
void GOSFactoryNT::seedRandom() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    gRandomState = static_cast<DWORD>(ticks) ^ static_cast<DWORD>(ticks >> 32) ^ static_cast<DWORD>(::getpid());
}

int GOSFactoryNT::random() {
    DWORD state = gRandomState.load();
    DWORD next = 0;
    // When another thread has changed the state, the exchange fails and loads the current value
    // into `state`, so the step is computed again and no two callers consume the same one. The
    // arithmetic wraps at 32 bits.
    do
        next = state * 214013u + 2531011u;
    while (!gRandomState.compare_exchange_weak(state, next));
    // Uses the upper bits, which vary better than the low ones in such a generator, and answers 0
    // to 32767. From state 1 the next state is 2745024, and the answer 41.
    return static_cast<int>((next >> 16) & 0x7FFF);
}

bool GOSFactoryNT::fileExists(const std::u16string& path) {
    // Asks for no read or write access, just an open of an existing file. Any failure to open
    // answers false, not just a missing file.
    HANDLE file = CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// Exclusive, so that of two callers racing for one free name only one gets
// it and neither truncates the other's file.
bool GOSFactoryNT::createEmptyFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The file stays behind, empty, and holds the name until the caller opens it again.
    CloseHandle(file);
    return true;
}

std::u16string GOSFactoryNT::machineRegistryString(const std::u16string& key, const std::u16string& value,
                                                   const std::u16string& fallback) {
    return registryString(HKEY_LOCAL_MACHINE, key, value, fallback);
}

DWORD GOSFactoryNT::machineRegistryNumber(const std::u16string& key, const std::u16string& value, DWORD fallback) {
    return registryNumber(HKEY_LOCAL_MACHINE, key, value, fallback);
}

bool GOSFactoryNT::machineRegistryKeyExists(const std::u16string& key) {
    // The key is opened for the test and let go at once; one that cannot be opened counts as
    // absent.
    return RegistryKey::open(key, HKEY_LOCAL_MACHINE).has_value();
}

std::u16string GOSFactoryNT::userRegistryString(const std::u16string& key, const std::u16string& value,
                                                const std::u16string& fallback) {
    return registryString(HKEY_CURRENT_USER, key, value, fallback);
}

DWORD GOSFactoryNT::userRegistryNumber(const std::u16string& key, const std::u16string& value, DWORD fallback) {
    return registryNumber(HKEY_CURRENT_USER, key, value, fallback);
}

bool GOSFactoryNT::userRegistryKeyExists(const std::u16string& key) {
    return RegistryKey::open(key, HKEY_CURRENT_USER).has_value();
}

#endif
