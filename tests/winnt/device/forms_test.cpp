// Variable-data forms on the printer's disk through the PostScript
// escapes: the PostScript each operation sends, the names the device keeps
// or replaces, the refusals while a form is open, the capability mask, the
// numbers of a placement, and Ghostscript running a job that defines,
// places and removes a form.
#include "tests/winnt/device/escape_fixture.h"

#include "framework/settings/setting_ids.h"
#include "tests/support/disk_form_text.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/grey_page.h"
#include "winnt/device/form_table.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

using Log = std::vector<std::string>;

constexpr ULONG kDefine = 20552;
constexpr ULONG kEnd = 20553;
constexpr ULONG kPlace = 20554;
constexpr ULONG kRemove = 20556;
constexpr ULONG kCapabilities = 20557;
constexpr ULONG kPostScriptPassThrough = 4115;

// Builds the record of the define, end and remove escapes. Byte 0 holds 76, the name starts at
// byte 4, the intent sits at byte 38 and the box fills bytes 40 to 47 as four little-endian
// shorts. Everything not written stays zero, and that is what ends the name: a name of 32
// characters fills bytes 4 to 35 and the zero at byte 36 stops it.
std::vector<BYTE> formsRecord(const std::string& name, WORD intent = 1, std::array<SHORT, 4> box = {0, 0, 200, 100}) {
    std::vector<BYTE> record(48, 0);
    record[0] = 76;
    std::copy(name.begin(), name.end(), record.begin() + 4);
    record[38] = static_cast<BYTE>(intent);
    for (size_t i = 0; i < 4; ++i) {
        // Low byte first. The -5 of a box is 0xFFFB as a WORD, so it is stored as 0xFB, then 0xFF.
        record[40 + 2 * i] = static_cast<BYTE>(box[i]);
        record[41 + 2 * i] = static_cast<BYTE>(static_cast<WORD>(box[i]) >> 8);
    }
    return record;
}

// Builds the record of the place escape. It shares the name's offset with formsRecord but is
// longer: the six floats take 24 bytes from byte 52 and so end exactly at byte 76, the size in
// byte 0. They are copied in the machine's own byte order.
std::vector<BYTE> placement(const std::string& name, std::array<float, 6> matrix) {
    std::vector<BYTE> record(76, 0);
    record[0] = 76;
    std::copy(name.begin(), name.end(), record.begin() + 4);
    std::memcpy(record.data() + 52, matrix.data(), sizeof matrix);
    return record;
}

/// The name in an output form record.
std::string nameIn(const std::vector<BYTE>& record) {
    // Reads up to the first zero byte, so the record must hold one after byte 4.
    return std::string(reinterpret_cast<const char*>(record.data() + 4));
}

// Runs each test inside an open PostScript job in which forms are available. A test that ends the
// job itself must start another, because TearDown ends one.
class Forms : public EscapeTest {
protected:
    Forms() : EscapeTest(Writer::kPostScript) {}

    void SetUp() override {
        EscapeTest::SetUp();
        // The setting and the capability list must be in place before startJob, since a job
        // settles at its start whether it has forms.
        setDocumentSetting(setting::formsOnPrinterDisk, 1);
        setCapabilities(750, {1, 2});
        startJob();
        // Drops what starting the job logged, so that a test's expected log begins with its own
        // first escape.
        fRecorder->fLog.clear();
    }
    void TearDown() override {
        endJob();
        EscapeTest::TearDown();
    }

    /// Defines `name` and ends it, answering the name the device gave it.
    std::string defineAndEnd(const std::string& name) {
        // The end escape carries the name that was asked for, even when the device has chosen
        // another. The chosen name is known only from the record that the end writes to `out`.
        EXPECT_EQ(escape(kDefine, formsRecord(name)), 1u);
        std::vector<BYTE> out;
        EXPECT_EQ(escape(kEnd, formsRecord(name), 48, &out), 1u);
        return nameIn(out);
    }
};

