// What the PJL stage tests share: platform services with a pinned clock
// (2026-12-12 09:05:07) and OS record (platform 13, version 5.0, build
// 2195), a device whose printer settings a test fills, a PJL stage that
// announces the language "PCL", and a memory channel that keeps its bytes.
#pragma once

#include "framework/settings/configuration.h"
#include "graphics/state.h"
#include "pjl/pjl.h"
#include "tests/support/memory_channel.h"
#include "tests/support/plain_render_device.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GStringAttribute;
class GValueAttribute;

/// A device whose printer stage's configuration is `fPrinter`.
class TestDevice : public PlainRenderDevice {
public:
    TestDevice();

    std::u16string portName() const override { return fPort; }
    WORD platformCode() override { return fCountry; }

    std::u16string fPort = u"USB001";
    GConfiguration* fPrinter;  // the printer stage's, borrowed
    WORD fCountry = 1;
};

/// The default lines of a header: what a job without settings sends.
inline const std::string kDefaultHeader =
    "\x1B%-12345X@PJL JOB NAME=\"doc\"\r\n"
    "@PJL COMMENT \"OS Info:Win2k;5.0;0.2195;\"\r\n"
    "@PJL SET JOBATTR=\"JobAcct4=20261212090507\"\r\n"
    "@PJL SET RESOLUTION=600\r\n"
    "@PJL ENTER LANGUAGE=PCL\r\n";
inline const std::string kDefaultFooter = "\x1B%-12345X@PJL EOJ NAME=\"doc\"\r\n\x1B%-12345X";

class PjlJobTest : public ::testing::Test {
public:
    PjlJobTest();

    /// Runs a document start with `document` (taken over; null: none) through
    /// the stage and answers what reached the channel. An error the stage
    /// answers is kept in fError.
    std::string startJob(GState* document = nullptr, const std::u16string& name = u"doc");
    /// The same for a document end.
    std::string endJob(GState* document = nullptr);
    /// Gives the stage a configuration holding `items` (taken over).
    void configure(std::initializer_list<MPersistent*> items);

    TestOSFactory& fFactory;
    TestDevice fDevice;
    bool fWithDevice = true;
    MemoryChannel fChannel;
    GPJL fStage{106};
    WORD fError = 0;

private:
    std::string run(GCommand* command);
};

/// A document state (246) holding `items`.
GState* documentWith(std::initializer_list<GAttribute*> items);
/// A map from 16-bit keys to texts, as the configuration keeps PJL names.
MPersistent* textMap(DWORD id, std::initializer_list<std::pair<SHORT, const char*>> entries);
GValueAttribute* value(DWORD id, SHORT v);
GStringAttribute* text(DWORD id, const char* t);

using Lines = std::vector<std::string>;

/// The header's lines that a job without settings does not send, in order.
Lines extraLines(const std::string& header);

/// One row of the header tables: the document attributes, the lines they
/// add, and the printer and configuration settings set before the job.
struct HeaderCase {
    const char* name;
    std::function<GState*()> document;
    Lines lines;
    std::function<void(PjlJobTest&, TestDevice&)> setUp = {};
};

/// Runs a row: the header carries its lines and passes the framing check.
class HeaderItems : public PjlJobTest, public ::testing::WithParamInterface<HeaderCase> {};

std::string headerCaseName(const ::testing::TestParamInfo<HeaderCase>& info);
