/*
 * Fills buffers from one of two sources, chosen on each call by the pin flag: a shared counter or
 * the kernel's generator. The flag and the counter are atomics, so no lock is taken.
 */
#include "platform/win32/system_random.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

std::atomic<bool> gPinned{false};
std::atomic<std::uint64_t> gNextPinned{0};

void fillPinned(unsigned char* bytes, ULONG length) {
    // Taken once per call, so concurrent calls get different numbers. Number 0x0102 at length 10
    // gives 02 01 00 00 00 00 00 00 02 01: the pattern restarts at the ninth byte.
    const std::uint64_t number = gNextPinned++;
    for (ULONG i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(number >> (8 * (i % 8)));
}

// A kernel without getrandom still has the device.
bool fillFromDevice(unsigned char* bytes, ULONG length) {
    const int device = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (device < 0)
        return false;
    ULONG got = 0;
    while (got < length) {
        const ssize_t read = ::read(device, bytes + got, length - got);
        if (read <= 0 && errno != EINTR)
            break;
        if (read > 0)
            got += static_cast<ULONG>(read);
    }
    ::close(device);
    return got == length;
}

bool fillFromSystem(unsigned char* bytes, ULONG length) {
    ULONG got = 0;
    while (got < length) {
        const ssize_t read = ::getrandom(bytes + got, length - got, 0);
        if (read < 0 && errno == EINTR)
            continue;
        // The device fallback starts over at the first byte and must fill the whole length itself.
        if (read <= 0)
            return errno == ENOSYS && fillFromDevice(bytes, length);
        got += static_cast<ULONG>(read);
    }
    return true;
}

}  // namespace

BOOL RtlGenRandom(void* RandomBuffer, ULONG RandomBufferLength) {
    if (!RandomBuffer)
        return FALSE;
    auto* bytes = static_cast<unsigned char*>(RandomBuffer);
    if (gPinned) {
        fillPinned(bytes, RandomBufferLength);
        return TRUE;
    }
    return fillFromSystem(bytes, RandomBufferLength) ? TRUE : FALSE;
}

void pinGeneratedRandom(std::uint64_t first) {
    // Stored before the flag, so a call that sees the pin counts from `first`.
    gNextPinned = first;
    gPinned = true;
}

void unpinGeneratedRandom() {
    gPinned = false;
}
