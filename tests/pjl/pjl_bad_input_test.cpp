// Texts that could break the framing, in every place the header and footer
// read one: whatever they hold, the job stays sound PJL.
#include "framework/device/media.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/document_commands.h"
#include "tests/support/pjl_checker.h"
#include "tests/pjl/pjl_job.h"

#include <random>

namespace {

/// Bytes that mean something to PJL or to the stage's text handling.
constexpr char kTroublesome[] = {'"', '\r', '\n', '\0', '\t', '@', '#', ',', '=', '\x1B', '\x7F', '\x80', '\xFF', ' '};

// Makes one to four changes, each of which overwrites a byte or inserts one, so the result is
// never shorter than the seed and at most four bytes longer.
std::string mutated(std::mt19937& random, std::string text) {
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
        // About one change in three takes an arbitrary byte value; the others pick from the 14
        // listed bytes, which hit the framing far more often.
        const char byte = random() % 3 == 0 ? static_cast<char>(random())
                                            : kTroublesome[random() % sizeof kTroublesome];
        // The position may equal the size, which is past the last byte. Overwriting is impossible
        // there, so such a change, like one to an empty text, becomes an insertion.
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        if (random() % 2 == 0 && at < text.size())
            text[at] = byte;
        else
            text.insert(at, 1, byte);
    }
    return text;
}

GStringAttribute* mutatedText(std::mt19937& random, DWORD id, const char* seed) {
    const std::string t = mutated(random, seed);
    // The length is passed along because a mutation may have put a NUL inside the text, where a
    // plain C string would end.
    return new GStringAttribute(RWCString(t.data(), t.size()), id);
}

// Converts byte by byte without a code page: ASCII keeps its value, but where char is signed, byte
// 0x80 becomes 0xFF80.
std::u16string widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Every text the header and footer read, each mutated from a sound seed, and
// the settings that make each of them count.
GState* mutatedDocument(std::mt19937& random) {
    auto* extensions = new GAttributeComposite(setting::extensionJobLines);
    extensions->add(mutatedText(random, 0, "@PJL SET X=1"));
    extensions->add(mutatedText(random, 0, "@PJL COMMENT \"ext\""));
    // A braced list is evaluated left to right, so the random draws come in a fixed order. Bin 30,
    // media type 2, page source 1 and the medium's id 1 are the keys the test puts in its
    // configuration maps; changing one side alone would leave a mutated map text unread.
    return documentWith({
        mutatedText(random, 956, "Laser 600"),
        mutatedText(random, 1007, "Print server"),
        mutatedText(random, 1008, "note"),
        mutatedText(random, 975, "ann"),
        mutatedText(random, 1000, "pc1"),
        mutatedText(random, 999, "office"),
        mutatedText(random, 800, "Hello"),
        value(setting::panelMessageKind, 1),
        mutatedText(random, 240, "@PJL SET ECONOMODE=ON\r\n"),
        value(setting::usageLine, 1),
        mutatedText(random, 1022, "usage"),
        mutatedText(random, 596, "@DATE=#Y-#MO-#D@TIME=#H:#MN#G"),
        value(setting::outputBin, 30),
        value(setting::jobRetentionMode, 4),
        value(setting::unicodeNames, static_cast<SHORT>(random() % 2)),
        mutatedText(random, 440, "ann"),
        mutatedText(random, 282, "report"),
        mutatedText(random, 284, "1234"),
        value(setting::mediaTypeCode, 2),
        value(setting::firstPageSourceChoice, 1),
        new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 259, 0, "", ""),
        extensions,
    });
}

TEST_F(PjlJobTest, NoMutatedTextBreaksTheFraming) {
    // The fixed seed repeats the same 400 rounds on every run, so the round number in a failure is
    // enough to find its texts again.
    std::mt19937 random(20261212);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        GPJL stage(106);
        stage.workingAttributes()->add(new GStringAttribute("PCL", 373));
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        const struct {
            DWORD id;
            SHORT key;
            const char* seed;
        } maps[] = {{93, 30, "OPTIONALOUTBIN5"}, {192, 1, "LETTER"}, {906, 2, "HIGH"}, {930, 1, "TRAY2TEMP,TRAY3TEMP"}};
        for (const auto& map : maps) {
            const std::string t = mutated(random, map.seed);
            auto* list = new MAssociationList(map.id);
            list->insert(new MPersistentAssociation(new GValueAttribute(map.key, 0),
                                                    new GStringAttribute(RWCString(t.data(), t.size()), 0), 0));
            configuration->add(list);
        }
        stage.setConfiguration(configuration);

        const std::string name = mutated(random, "doc");
        auto* start = new GDocumentStart(widened(name), u"LPT1:", &fDevice, mutatedDocument(random), 0);
        MemoryChannel channel;
        channel.open(u"doc");
        start->setOutputChannel(&channel);
        // The stage answers either the command itself or an error that owns it, so holding the
        // answer frees the command in both cases.
        std::unique_ptr<GCommand> started(stage.process(start));
        ASSERT_EQ(started.get(), start);
        const std::string header = channel.fBytes;
        // This end is given neither a job name nor a channel, so the footer depends on what the
        // stage kept from the start.
        auto* end = new GDocumentEnd(0);
        std::unique_ptr<GCommand> ended(stage.process(end));
        ASSERT_EQ(ended.get(), end);
        // The channel keeps collecting, so the footer is whatever follows the header's length.
        const std::string footer = channel.fBytes.substr(header.size());
        EXPECT_EQ(pjlFramingFault(header, footer), "") << header << footer;
    }
}

// Shows that the checker can fail at all: the default job must pass first, then ten damaged pairs
// must not. They include a header without its leading 9-byte escape sequence, one without a JOB
// line, and a footer that names another job.
TEST(PjlChecker, FindsBrokenFraming) {
    const std::string header = kDefaultHeader;
    const std::string footer = kDefaultFooter;
    EXPECT_EQ(pjlFramingFault(header, footer), "");
    const struct {
        std::string header;
        std::string footer;
    } broken[] = {
        {header.substr(9), footer},
        {header + "@PJL SET A=1", footer},
        {header + "@PJL SET A=\"1\r\n", footer},
        {header + "SET A=1\r\n", footer},
        {header + "@PJL COMMENT \"a\x01\"\r\n", footer},
        {header + "@PJL ENTER LANGUAGE=PCL\r\n", footer},
        {"\x1B%-12345X@PJL COMMENT \"x\"\r\n@PJL ENTER LANGUAGE=PCL\r\n", footer},
        {header, "\x1B%-12345X@PJL EOJ NAME=\"other\"\r\n\x1B%-12345X"},
        {header, "\x1B%-12345X@PJL EOJ NAME=\"doc\"\r\n"},
        {header, "\x1B%-12345X@PJL EOJ NAME=\"doc\"\r\n@PJL EOJ NAME=\"doc\"\r\n\x1B%-12345X"},
    };
    for (const auto& item : broken)
        EXPECT_NE(pjlFramingFault(item.header, item.footer), "") << item.header << item.footer;
}

}  // namespace