TEST_F(Forms, DefineContentEndPlaceAndRemoveSendTheirPostScript) {
    EXPECT_EQ(escape(kDefine, formsRecord("Logo", 2, {0, -5, 200, 100})), 1u);
    // Answers the number of text bytes taken: ten characters and the newline.
    EXPECT_EQ(escape(kPostScriptPassThrough, counted("0 0 moveto\n")), 11u);
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kEnd, formsRecord("Logo"), 48, &out), 1u);
    EXPECT_EQ(nameIn(out), "Logo");
    EXPECT_EQ(out[0], 76);
    // Bytes 36 and 37 read as a little-endian word. formsRecord leaves them zero, so the value was
    // put there by the device.
    EXPECT_EQ(out[36] | out[37] << 8, 0x0600);
    // The uneven spacing expected for this matrix comes from formatNumber, which writes a space in
    // place of a plus sign and another after the number: 100.5 becomes " 100.5000 " and -20
    // becomes "-20 ".
    EXPECT_EQ(escape(kPlace, placement("Logo", {1, 0, 0, 1, 100.5F, -20})), 1u);
    EXPECT_EQ(escape(kRemove, formsRecord("Logo")), 1u);
    const std::vector<std::string> texts = {
        diskFormDefinition("Logo", 2, "0 -5 200 100 "),
        "0 0 moveto\n",
        "%%VDP_ENDFORM\n",
        "gsave\n[  1   0   0   1   100.5000  -20   ] concat\n/Logo nfexec\ngrestore\n",
        "(%disk0%ZQ_VDP1.0/Logo.ps) deletefile\n",
    };
    EXPECT_EQ(fRecorder->fBytes, texts);
    // Each text goes out as one pass-through command whose last number is its length, so the
    // content line gives "pass-through 768 11".
    Log expected;
    for (const std::string& text : texts)
        expected.push_back("pass-through 768 " + std::to_string(text.size()));
    // The header command falls between the definition and the form's first content, hence index 1
    // of the log.
    expected.insert(expected.begin() + 1, "header 19");
    EXPECT_EQ(fRecorder->commands(), expected);
    // Removing a form also takes it out of the table, which leaves its name free.
    EXPECT_EQ(device().formTable().count(), 0u);
}

TEST_F(Forms, AnIntentOutsideOneToThreeIsZero) {
    // An intent of 9 does not refuse the form. The definition is accepted and carries 0 in its
    // place.
    EXPECT_EQ(escape(kDefine, formsRecord("Seal", 9)), 1u);
    ASSERT_FALSE(fRecorder->fBytes.empty());
    EXPECT_EQ(fRecorder->fBytes[0], diskFormDefinition("Seal", 0, "0 0 200 100 "));
}

// The clash does not refuse the second define. Both forms stay in the table, and the application
// has to place the second one by the name it read back from the end.
TEST_F(Forms, ASecondFormOfOneNameGetsTheDevicesOwnNameFromItsEnd) {
    EXPECT_EQ(defineAndEnd("Logo"), "Logo");
    const std::string second = defineAndEnd("Logo");
    EXPECT_TRUE(second.starts_with("ZQVDPFORM")) << second;
    EXPECT_EQ(device().formTable().count(), 2u);
    EXPECT_EQ(escape(kPlace, placement(second, {1, 0, 0, 1, 0, 0})), 1u);
}

