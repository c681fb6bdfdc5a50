// A writer for the tests that logs the paint and font-removal calls it
// receives.
#pragma once

#include "pipeline/pdl.h"

#include <string>
#include <vector>

class RecordingWriter : public GPdl {
    PD_PERSISTENT_CLASS(RecordingWriter, GPdl, 30300)

public:
    RecordingWriter() = default;
    RecordingWriter(const RecordingWriter& other) = default;

    DWORD featureFlags() const override { return 0; }
    WORD setPenRasterPaint(GRasterPaint*) override { return log("setPenRasterPaint"); }
    WORD setPenColor(GColorPaint*) override { return log("setPenColor"); }
    WORD setBrushRasterPaint(GRasterPaint*) override { return log("setBrushRasterPaint"); }
    WORD setBrushColor(GColorPaint*) override { return log("setBrushColor"); }
    void removeDownloadedFont(const RWCString& name) override { fLog.push_back("removeDownloadedFont " + name.str()); }
    void clearHeldState() override {}

    std::vector<std::string> fLog;
    WORD fStatus = 0;

private:
    WORD log(const char* name) {
        fLog.emplace_back(name);
        return fStatus;
    }
};
