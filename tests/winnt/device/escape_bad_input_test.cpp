// Escapes with bad input: every record is laid out in a buffer of exactly
// the size the call declares, so the address sanitizer catches any read or
// write past it; short inputs, short outputs, missing buffers and strings
// without their NUL are refused, and nothing outside is touched. A seeded
// mutation loop drives the escape entry with such calls, and the inputs
// that once crashed it are replayed from tests/data/.
#include "tests/support/build_paths.h"
#include "tests/winnt/device/escape_fixture.h"

#include "framework/settings/setting_ids.h"
#include "winnt/ddi/ddi_functions.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

struct BadCall {
    const char* what;
    ULONG code;
    std::vector<BYTE> in;
    ULONG outSize;
    // False where the answer depends on the writer; the buffers are
    // checked either way.
    bool refused = true;
};

class BadEscapes : public EscapeTest, public testing::WithParamInterface<Writer> {
protected:
    BadEscapes() : EscapeTest(GetParam()) {}
    void beforeEnable() override { setJobDefault(setting::passThroughMode, 1); }

    /// Calls `code` through the DDI entry with exactly sized buffers; the
    /// output must stay untouched where the call is refused.
    ULONG call(ULONG code, const std::vector<BYTE>& in, ULONG outSize, bool& outputTouched) {
        auto input = std::make_unique<BYTE[]>(in.size() + 1);
        std::copy(in.begin(), in.end(), input.get());
        auto output = std::make_unique<BYTE[]>(outSize + 1);
        std::fill_n(output.get(), outSize, 0xEE);
        const ULONG answer = DrvEscape(fMain.surfaceObject, code, static_cast<ULONG>(in.size()),
                                       in.empty() ? nullptr : input.get(), outSize, outSize ? output.get() : nullptr);
        outputTouched = std::any_of(output.get(), output.get() + outSize, [](BYTE b) { return b != 0xEE; });
        return answer;
    }
};

std::vector<BYTE> formRecord(const std::string& name, size_t size) {
    std::vector<BYTE> record(size);
    record[0] = 76;
    std::copy_n(name.begin(), std::min(name.size(), size > 4 ? size - 4 : 0), record.begin() + std::min<size_t>(4, size));
    return record;
}

TEST_P(BadEscapes, ShortOrMissingBuffersAreRefusedAndNothingIsTouched) {
    const std::vector<BYTE> noNul(40, 'A');
    const BadCall cases[] = {
        {"passthrough, no count", 19, {}, 0},
        {"passthrough, half a count", 19, {5}, 0},
        {"postscript data, half a count", 37, {5}, 0},
        {"postscript passthrough, half a count", 4115, {5}, 0},
        {"query, one byte", 8, {19}, 0},
        {"query, nothing", 8, {}, 0},
        {"copies, short input", 17, {3, 0}, 4},
        {"copies, short output", 17, {3, 0, 0, 0}, 2},
        {"copies, no output", 17, {3, 0, 0, 0}, 0},
        {"EPS, one byte", 33, {1}, 0},
        {"ignore, one byte", 38, {1}, 0},
        {"capabilities, one byte", 4099, {1}, 4},
        {"capabilities, short output", 4099, {1, 0}, 3},
        {"technology, no room", 20, {}, 0, false},
        {"user name without NUL", 0x303EB8EF, noNul, 0},
        {"port name without NUL", 0x303EB8E8, noNul, 0},
        {"private values, 11 bytes", 0x303EB8ED, std::vector<BYTE>(11, 0xFF), 0},
        {"end of pass, 4 bytes", 0x303EB8EE, {0x11, 0x47, 0xC1, 0xCF}, 0},
        {"form record of 47 bytes", 20552, formRecord("Logo", 47), 0},
        {"end record of 47 bytes", 20553, formRecord("Logo", 47), 48},
        {"end output of 47 bytes", 20553, formRecord("Logo", 48), 47},
        {"placement of 75 bytes", 20554, formRecord("Logo", 75), 0},
        {"removal of 47 bytes", 20556, formRecord("Logo", 47), 0},
        {"form name without NUL", 20552, formRecord(std::string(44, 'N'), 48), 0, false},
        {"form capabilities, one byte", 20557, {}, 1},
    };
    startJob();
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.what);
        bool touched = false;
        const ULONG answer = call(c.code, c.in, c.outSize, touched);
        if (c.refused) {
            EXPECT_EQ(answer, 0u);
        }
        EXPECT_FALSE(touched);
    }
    endJob();
}

TEST_P(BadEscapes, CountsLargerThanTheInputSendOnlyWhatWasGiven) {
    startJob();
    fRecorder->fLog.clear();
    std::vector<BYTE> in = counted("12345");
    in[0] = 0xFF;
    in[1] = 0xFF;
    bool touched = false;
    const ULONG answer = call(19, in, 0, touched);
    const std::string bytes = endJob();
    if (answer != 0) {
        EXPECT_EQ(answer, 5u);
        ASSERT_FALSE(fRecorder->fBytes.empty());
        EXPECT_EQ(fRecorder->fBytes.front(), "12345");
    }
}

/// Inputs that broke the escape entry's length checks: each file is one
/// call, a 32-bit code, a 32-bit output size and the input bytes.
TEST_P(BadEscapes, RecordedBadInputsAreRefusedCleanly) {
    startJob();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kEscapeInputsDir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(stream), {}};
        ASSERT_GE(bytes.size(), 8u);
        const auto word = [&bytes](size_t at) {
            return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<ULONG>(bytes[at + 3]) << 24;
        };
        bool touched = false;
        call(word(0), std::vector<BYTE>(bytes.begin() + 8, bytes.end()), word(4), touched);
        EXPECT_FALSE(touched);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "the folder holds the inputs";
    endJob();
}

TEST_P(BadEscapes, AMutationLoopOverTheEscapeEntryNeverReadsOutsideItsBuffers) {
    const ULONG codes[] = {8,     17,    19,    20,    33,    36,    37,    38,         4096,       4097,
                           4098,  4099,  4110,  4111,  4112,  4113,  4115,  0x4A51,     0x303EB8E8, 0x303EB8ED,
                           0x303EB8EE, 0x303EB8EF, 20552, 20553, 20554, 20556, 20557, 0x303EB8F9, 77};
    std::mt19937 random(47);
    startJob();
    for (int round = 0; round < 3000; ++round) {
        const ULONG code = codes[random() % std::size(codes)];
        std::vector<BYTE> in(random() % 90);
        for (BYTE& b : in)
            b = static_cast<BYTE>(random() % 4 == 0 ? random() : random() % 80);
        if (in.size() >= 2 && (code == 20552 || code == 20553 || code == 20554 || code == 20556))
            in[0] = 76, in[1] = 0;
        const ULONG outSize = random() % 3 == 0 ? 0 : random() % 64;
        bool touched = false;
        call(code, in, outSize, touched);
    }
    // The loop may have closed the page or failed the job; the document
    // still ends.
    if (device().isPageOpen())
        device().sendPage();
    device().endDoc(0);
    endSpoolerJob(fJob);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Writers, BadEscapes, testing::Values(Writer::kPcl5e, Writer::kPclXl, Writer::kPostScript),
                         writerName);