TEST_F(Forms, NamesThatWouldBreakThePostScriptAreReplaced) {
    struct Case {
        std::string name;
        bool kept;
    };
    // A name is written both as a PostScript name, as in "/Logo nfexec", and inside a file name in
    // parentheses. White space and the delimiters would end or split it there, while "~!#-_." are
    // regular characters and stay. The first two cases mark the length limit: 32 characters are
    // kept and 33 are replaced.
    const Case cases[] = {
        {std::string(32, 'k'), true}, {std::string(33, 'k'), false}, {"", false},          {"a b", false},
        {"x(y", false},               {"a/b", false},                {"pct%", false},      {"<<", false},
        {"[q]", false},               {"{p}", false},                {"~!#-_.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The intent and the box stay zero here, and the define is accepted all the same.
        std::vector<BYTE> record(48, 0);
        record[0] = 76;
        std::copy(c.name.begin(), c.name.end(), record.begin() + 4);
        ASSERT_EQ(escape(kDefine, record), 1u);
        std::vector<BYTE> out;
        ASSERT_EQ(escape(kEnd, record, 48, &out), 1u);
        // Compares two truths: a kept name must come back unchanged and a replaced one must
        // differ. For the empty name this means that the device has to supply one.
        EXPECT_EQ(nameIn(out) == c.name, c.kept) << nameIn(out);
    }
}

/// What the device sends to give up form `name`: the printer stops
/// storing it and deletes what it stored.
std::vector<std::string> givenUp(const std::string& name) {
    // The end marker has to come first: until the printer reads it, whatever follows is stored
    // into the form, the delete command included. For "Logo" the two texts are 14 and 38 bytes
    // long.
    return {"%%VDP_ENDFORM\n", "(%disk0%ZQ_VDP1.0/" + name + ".ps) deletefile\n"};
}

// A second definition means the first will never end: it is given up, and
// the second refused.
TEST_F(Forms, NothingIsPlacedOrDefinedWhileAFormIsOpen) {
    EXPECT_EQ(defineAndEnd("Back"), "Back");
    EXPECT_EQ(escape(kDefine, formsRecord("Logo")), 1u);
    // Marks how much was sent before the refusals, so that the later checks see only what they
    // caused.
    const size_t sent = fRecorder->fBytes.size();
    EXPECT_EQ(escape(kPlace, placement("Back", {1, 0, 0, 1, 0, 0})), 0u);
    // A refused placement sends nothing, so no stray text gets into the open form.
    EXPECT_EQ(fRecorder->fBytes.size(), sent);
    EXPECT_EQ(escape(kDefine, formsRecord("Other")), 0u);
    // The refused define still sends something: the two texts that give up the open form "Logo".
    // Nothing is sent for "Other".
    EXPECT_EQ(std::vector<std::string>(fRecorder->fBytes.begin() + long(sent), fRecorder->fBytes.end()),
              givenUp("Logo"));
    EXPECT_FALSE(device().formTable().contains("Logo"));
    EXPECT_FALSE(device().formTable().contains("Other"));
    EXPECT_EQ(escape(kPlace, placement("Back", {1, 0, 0, 1, 0, 0})), 1u) << "nothing is open any more";
}

// Without the end marker the printer stored every later page into the
// form's file.
TEST_F(Forms, EndingUnderAnotherNameDiscardsTheFormAndClosesIt) {
    EXPECT_EQ(escape(kDefine, formsRecord("Logo")), 1u);
    // Forgets the definition, so that only what the mismatched end sends is compared.
    fRecorder->fBytes.clear();
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kEnd, formsRecord("Lego"), 48, &out), 0u);
    // Every byte still holds the filler 0xEE: a refused end writes no record, so there is no name
    // to read from it.
    EXPECT_EQ(out, std::vector<BYTE>(48, 0xEE));
    EXPECT_EQ(fRecorder->fBytes, givenUp("Logo"));
    EXPECT_EQ(device().formTable().count(), 0u);
    EXPECT_EQ(escape(kPlace, placement("Logo", {1, 0, 0, 1, 0, 0})), 0u);
    // The discarded form no longer occupies its name, so the new one keeps "Logo" instead of
    // getting a replacement.
    EXPECT_EQ(defineAndEnd("Logo"), "Logo") << "closed: a new definition may begin";
}

