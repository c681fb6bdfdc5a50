#include "platform/win32k/debug_print.h"
#include "platform/win32k/engine_test_hooks.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex gSinkLock;
std::function<void(std::string_view)> gSink;

std::string formatted(const char* format, va_list arguments) {
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.pop_back();
    return text;
}

}  // namespace

namespace win32k {

void captureDebugPrint(std::function<void(std::string_view)> sink) {
    std::lock_guard guard(gSinkLock);
    gSink = std::move(sink);
}

}  // namespace win32k

extern "C" {

void EngDebugPrint(const char* prefix, const char* format, va_list arguments) {
    std::string text = prefix ? prefix : "";
    if (format)
        text += formatted(format, arguments);
    std::lock_guard guard(gSinkLock);
    if (gSink)
        gSink(text);
    else
        std::fputs(text.c_str(), stderr);
}

}  // extern "C"
