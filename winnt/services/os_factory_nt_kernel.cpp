// The platform services of the kernel-mode module: the same operations over
// the engine alone. There is no registry, profile or environment: their
// reads answer defaults; time comes from the engine's local clock, files
// from the engine's modules and the kernel layer's streams, and locks are
// engine semaphores.
#ifdef PD_KERNEL

#include "framework/services/string_conversion.h"
#include "platform/win32k/engine_images.h"
#include "platform/win32k/engine_time.h"
#include "winnt/services/locale_info.h"
#include "winnt/services/os_factory_nt.h"

#include <new>

namespace {

// Provides the kernel-mode platform services with engine calls in place of Win32 ones. Time, files
// and random seeds come from the engine, while registry questions are answered at once with the
// caller's fallback or false. The job's time offset has to be set through `setTimeOffset` before
// `currentTime` can give a UTC time; until then it is 0 and both records agree. The offset and the
// random state are atomics held in the factory, so threads may share them without a lock.
constexpr const char16_t* kSpoolerDirectory = u"\\SystemRoot\\System32\\Spool\\Printers";
constexpr DWORD kRandomMultiplier = 22695477;

GDateTime dateTimeOf(const ENG_TIME_FIELDS& time) {
    return {time.usYear, time.usMonth, time.usDay, time.usHour, time.usMinute, time.usSecond, 0, time.usWeekday};
}

// Rounds down for a positive divisor, which times before midnight UTC need: -45 divided by 60
// gives -1, where plain division gives 0.
LONG floorDivide(LONG value, LONG divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Relies on the rounding down to land in 0 to modulus - 1: -45 with modulus 60 becomes -45 + 60 =
// 15.
WORD wrapped(LONG value, LONG modulus) {
    return static_cast<WORD>(value - floorDivide(value, modulus) * modulus);
}

}  // namespace

GOSFactoryNT::GOSFactoryNT() {
    createProcessLock();
}

std::unique_ptr<GOutputChannel> GOSFactoryNT::createSpoolerChannel(GRenderDevice*, const std::u16string&, DWORD) {
    return nullptr;
}

// The engine's clock is local; UTC is local time less the offset the job's
// DEVMODE carried.
int GOSFactoryNT::currentTime(GDateTime& local, GDateTime& adjusted, SHORT& offsetMinutes) {
    ENG_TIME_FIELDS now{};
    EngQueryLocalTime(&now);
    // Loaded once, so that the adjusted time and the reported offset agree even if another thread
    // sets a new offset meanwhile.
    const SHORT offset = fTimeOffset.load();
    local = dateTimeOf(now);
    adjusted = local;
    // At 01:15 with offset 120 this is 75 - 120 = -45, giving minute 15 and hour -1, wrapped to
    // 23. The date is not moved back with it; `adjusted` keeps the local day.
    const LONG minutes = now.usHour * 60 + now.usMinute - offset;
    adjusted.minute = wrapped(minutes, 60);
    adjusted.hour = wrapped(floorDivide(minutes, 60), 24);
    offsetMinutes = offset;
    return 1;
}

std::unique_ptr<GStreamReader> GOSFactoryNT::createMemoryInputStream(const BYTE* data, DWORD size, int kind) {
    return GStreamReader::overMemory(data, size, kind);
}

std::unique_ptr<GStreamReader> GOSFactoryNT::createFileInputStream(const std::u16string& path, int kind) {
    const std::string narrow = fileSystemPath(path);
    // An empty converted path means there is no file to open, and the caller gets a null stream.
    return narrow.empty() ? nullptr : GStreamReader::overFile(narrow, kind);
}

std::unique_ptr<GStreamWriter> GOSFactoryNT::createMemoryOutputStream(BYTE* buffer, DWORD size, int kind) {
    return GStreamWriter::intoMemory(buffer, size, kind);
}

std::unique_ptr<GStreamWriter> GOSFactoryNT::createFileOutputStream(const std::u16string& path, int kind) {
    const std::string narrow = fileSystemPath(path);
    return narrow.empty() ? nullptr : GStreamWriter::intoFile(narrow, kind);
}

GLocaleInfo* GOSFactoryNT::createLocaleInfo() {
    // Default-constructed, as there is no profile to read. The caller owns it and has to expect
    // null when memory runs out.
    return new (std::nothrow) GLocaleInfo;
}

int GOSFactoryNT::userCountry(LONG& country) {
    // Takes ownership of the new object, so it is freed on both ways out.
    const std::unique_ptr<GLocaleInfo> info(createLocaleInfo());
    if (!info)
        return 0;
    country = info->country();
    return 1;
}

std::u16string GOSFactoryNT::tempDirectory(const GPrinterInstance* instance) {
    return tempDirectories(instance).front();
}

std::vector<std::u16string> GOSFactoryNT::tempDirectories(const GPrinterInstance* instance) {
    std::vector<std::u16string> directories;
    // An empty fallback stands for "not set", so an absent setting and an empty one are both
    // skipped.
    std::u16string directory = printerDataString(instance, u"TempDirectoryLocation", u"");
    if (!directory.empty())
        directories.push_back(std::move(directory));
    // Added unconditionally, which keeps the list from being empty; `tempDirectory` takes its
    // first element without checking. Unlike in user mode, the directory is not created here.
    directories.push_back(kSpoolerDirectory);
    return directories;
}

// The engine names the module's own directory only through an image handle,
// and the module has none of itself.
std::u16string GOSFactoryNT::moduleDirectory() {
    return fModuleDirectory;
}

void GOSFactoryNT::seedRandom() {
    ENG_TIME_FIELDS now{};
    EngQueryLocalTime(&now);
    // Milliseconds since local midnight, at most 86399999, so the int arithmetic does not
    // overflow. One and a half seconds past midnight seeds 1500.
    fRandomState = static_cast<DWORD>(((now.usHour * 60 + now.usMinute) * 60 + now.usSecond) * 1000 +
                                      now.usMilliseconds);
}

int GOSFactoryNT::random() {
    DWORD state = fRandomState.load();
    DWORD next = 0;
    // A failed exchange reloads `state` with what another thread stored, and the step is repeated
    // from there, so each successful call advances the sequence by one.
    do
        next = state * kRandomMultiplier + 1;
    while (!fRandomState.compare_exchange_weak(state, next));
    // Drops the low 16 bits and the top one, for an answer of 0 to 32767. From state 1 the next
    // state is 22695478, and the answer 346.
    return static_cast<int>((next >> 16) & 0x7FFF);
}

bool GOSFactoryNT::fileExists(const std::u16string& path) {
    // The engine call takes a writable string, so it gets a copy of the caller's path.
    std::u16string name = path;
    HANDLE module = EngLoadModule(name.data());
    if (!module)
        return false;
    // The load was just the test; without this the module would stay loaded after the answer.
    EngFreeModule(module);
    return true;
}

bool GOSFactoryNT::createEmptyFile(const std::u16string& path) {
    std::u16string name = path;
    HANDLE module = EngLoadModuleForWrite(name.data(), 0);
    if (!module)
        return false;
    // Released at once: the caller is told that the load succeeded and receives no open module.
    EngFreeModule(module);
    return true;
}

std::u16string GOSFactoryNT::machineRegistryString(const std::u16string&, const std::u16string&,
                                                   const std::u16string& fallback) {
    // No lookup takes place, so callers must pass a fallback they can work with as the real
    // setting.
    return fallback;
}

DWORD GOSFactoryNT::machineRegistryNumber(const std::u16string&, const std::u16string&, DWORD fallback) {
    return fallback;
}

bool GOSFactoryNT::machineRegistryKeyExists(const std::u16string&) {
    // Agrees with the reads above: a key reported as absent has no values but the fallbacks.
    return false;
}

std::u16string GOSFactoryNT::userRegistryString(const std::u16string&, const std::u16string&,
                                                const std::u16string& fallback) {
    return fallback;
}

DWORD GOSFactoryNT::userRegistryNumber(const std::u16string&, const std::u16string&, DWORD fallback) {
    return fallback;
}

bool GOSFactoryNT::userRegistryKeyExists(const std::u16string&) {
    return false;
}

#endif
