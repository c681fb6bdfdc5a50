// Text in a form kept on the printer's disk and on the page in the same
// face: the writer gets the printer device's form definition, its header
// and end marker and a placement, and Ghostscript, its RAM disk standing in
// for the printer's, runs the job and reads its text back.

#include "tests/postscript/ps_text_fixture.h"
#include "tests/support/disk_form_text.h"
#include "tests/support/ghostscript_runner.h"

namespace {

enum class Kind { kType1, kType42, kType3 };

struct FormCase {
    const char* name;
    Kind kind;
    bool placedFirst;
};

class PSFormText : public PSTextTest, public ::testing::WithParamInterface<FormCase> {
protected:
    // Font memory enough for DejaVu Sans as Type 42, else the model's.
    PSFormText() { fBudgetUnits = GetParam().kind == Kind::kType42 ? 640 : 0; }

    GFont& font() {
        if (GetParam().kind == Kind::kType3)
            return dejaVuBitmap(100);
        return dejaVu(100);
    }

    void place() {
        ASSERT_EQ(fRig.passThrough("gsave\n[  1  0  0  1  0  0  ] concat\n/Head nfexec\ngrestore\n"), 0);
    }
};

// The form's downloads were booked as the page's, though the printer
// defines them only inside the form while it runs: the page's text then
// used fonts the page never had.
TEST_P(PSFormText, TheFormsTextAndThePagesInOneFaceBothPrint) {
    startTextJob({}, GetParam().kind == Kind::kType42 ? 0 : 2);
    GFont& face = font();
    ASSERT_EQ(fRig.passThrough(diskFormDefinition("Head", 1, "-9999 -9999 9999 9999 ")), 0);
    ASSERT_EQ(fRig.send(new GDownloadHeaderCommand(19, 0)), 0);
    ASSERT_EQ(print(run(face, unicode(u"Letterhead"), kUnicodeCodes, {600, 600})), 0);
    ASSERT_EQ(fRig.passThrough("%%VDP_ENDFORM\n"), 0);
    if (GetParam().placedFirst)
        place();
    ASSERT_EQ(print(run(face, unicode(u"Body"), kUnicodeCodes, {600, 3000})), 0);
    if (!GetParam().placedFirst)
        place();
    const std::string job = finish();
    const char* marks[] = {"/FontType 1 def", "Type42DictBegin", "DefineNewFont"};
    EXPECT_NE(job.find(marks[static_cast<int>(GetParam().kind)]), std::string::npos) << "the kind asked for";
    const std::string program = onRamDisk(postScriptOf(job));
    const GhostscriptRun gs = runGhostscript(program);
    EXPECT_EQ(gs.fault(), "") << gs.output;
    const GhostscriptRun text = runGhostscript(program, "txtwrite", {"-sOutputFile=-"});
    EXPECT_NE(text.output.find("Letterhead"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Body"), std::string::npos) << text.output;
}

const FormCase kFormCases[] = {
    {"Type1PlacedFirst", Kind::kType1, true},   {"Type1PlacedLast", Kind::kType1, false},
    {"Type42PlacedFirst", Kind::kType42, true}, {"Type42PlacedLast", Kind::kType42, false},
    {"Type3PlacedFirst", Kind::kType3, true},   {"Type3PlacedLast", Kind::kType3, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, PSFormText, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

}  // namespace