// A definition the application never ends is given up before the job
// leaves the page or the document it was begun in.
TEST_F(Forms, AFormLeftOpenIsGivenUpBeforeThePageOrTheDocumentEnds) {
    struct Case {
        const char* name;
        bool pageEndedBefore;
        bool pageEndedAfter;
        FLONG endFlags;
        Log after;
    };
    // The three cases differ in where the form is begun and what ends it. In the second the page
    // is sent before the define, so only the end of the document is left to give the form up. In
    // the third ED_ABORTDOC ends the job with the page still open.
    const Case cases[] = {
        {"the page ends", false, true, 0, {"page end", "document end"}},
        {"the document ends", true, false, 0, {"document end"}},
        {"the document is abandoned", false, false, ED_ABORTDOC, {"page end", "job abort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pageEndedBefore) {
            ASSERT_TRUE(device().sendPage());
        }
        ASSERT_EQ(escape(kDefine, formsRecord("Logo")), 1u);
        // Cleared after the define, so the expected log can begin with the two texts that give the
        // form up.
        fRecorder->fLog.clear();
        fRecorder->fBytes.clear();
        if (c.pageEndedAfter) {
            ASSERT_TRUE(device().sendPage());
        }
        ASSERT_TRUE(device().endDoc(c.endFlags));
        endSpoolerJob(fJob);
        // The end marker and the delete command for "Logo", which must come before any page end,
        // document end or abort.
        Log expected = {"pass-through 768 14", "pass-through 768 38"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(fRecorder->commands(), expected);
        EXPECT_EQ(fRecorder->fBytes, givenUp("Logo"));
        EXPECT_EQ(device().formTable().count(), 0u);
        // The next case needs an open job, and after the last case TearDown does.
        startJob();
    }
}

// Told apart by a hash of the name alone, a second name that hashed alike
// placed the first name's form.
TEST_F(Forms, ANameThatHashesLikeADefinedOneIsNotThatForm) {
    const std::string first = "Logo";
    std::string twin;
    // Tries "F0", "F1" and so on until one falls into the bucket of "Logo". No candidate can equal
    // "Logo" itself, so the twin is always a different name.
    for (int i = 0; twin.empty(); ++i) {
        const std::string candidate = "F" + std::to_string(i);
        if (GFormTable::bucketOf(candidate) == GFormTable::bucketOf(first))
            twin = candidate;
    }
    EXPECT_EQ(defineAndEnd(first), first);
    EXPECT_EQ(escape(kPlace, placement(twin, {1, 0, 0, 1, 0, 0})), 0u);
    EXPECT_EQ(escape(kRemove, formsRecord(twin)), 0u);
    // The refused remove has left the first form in the table.
    EXPECT_EQ(device().formTable().count(), 1u);
}

TEST_F(Forms, TheCapabilityMaskComesFromSet750) {
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kCapabilities, {}, 2, &out), 1u);
    // Capabilities 1 and 2 from SetUp make up the mask 0x0003, written low byte first.
    EXPECT_EQ(out, (std::vector<BYTE>{0x03, 0x00}));
}

TEST_F(Forms, PlacementsWithoutAFiniteMatrixAreRefused) {
    EXPECT_EQ(defineAndEnd("Logo"), "Logo");
    const size_t sent = fRecorder->fBytes.size();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e9 and -3e9 are finite but lie outside the signed 32-bit range of about 2.147e9, and they
    // are refused just as NaN and infinity are.
    for (const float bad : {nan, std::numeric_limits<float>::infinity(), 3e9F, -3e9F}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(escape(kPlace, placement("Logo", {1, 0, 0, 1, bad, 0})), 0u);
    }
    // The bad number is the fifth of six, yet no part of the placement was sent: the whole matrix
    // is judged before any output.
    EXPECT_EQ(fRecorder->fBytes.size(), sent);
}

// Starts no job and sets nothing, so each test can choose its settings first. The tests must then
// start and end their jobs themselves.
class FormsWithoutCapabilities : public EscapeTest {
protected:
    FormsWithoutCapabilities() : EscapeTest(Writer::kPostScript) {}
};

// A mask of 0 answered the job's first call 1 and every later one 0, so a
// definition could begin that could never be ended or placed.
TEST_F(FormsWithoutCapabilities, AMaskOfZeroLeavesFormsUnavailableFromTheFirstCall) {
    setDocumentSetting(setting::formsOnPrinterDisk, 1);
    setCapabilities(750, {12});
    startJob();
    EXPECT_EQ(device().formsAvailable(), 0);
    EXPECT_EQ(escape(kDefine, formsRecord("Logo")), 0u);
    setCapabilities(750, {0, 1});
    EXPECT_EQ(escape(kDefine, formsRecord("Logo")), 0u) << "the mask is the job's";
    endJob();
    startJob();
    EXPECT_EQ(device().formsAvailable(), 0) << "capability 0: no disk for forms";
    // Set while the old job is still running, the list takes effect only with the startJob below.
    setCapabilities(750, {3});
    endJob();
    startJob();
    EXPECT_EQ(device().formsAvailable(), 1);
    endJob();
}

