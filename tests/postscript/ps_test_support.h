#pragma once

// Test helpers for the PostScript emitter: a sink that keeps every byte it
// is handed, and an emitter writing into it.

#include "postscript/ps_emitter.h"
#include "postscript/ps_output_sink.h"

#include <functional>
#include <string>

class CaptureSink : public GPSOutputSink {
public:
    void flushToChannel(const BYTE* data, DWORD length) override {
        bytes.append(reinterpret_cast<const char*>(data), length);
        largestFlush = std::max<size_t>(largestFlush, length);
    }

    std::string bytes;
    size_t largestFlush = 0;
};

/// An emitter over its own sink; `text` flushes and answers all it wrote.
class CapturedEmitter {
public:
    CapturedEmitter() : emitter(&sink) {}

    std::string text() {
        emitter.flush();
        return sink.bytes;
    }

    CaptureSink sink;
    GPSEmitter emitter;
};

/// What `write` makes a fresh emitter write.
inline std::string written(const std::function<void(GPSEmitter&)>& write) {
    CapturedEmitter captured;
    write(captured.emitter);
    return captured.text();
}

/// The text between the first "<<" and the following ">> setpagedevice".
inline std::string pageDeviceBlock(const std::string& text, size_t from = 0) {
    const size_t open = text.find("[{\r\n<<", from);
    if (open == std::string::npos)
        return {};
    const size_t close = text.find(">> setpagedevice", open);
    return text.substr(open + 6, close == std::string::npos ? std::string::npos : close - open - 6);
}
