// Job settings of the model played on the three printers as installed: a
// setting the printer has no use for prints the job as without it, and the
// media types of a job's pages reach every page.
#include "host/install.h"

#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/pcl5e_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSettingsPrinters[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};

class HostJobSettings : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    PlayedJob play(const std::string& script, const char* printer) {
        return playOnPrinter(fRoot.path(), script, printer);
    }

    TemporaryRoot fRoot;
};

// None of the models keeps another media set whose margins a job could
// emulate: asking for it leaves each page on its own paper where it was.
TEST_F(HostJobSettings, EmulatedMarginsWithoutAnotherMediaSetPrintTheJobUnchanged) {
    const std::string page = "page\nrect 300 300 1200 600 grey 50\nline 0 0 2400 3000 width 4\n";
    for (const char* printer : kSettingsPrinters) {
        SCOPED_TRACE(printer);
        const PlayedJob plain = play("document \"m\"\n" + page, printer);
        const PlayedJob emulated = play("document \"m\"\nsetting 711 1\n" + page, printer);
        ASSERT_EQ(plain.exitCode, 0) << plain.errors;
        ASSERT_EQ(emulated.exitCode, 0) << emulated.errors;
        EXPECT_EQ(emulated.bytes, plain.bytes);
    }
}

/// The media type each PCL 5e page names, in page order: by its PCL
/// number (0 Plain, 1 Bond, ...) or by name; empty where a page names none.
std::vector<std::string> pcl5eMediaTypes(const PclReadResult& pcl) {
    static const char* const kNumbered[] = {"Plain", "Bond", "Special", "Glossy", "Transparency"};
    std::vector<std::string> types(1);
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == '\f') {
            types.emplace_back();
        } else if (token.kind == PclToken::Kind::Escape && token.parameter == '&' && token.group == 'l' &&
                   token.terminator == 'M' && token.number() >= 0 && token.number() < 5) {
            types.back() = kNumbered[token.number()];
        } else if (token.kind == PclToken::Kind::Escape && token.parameter == '&' && token.group == 'n' &&
                   token.terminator == 'W' && token.data.starts_with('d')) {
            types.back() = token.data.substr(1);
        }
    }
    if (types.back().empty())
        types.pop_back();  // after the last form feed
    return types;
}

/// The MediaType each PCL XL BeginPage carries, in page order; empty where
/// a page carries none.
std::vector<std::string> xlMediaTypes(const XLReadResult& xl) {
    std::vector<std::string> types;
    for (const XLOp& op : xl.ops) {
        if (op.code != xlop::kBeginPage)
            continue;
        std::string& type = types.emplace_back();
        for (const XLAttr& attribute : op.attributes) {
            if (attribute.id == xlattr::kMediaType) {
                for (const double element : attribute.value.elements)
                    type += static_cast<char>(element);
            }
        }
    }
    return types;
}

// The first page takes 261's type and the later ones 262's; each page names
// its own, so that the third is not left to the job header's Heavy.
TEST_F(HostJobSettings, EveryPageNamesItsMediaType) {
    const std::string script = "document \"t\"\nsetting 261 \"Heavy\"\nsetting 262 \"Bond\"\npage 3\n"
                               "rect 300 300 600 600 grey 0\n";
    const std::vector<std::string> expected = {"Heavy", "Bond", "Bond"};

    const PlayedJob pcl5e = play(script, "Office Laser");
    ASSERT_EQ(pcl5e.exitCode, 0) << pcl5e.errors;
    const PclReadResult pcl = readPcl5e(languagePart(pcl5e.bytes, "@PJL ENTER LANGUAGE=PCL\r\n"));
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    EXPECT_EQ(pcl5eMediaTypes(pcl), expected);

    const PlayedJob xl = play(script, "Office Laser XL");
    ASSERT_EQ(xl.exitCode, 0) << xl.errors;
    const XLReadResult read = readXL(xlPart(xl.bytes));
    ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
    EXPECT_EQ(xlMediaTypes(read), expected);
}

/// The PCL 5e duplex modes a job's pages ask for (ESC&l#S), in order.
std::vector<std::int64_t> pageDuplexModes(const std::string& bytes) {
    const PclReadResult pcl = readPcl5e(languagePart(bytes, "@PJL ENTER LANGUAGE=PCL\r\n"));
    EXPECT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    std::vector<std::int64_t> modes;
    for (const PclToken* token : pcl.escapes('&', 'l', 'S'))
        modes.push_back(token->number());
    return modes;
}

// A printer without a duplex unit once heard DUPLEX=OFF in the job header
// and ESC&l2S on the pages; with the unit the pages ask for nothing the
// header does not say. Played with `host play` as a user plays it.
TEST_F(HostJobSettings, TheHeaderAndThePagesGiveOneDuplexAnswer) {
    const std::string script = "document \"d\"\nduplex short\npage 2\nrect 100 100 500 500 grey 0\n";
    const PlayedJob fresh = playInHostProcess(kHostPath, fRoot.path(), script, "Office Laser");
    ASSERT_EQ(fresh.exitCode, 0) << fresh.errors;
    EXPECT_EQ(occurrences(fresh.bytes, "@PJL SET DUPLEX=OFF\r\n"), 1u);
    for (const std::int64_t mode : pageDuplexModes(fresh.bytes))
        EXPECT_EQ(mode, 0) << "a page asks for duplex under DUPLEX=OFF";

    const std::filesystem::path dmc = fRoot.path() / "dmc.txt";
    std::ofstream(dmc) << "physical/DuplexUnit=Installed\n";
    InstallRequest withUnit = defaultInstallRequest();
    withUnit.dmcFile = dmc.string();
    ASSERT_EQ(installPrinters({withUnit}), "");
    const PlayedJob turned = playInHostProcess(kHostPath, fRoot.path(), script, "Office Laser");
    ASSERT_EQ(turned.exitCode, 0) << turned.errors;
    EXPECT_EQ(occurrences(turned.bytes, "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n"), 1u);
    for (const std::int64_t mode : pageDuplexModes(turned.bytes))
        EXPECT_EQ(mode, 2) << "short-edge binding";
}

}  // namespace
