// A test program that dies of a fault prints the stack it died on before
// the signal ends it, so that a crash seen once, in one CI run on another
// machine, says where it happened. The sanitizer builds keep their own
// reports: their handlers are left in place.
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write2(const char* text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Only calls that are safe in a handler, or that a fault leaves no worse:
// the frames go straight to the descriptor, unformatted (addr2line -e
// PROGRAM reads the offsets). The handler was reset on entry, so the signal
// raised again ends the process as it would have.
void printStack(int signal) {
    write2("\n*** fatal signal ");
    write2(::strsignal(signal));
    write2(", the stack it was raised on:\n");
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    ::raise(signal);
}

struct CrashTrace {
    CrashTrace() {
        // backtrace loads libgcc on first use: not inside the handler.
        void* warm[1];
        ::backtrace(warm, 1);
        struct sigaction action {};
        action.sa_handler = printStack;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int signal : kFaults)
            ::sigaction(signal, &action, nullptr);
    }
} gCrashTrace;

#endif

}  // namespace
