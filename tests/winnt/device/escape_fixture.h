// A printer device object of one of the model's three printers (PCL 5e,
// PCL XL, PostScript) ready for escapes: its inputs are laid out in buffers
// of exactly the size each call declares, so a read past them is caught,
// and a stage at the end of the filter chain logs the pass-through data
// and header downloads on their way to the writer.
#pragma once

#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "tests/support/build_paths.h"
#include "tests/winnt/device/render_device_nt_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

enum class Writer { kPcl5e, kPclXl, kPostScript };

inline std::string writerName(const testing::TestParamInfo<Writer>& info) {
    switch (info.param) {
    case Writer::kPcl5e: return "Pcl5e";
    case Writer::kPclXl: return "PclXl";
    default: return "PostScript";
    }
}

/// Logs "pass-through CLASS LENGTH" with the bytes and "header CODE".
class PassThroughRecorder : public RecordingStage {
public:
    using RecordingStage::RecordingStage;
    WORD handlePassThrough(GPassThroughCommand* command) override {
        fBytes.emplace_back(reinterpret_cast<const char*>(command->data()), command->length());
        return record(command, "pass-through " + std::to_string(command->targetClass()) + " " +
                                   std::to_string(command->length()));
    }
    WORD handleDownloadHeader(GDownloadHeaderCommand* command) override {
        return record(command, "header " + std::to_string(command->headerCode()));
    }

    /// The entries that are not settings.
    std::vector<std::string> commands() const {
        std::vector<std::string> result;
        for (const std::string& entry : fLog) {
            if (!entry.starts_with("value ") && !entry.starts_with("string ") && entry != "page start")
                result.push_back(entry);
        }
        return result;
    }
    std::vector<std::string> fBytes;
};

/// Little-endian 32-bit words.
inline std::vector<BYTE> words(std::initializer_list<DWORD> values) {
    std::vector<BYTE> bytes;
    for (const DWORD value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<BYTE>(value >> shift));
    }
    return bytes;
}

/// A 16-bit count followed by the bytes.
inline std::vector<BYTE> counted(const std::string& text) {
    std::vector<BYTE> bytes{static_cast<BYTE>(text.size()), static_cast<BYTE>(text.size() >> 8)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

/// A string escape's input: the text and its NUL.
inline std::vector<BYTE> narrow(const std::string& text) {
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

class EscapeTest : public RenderDeviceNTTest {
protected:
    explicit EscapeTest(Writer writer) : fWriter(writer) {}

    const char* modelFile() const override {
        switch (fWriter) {
        case Writer::kPcl5e: return kModelFile;
        case Writer::kPclXl: return kPclxlModelFile;
        default: return kPostscriptModelFile;
        }
    }

    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        beforeEnable();
        ASSERT_TRUE(ready(fMain));
        auto* printer = static_cast<GPrinter*>(device().printerPeripheral());
        ASSERT_NE(printer->filterChain(), nullptr);
        fRecorder = new PassThroughRecorder(0);
        fRecorder->setName("recorder");
        printer->filterChain()->add(fRecorder);
    }

    /// Job defaults to set before the device is enabled.
    virtual void beforeEnable() {}

    GRenderDeviceNT& device() { return *fMain.device; }

    /// The escape with its input in a buffer of exactly `in`'s size and an
    /// output of `outSize` bytes into `out` (none when 0).
    ULONG escape(ULONG code, const std::vector<BYTE>& in, ULONG outSize = 0, std::vector<BYTE>* out = nullptr) {
        std::vector<BYTE> input(in);
        std::vector<BYTE> output(outSize, 0xEE);
        const ULONG answer = device().escape(code, static_cast<ULONG>(input.size()), input.empty() ? nullptr : input.data(),
                                             outSize, outSize ? output.data() : nullptr);
        if (out)
            *out = output;
        return answer;
    }

    /// Sets value setting `id` of the document group 362 of the job.
    void setDocumentSetting(DWORD id, SHORT value) {
        MPersistent* group = device().documentSettings()->findById(setting::documentSettingsGroup);
        const GValueAttribute replacement(value, id);
        if (!group->replaceById(id, &replacement))
            group->add(new GValueAttribute(value, id));
    }

    /// Puts capability set `id` with `bits` into group 112 of the printer.
    void setCapabilities(DWORD id, std::initializer_list<DWORD> bits) {
        MPersistent* group = device().configuration()->findById(setting::capabilitiesGroup);
        ASSERT_NE(group, nullptr);
        delete group->removeById(id);
        auto* set = new GCapabilities(id, 32);
        for (const DWORD bit : bits)
            set->set(bit);
        group->add(set);
    }

    /// Starts a spooler document, the device's document and a page.
    void startJob() {
        fJob = startSpoolerJob();
        ASSERT_NE(fJob, 0u);
        ASSERT_TRUE(device().startDoc(nullptr, fJob));
        ASSERT_TRUE(device().startPage(fMain.surfaceObject));
    }

    /// Ends the page and the document and answers the job's bytes.
    std::string endJob() {
        EXPECT_TRUE(device().sendPage());
        EXPECT_TRUE(device().endDoc(0));
        return endSpoolerJob(fJob);
    }

    Writer fWriter;
    PassThroughRecorder* fRecorder = nullptr;
    DWORD fJob = 0;
};