TEST_F(FormsWithoutCapabilities, FormsNeedTheJobsSetting702) {
    // The capability list alone is not enough: without formsOnPrinterDisk even the question for
    // the mask is refused.
    setCapabilities(750, {1});
    startJob();
    EXPECT_EQ(device().formsAvailable(), 0);
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kCapabilities, {}, 2, &out), 0u);
    endJob();
}

TEST(FormNumbers, AreSignIntegerAndFourTruncatedDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // A space or a minus comes first and a space last. The decimals are cut, not rounded: 0.7F is
    // really 0.69999999, which gives .6999. An integer part of zero is left out when decimals
    // follow, and decimals that are all zero are left out with their point, so 0.00001 becomes " 0
    // ", as does -0.0.
    const Case cases[] = {
        {0.5F, " .5000 "},     {-7.0F, "-7 "},        {-2.5F, "-2.5000 "},          {0.25F, " .2500 "},
        {0.05F, " .0500 "},    {0.7F, " .6999 "},     {123456.789F, " 123456.7890 "}, {0.0F, " 0 "},
        {3.0F, " 3 "},         {-0.25F, "-.2500 "},   {0.00001F, " 0 "},           {-0.0F, " 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GRenderDeviceNT::formatNumber(c.value), c.text);
    }
    // A value that cannot be written gives an empty text rather than a wrong number.
    EXPECT_EQ(GRenderDeviceNT::formatNumber(std::numeric_limits<float>::quiet_NaN()), "");
    EXPECT_EQ(GRenderDeviceNT::formatNumber(1e10F), "");
}

// ---- Ghostscript runs what the device wrote ----

class FormsInGhostscript : public Forms {};

TEST_F(FormsInGhostscript, AFormPlacedTwiceInksBothPlacesAndItsFileIsDeleted) {
    ASSERT_EQ(escape(kDefine, formsRecord("Box", 1, {0, 0, 100, 100})), 1u);
    const std::string square = "0 0 moveto 100 0 lineto 100 100 lineto 0 100 lineto closepath fill\n";
    ASSERT_EQ(escape(kPostScriptPassThrough, counted(square)), square.size());
    std::vector<BYTE> out;
    ASSERT_EQ(escape(kEnd, formsRecord("Box"), 48, &out), 1u);
    ASSERT_EQ(escape(kPlace, placement("Box", {1, 0, 0, 1, 50, 600})), 1u);
    ASSERT_EQ(escape(kPlace, placement("Box", {1, 0, 0, 1, 350, 100})), 1u);
    ASSERT_EQ(escape(kRemove, formsRecord("Box")), 1u);
    // The status operator answers false for a file that does not exist. The check runs in the same
    // job after the remove, so it sees the disk as the remove left it.
    const std::string check = "(%disk0%ZQ_VDP1.0/Box.ps) status {(FILE KEPT) print} {(FILE GONE) print} ifelse\n";
    ASSERT_EQ(escape(kPostScriptPassThrough, counted(check)), check.size());
    const std::string bytes = endJob();
    startJob();  // for the fixture's end
    const std::string job = onRamDisk(postScriptOf(bytes));
    // Ghostscript's default file restrictions would stop a job that writes, runs and deletes a
    // file, so they are turned off.
    const GhostscriptRun run = runGhostscript(job, "nullpage", {"-dNOSAFER"});
    EXPECT_EQ(run.fault(), "") << run.output;
    EXPECT_NE(run.output.find("FILE GONE"), std::string::npos) << run.output;
    std::string fault;
    const GreyPage page = renderGreyPage(job, 36, fault);
    ASSERT_EQ(fault, "") << fault;
    // Points at 36 dpi: half a pixel each, from the bottom of the page.
    const auto inkAt = [&page](double x, double y) {
        // Rows count from the top of the bitmap but PostScript's y from the bottom, hence the
        // flip. A value below 128 counts as ink.
        return page.at(static_cast<int>(x / 2), page.height - 1 - static_cast<int>(y / 2)) < 128;
    };
    // The square covers 50 to 150 by 600 to 700 in its first place and 350 to 450 by 100 to 200 in
    // its second. The first two points are the centres, and the third lies in neither.
    EXPECT_TRUE(inkAt(100, 650));
    EXPECT_TRUE(inkAt(400, 150));
    EXPECT_FALSE(inkAt(300, 400));
}

}  // namespace
