// The PCL 5e writer's text handler: font selection, the text state, the
// writer's treatment answers and the bookkeeping of what is downloaded.

#include "pcl5e/pcl5e_char_code_allocator.h"
#include "pipeline/job_commands.h"
#include "tests/pcl5e/text_fixture.h"

#include <functional>
#include <string>

namespace {

const std::string kEsc = "\x1b";

/// The readable forms of the tokens, joined by blanks.
std::string summary(const PclReadResult& read) {
    return read.summary();
}

bool contains(const PclReadResult& read, const std::string& text) {
    return summary(read).find(text) != std::string::npos;
}

size_t countOf(const PclReadResult& read, const std::string& text) {
    const std::string all = summary(read);
    size_t count = 0;
    // The search goes on one character after each match, so overlapping matches count too.
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

/// The id of the first soft font the stream announces (ESC*c#D).
long firstFontId(const PclReadResult& read) {
    const auto ids = read.escapes('*', 'c', 'D');
    return ids.empty() ? 0 : static_cast<long>(ids.front()->number());
}

// Lets a test choose the font type freely, without needing real font data of that type.
class TypedImp : public TestFontImp {
public:
    TypedImp(const GFontCreationRecord& record, LONG type) : TestFontImp(record), fType(type) {}
    LONG fontType() const override { return fType; }

private:
    LONG fType;
};

}  // namespace

class Pcl5eText : public TextTest {
protected:
    // The fixture keeps the font, and because it is held through a pointer, the returned reference
    // stays valid while more fonts are added.
    GFont& typedFont(const char* face, LONG type, WORD lastChar = 255, WORD rendered = 400) {
        GFontCreationRecord r = recordOf(face, 83);
        r.description.lastChar = lastChar;
        r.rendering.renderedWeight = rendered;
        fKeepers.push_back(std::make_unique<TestFont>(new TypedImp(r, type), nullptr));
        return *fKeepers.back();
    }
};

// ---- selection ----

TEST_F(Pcl5eText, APrinterFontIsSelectedOnceWithItsSymbolSetAndTemplate) {
    // #PITCH and #HEIGHT are filled in from the font: 12.00, and 10.00 for a size of 83. The
    // combined template comes back from the reader as separate sequences, and the symbol set goes
    // out ahead of them.
    startTextJob(false, {residentFont("Courier", "#1B(s0p#PITCHh#HEIGHTv3T", {3})});
    GFont& font = fontDouble("Courier", 83, [](GFontCreationRecord& r) { r.description.charSet = 3; });
    const PclReadResult first = print(byteRun(font, "AB", 3));
    EXPECT_TRUE(contains(first, "ESC(19M ESC(s0P ESC(s12.00H ESC(s10.00V ESC(s3T")) << summary(first);
    // The second run must rely on the selection still in force in the printer, so neither the
    // symbol set nor the height is sent again.
    const PclReadResult second = print(byteRun(font, "CD", 3));
    EXPECT_EQ(second.escapes('(', 0, 'M').size(), 0u) << summary(second);
    EXPECT_EQ(second.escapes('(', 's', 'V').size(), 0u);
}

TEST_F(Pcl5eText, ADiskFontGoesByItsNameSentAsItStands) {
    // The percent sign and #1B would mean something in a template. Finding them unchanged in the
    // output shows that the name is not expanded.
    const std::string name = "Gara%mond#1B";
    startTextJob(false, {residentFont("Garamond", name.c_str(), {3}, GDeviceFontDescription::kPrinterDisk)});
    GFont& font = fontDouble("Garamond", 83, [](GFontCreationRecord& r) { r.description.charSet = 3; });
    const PclReadResult read = print(byteRun(font, "A", 3));
    EXPECT_TRUE(contains(read, "ESC(s12.00H ESC(s10.00V")) << summary(read);
    const auto ids = read.escapes('&', 'n', 'W');
    ASSERT_EQ(ids.size(), 3u) << summary(read);
    for (BYTE operation = 0; operation < 3; ++operation) {
        // The count includes one operation byte in front of the name: 12 characters give 13. The
        // operations 0, 1 and 2 follow one another in that order.
        EXPECT_EQ(ids[operation]->number(), static_cast<long>(name.size() + 1));
        EXPECT_EQ(ids[operation]->data, std::string(1, static_cast<char>(operation)) + name);
    }
}

TEST_F(Pcl5eText, ASoftFontIsSelectedByIdOnceUntilItIsDeleted) {
    startTextJob(false, {residentFont("Courier", "#1B(s0p#PITCHh#HEIGHTv3T", {3})});
    GTTFont& font = dejaVu();
    const PclReadResult first = print(run(font, unicode(u"AB"), kUnicodeCodes));
    const long id = firstFontId(first);
    EXPECT_TRUE(contains(first, "ESC(16A ESC(s1P ESC(s10.00V ESC(" + std::to_string(id) + "X")) << summary(first);
    const PclReadResult second = print(run(font, unicode(u"BA"), kUnicodeCodes));
    EXPECT_EQ(second.escapes('(', 0, 'X').size(), 0u) << summary(second);

    // Deleting the font that is currently selected must also clear the writer's note of the
    // selection. Otherwise the next run would count on a font the printer no longer has.
    fWriter->deleteFont(id);
    const PclReadResult deleted = takeRead();
    EXPECT_EQ(summary(deleted), "ESC*c" + std::to_string(id) + "D ESC*c2F");
    const PclReadResult third = print(run(font, unicode(u"A"), kUnicodeCodes));
    EXPECT_EQ(third.escapes('(', 0, 'X').size(), 1u) << summary(third);

    // The symbol set has to be sent here, since the soft font before it replaced the one this
    // printer font needs.
    GFont& courier = fontDouble("Courier", 83, [](GFontCreationRecord& r) { r.description.charSet = 3; });
    const PclReadResult resident = print(byteRun(courier, "A", 3));
    EXPECT_TRUE(contains(resident, "ESC(19M")) << summary(resident);
}

TEST_F(Pcl5eText, SimulatedBoldIsSwitchedOnAndOffOnce) {
    startTextJob(true);
    GTTFont& bold = dejaVu(83, [](GFontCreationRecord& r) { r.rendering.renderedWeight = 700; });
    GTTFont& plain = dejaVu(83, [](GFontCreationRecord& r) { r.description.faceName = "DejaVu Plain"; });
    // The writer remembers the boldness it last set and sends a sequence just on a change: on for
    // the first run, off for the second, nothing for the third.
    EXPECT_EQ(countOf(print(run(bold, unicode(u"A"), kUnicodeCodes)), "ESC(s3B"), 1u);
    EXPECT_EQ(countOf(print(run(plain, unicode(u"A"), kUnicodeCodes)), "ESC(s0B"), 1u);
    EXPECT_EQ(countOf(print(run(plain, unicode(u"B"), kUnicodeCodes)), "ESC(s0B"), 0u);
}

TEST_F(Pcl5eText, TheTextPathFollowsVerticalFonts) {
    startTextJob(true);
    GTTFont& vertical = dejaVu(83, [](GFontCreationRecord& r) { r.description.vertical = 1; });
    GTTFont& horizontal = dejaVu(83, [](GFontCreationRecord& r) { r.description.faceName = "DejaVu Flat"; });
    // The text path is printer state like the boldness, sent on change alone. The flat font must
    // set it back to 0, or its characters would go on running downwards.
    const PclReadResult down = print(run(vertical, unicode(u"A"), kUnicodeCodes));
    EXPECT_EQ(down.escapes('&', 'c', 'T').size(), 1u);
    EXPECT_TRUE(contains(down, "ESC&c-1T")) << summary(down);
    EXPECT_EQ(print(run(vertical, unicode(u"B"), kUnicodeCodes)).escapes('&', 'c', 'T').size(), 0u);
    EXPECT_TRUE(contains(print(run(horizontal, unicode(u"A"), kUnicodeCodes)), "ESC&c0T"));
}

TEST_F(Pcl5eText, ATurnedBaselineSetsTheLabelDirectionAndTurningBackLeavesGl2) {
    startTextJob(true);
    GTTFont& turned = dejaVu(83, [](GFontCreationRecord& r) { r.rendering.baselineAngle = GAngle(90); });
    GTTFont& upright = dejaVu(83, [](GFontCreationRecord& r) { r.description.faceName = "DejaVu Upright"; });
    const PclReadResult first = print(run(turned, unicode(u"A"), kUnicodeCodes));
    // DI takes the run and the rise of the direction scaled by 8192: at 90 degrees the run is 0
    // and the rise 8192. The text itself then goes out as LB labels.
    EXPECT_TRUE(contains(first, "SB0 DI0,8192")) << summary(first);
    EXPECT_TRUE(contains(first, "LB")) << summary(first);
    EXPECT_EQ(print(run(turned, unicode(u"B"), kUnicodeCodes)).instructions("DI").size(), 0u);
    const PclReadResult back = print(run(upright, unicode(u"A"), kUnicodeCodes));
    // DI without numbers restores the default direction before the writer goes back to PCL. The
    // remembered angle must return to 0 with it, or a later turned run could be compared with a
    // stale one.
    EXPECT_TRUE(contains(back, "DI ESC%0A")) << summary(back);
    EXPECT_FLOAT_EQ(fWriter->labelAngle(), 0);
}

// Application data between two runs in one font: the second went without
// its selection and printed in the font the data chose, and data that
// ended in GL/2 left the printer reading the run's characters as GL/2.
// The printer reads the data and the run after it as one stream.
TEST_F(Pcl5eText, AfterApplicationDataTheNextRunSelectsItsFontAgainInPcl) {
    startTextJob(true, {residentFont("Courier", "#1B(s0p#PITCHh#HEIGHTv3T", {3})});
    GFont& courier = fontDouble("Courier", 83, [](GFontCreationRecord& r) { r.description.charSet = 3; });
    GTTFont& bold = dejaVu(83, [](GFontCreationRecord& r) { r.rendering.renderedWeight = 700; });
    GTTFont& vertical = dejaVu(83, [](GFontCreationRecord& r) {
        r.description.vertical = 1;
        r.description.faceName = "DejaVu Down";
    });
    GTTFont& turned = dejaVu(83, [](GFontCreationRecord& r) {
        r.rendering.baselineAngle = GAngle(90);
        r.description.faceName = "DejaVu Turned";
    });
    GTTFont& plain = dejaVu(83, [](GFontCreationRecord& r) { r.description.faceName = "DejaVu Plain"; });
    const auto bytes = [&courier, this](const char* text) { return byteRun(courier, text, 3); };
    const auto codes = [this](GTTFont& font) {
        // The returned function keeps a reference to the font, not a copy, so each call prints
        // with the same font and meets the state left by the call before.
        return [this, &font](const char* text) {
            return run(font, {text, text + std::char_traits<char>::length(text)}, kUnicodeCodes);
        };
    };
    struct Case {
        const char* name;
        std::function<GTextStringGraphic*(const char*)> makeRun;
        std::string selection;  // what the run after the data must send again
    };
    const Case cases[] = {
        {"a printer font", bytes, "ESC(19M ESC(s0P ESC(s12.00H ESC(s10.00V ESC(s3T"},
        {"a soft font", codes(plain), "ESC(16A ESC(s1P ESC(s10.00V"},
        {"a simulated bold", codes(bold), "ESC(s3B"},
        {"a vertical text path", codes(vertical), "ESC&c-1T"},
        {"a turned baseline", codes(turned), "DI0,8192"},
        {"an upright plain font", codes(plain), "ESC&c0T"},
    };
    // The first sample chooses another font and moves the cursor, the second ends inside GL/2 with
    // another pen, and the third leaves a vertical path and bold behind. With six cases this makes
    // 18 combinations.
    const std::string data[] = {"\x1b(s1p24v4148T\x1b*p0Y", "\x1b%1BPD;SP2;", "\x1b&c-1T\x1b(s1S\x1b(s3B"};
    for (const Case& c : cases) {
        for (const std::string& bytesIn : data) {
            SCOPED_TRACE(std::string(c.name) + " after " + summary(readPcl5e(bytesIn)));
            print(c.makeRun("AB"));
            // The stream is read from the middle of a job, so the reader has to know which
            // language it starts in. After a turned run this can be GL/2, and the mode must be
            // asked for before the data is sent.
            const bool before = fWriter->inGl2() != 0;
            auto* raw = new GPassThroughCommand(reinterpret_cast<const BYTE*>(bytesIn.data()),
                                                static_cast<WORD>(bytesIn.size()), GPcl5e::kClassNumber, 0);
            raw->ownData();
            ASSERT_EQ(send(raw), 0);
            EXPECT_EQ(send(c.makeRun("CD")), 0);
            const PclReadResult read = readPcl5e(take(), before);
            ASSERT_TRUE(read.ok) << read.error << " in " << summary(read);
            const std::string all = summary(read);
            // Finds the data first and then the first return to PCL behind it. The selection is
            // searched for from that point on, so a sequence inside the data, such as the third
            // sample's own ESC(s3B, does not count as the writer's.
            const size_t afterData = all.find("ESC%0A", all.find(summary(readPcl5e(bytesIn, before))));
            if (afterData == std::string::npos) {
                ADD_FAILURE() << "the printer is not back in PCL after the data: " << all;
                // The failure is recorded without ending the test, so the other combinations are
                // still tried.
                continue;
            }
            EXPECT_NE(all.find(c.selection, afterData), std::string::npos) << all;
            // As text, or as the labels of a turned run.
            std::string text;
            for (const PclToken& token : read.tokens) {
                if (token.kind == PclToken::Kind::Byte)
                    text += static_cast<char>(token.byte);
                else if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "LB")
                    text += token.parameters;
            }
            EXPECT_NE(text.find('C'), std::string::npos) << "the run's characters: " << all;
        }
    }
}

// ---- treatment ----

TEST_F(Pcl5eText, FontTreatmentAnswersByTechnologyAndPrinterFonts) {
    startTextJob(false, {residentFont("Module", "#1B(s#HEIGHTV", {4}, 5)});
    EXPECT_EQ(fWriter->fontTreatment(dejaVu()), 48u);
    EXPECT_EQ(fWriter->deviceFontLookup(), 1);
    // A matching printer font outweighs the character range: with a last character of 300, Module
    // still answers 72 while Other answers 128. A rendered weight of 700 also brings Other to 128.
    EXPECT_EQ(fWriter->fontTreatment(typedFont("Module", 3)), 72u);
    EXPECT_EQ(fWriter->fontTreatment(typedFont("Other", 2)), 20u);
    EXPECT_EQ(fWriter->fontTreatment(typedFont("Other", 3, 300)), 128u);
    EXPECT_EQ(fWriter->fontTreatment(typedFont("Module", 3, 300)), 72u);
    EXPECT_EQ(fWriter->fontTreatment(typedFont("Other", 3, 255, 700)), 128u);
}

TEST_F(Pcl5eText, FontRecordTreatmentRefusesALighterRecordAndNamesNoFont) {
    startTextJob(false);
    GFontDescriptionRecord record = recordOf("Any", 83).description;
    // Any address that is not null will do, since it is compared but not followed. Starting from
    // it makes visible that the call sets both pointers to null.
    const RWCString* name = reinterpret_cast<const RWCString*>(&record);
    const RWCString* table = name;
    const GDeviceFontDescription* device = nullptr;
    // This is the one call with a weight of 700, and it is refused with 128. The calls below pass
    // 400 and differ in their second argument alone: 0 gives 32, 2 gives 48 and 7 gives 4.
    EXPECT_EQ(fWriter->fontRecordTreatment(record, 1, 0, name, table, 0, 700, device), 128u);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(fWriter->fontRecordTreatment(record, 0, 0, name, table, 0, 400, device), 32u);
    EXPECT_EQ(fWriter->fontRecordTreatment(record, 2, 0, name, table, 0, 400, device), 48u);
    EXPECT_EQ(fWriter->fontRecordTreatment(record, 7, 0, name, table, 0, 400, device), 4u);
}

// ---- bookkeeping ----

TEST(Pcl5eCharCodeAllocator, AssignsCodesFromItsBaseOnFirstUse) {
    GPcl5eCharCodeAllocator twoByte;
    // A plain code such as 65 keeps its value. Higher ones get the next free code in order of
    // first use, so 300 becomes 32768 and 1000 becomes 32769. Asking for 300 again gives the same
    // answer and uses up nothing.
    EXPECT_EQ(twoByte.mapCode(65), 65);
    EXPECT_EQ(twoByte.mapCode(300), 32768);
    EXPECT_EQ(twoByte.mapCode(1000), 32769);
    EXPECT_EQ(twoByte.mapCode(300), 32768);
    GPcl5eCharCodeAllocator pages;
    pages.setKind(0);
    // Kind 0 counts from 256 instead of 32768 but follows the same rule.
    EXPECT_EQ(pages.base(), 256);
    EXPECT_EQ(pages.mapCode(65), 65);
    EXPECT_EQ(pages.mapCode(300), 256);
    EXPECT_EQ(pages.mapCode(1000), 257);
}

TEST(Pcl5eCharCodeAllocator, ASpentSequenceAnswersZeroAndKeepsEveryCodeItGave) {
    GPcl5eCharCodeAllocator allocator;
    // Codes 128 to 32895 take the whole sequence, the last one receiving 32768 + 32767 = 65535.
    // One more would need 65536, which does not fit a WORD, so new codes answer 0 while those
    // already assigned keep theirs.
    for (DWORD code = 128; code < 128 + 32768; ++code)
        ASSERT_EQ(allocator.mapCode(static_cast<WORD>(code)), 32768 + (code - 128)) << code;
    EXPECT_EQ(allocator.mapCode(40000), 0);
    EXPECT_EQ(allocator.mapCode(40001), 0);
    EXPECT_EQ(allocator.mapCode(128), 32768);
    EXPECT_EQ(allocator.mapCode(32895), 65535);
}

TEST(Pcl5eFontIds, IdsStayWithinPclsRangeAndWrapToTheFirst) {
    LONG previous = GPcl5eDownloadedFont::nextFontId();
    // The range 1001 to 32767 holds 31,767 ids, so 40,000 draws pass the wrap at least once,
    // wherever the sequence stood when the test began.
    for (int i = 0; i < 40000; ++i) {
        const LONG id = GPcl5eDownloadedFont::nextFontId();
        ASSERT_GE(id, 1001);
        ASSERT_LE(id, 32767);
        ASSERT_TRUE(id == previous + 1 || (previous == 32767 && id == 1001)) << previous << " " << id;
        previous = id;
    }
}

TEST_F(Pcl5eText, ASecondRunSendsOnlyTheNewCharacters) {
    startTextJob(true);
    GTTFont& font = dejaVu();
    const PclReadResult first = print(run(font, unicode(u"AB"), kUnicodeCodes));
    EXPECT_EQ(first.escapes(')', 's', 'W').size(), 1u);
    // B is already in the printer and C is new, so a single character goes out and no new font
    // header. C keeps its own code because it lies below the allocator's sequence.
    const PclReadResult second = print(run(font, unicode(u"BCB"), kUnicodeCodes));
    EXPECT_EQ(second.escapes(')', 's', 'W').size(), 0u);
    const auto characters = second.escapes('*', 'c', 'E');
    ASSERT_EQ(characters.size(), 1u) << summary(second);
    EXPECT_EQ(characters[0]->number(), 'C');
}

TEST_F(Pcl5eText, AJobEndDeletesEachFontAndGivesTheBudgetBack) {
    startTextJob(true);
    GTTFont& sans = dejaVu();
    GTTFont& other = dejaVu(83, [](GFontCreationRecord&) {}, 1);
    const long first = firstFontId(print(run(sans, unicode(u"A"), kUnicodeCodes)));
    const long second = firstFontId(print(run(other, unicode(u"A"), kUnicodeCodes)));
    EXPECT_GT(fWriter->budget().used(), 0u);
    ASSERT_EQ(send(new GDocumentEnd(0)), 0);
    const PclReadResult end = takeRead();
    const PclSoftFonts fonts = readSoftFonts(end);
    // Both fonts are deleted in the order they were downloaded, and their memory is credited back
    // in full, so the next job starts with the whole budget.
    EXPECT_EQ(fonts.deleted, (std::vector<long>{first, second})) << summary(end);
    EXPECT_EQ(fWriter->budget().used(), 0u);

    auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, nullptr, 0);
    start->setOutputChannel(&fChannel);
    ASSERT_EQ(send(start), 0);
    ASSERT_EQ(startPage(), 0);
    take();
    // The font object is the same, but the printer lost its copy with the job, so the header has
    // to go out again. Ids run on across jobs, which is why the new one differs from the first.
    const PclReadResult again = print(run(sans, unicode(u"A"), kUnicodeCodes));
    EXPECT_EQ(again.escapes(')', 's', 'W').size(), 1u);
    EXPECT_NE(firstFontId(again), first);
}

TEST_F(Pcl5eText, TheOlderFontIsEvictedFirst) {
    startTextJob(true, {}, 120000);  // room for the first two fonts only
    GTTFont& a = dejaVu(83, [](GFontCreationRecord&) {}, 0);
    GTTFont& b = dejaVu(83, [](GFontCreationRecord&) {}, 1);
    GTTFont& c = dejaVu(83, [](GFontCreationRecord&) {}, 2);
    const long idA = firstFontId(print(run(a, unicode(u"A"), kUnicodeCodes)));
    const long idB = firstFontId(print(run(b, unicode(u"A"), kUnicodeCodes)));
    // Without this run, a would be the font used longest ago. Using it again moves b into that
    // place, so the third font has to push out b even though it was downloaded later.
    print(run(a, unicode(u"B"), kUnicodeCodes));  // a is now the more recent
    const PclSoftFonts fonts = readSoftFonts(print(run(c, unicode(u"A"), kUnicodeCodes)));
    ASSERT_FALSE(fonts.deleted.empty());
    EXPECT_EQ(fonts.deleted.front(), idB);
    EXPECT_NE(fonts.deleted.front(), idA);
}

TEST_F(Pcl5eText, APrinterFontChargesItsPagesOfCharacters) {
    startTextJob(false, {residentFont("Courier", "#1B(s#HEIGHTV", {3}), residentFont("Gothic", "#1B(s#HEIGHTV", {3})});
    const auto residentDouble = [&](const char* face, WORD first, WORD last) -> GFont& {
        return fontDouble(face, 83, [&](GFontCreationRecord& r) {
            r.description.charSet = 3;
            r.description.firstChar = first;
            r.description.lastChar = last;
            r.rendering.kindFlags = GFontRenderingRecord::kResidentStandsIn;
        });
    };
    print(byteRun(residentDouble("Courier", 32, 255), "A", 3));
    // A printer font is charged as well, although nothing is downloaded for it. Its cost grows
    // with its character range: 2048 for 32 to 255 and 10240 for 0 to 1999. The charges add up to
    // 12288, so the first font stays on the books.
    EXPECT_EQ(fWriter->budget().used(), 2048u);
    print(byteRun(residentDouble("Gothic", 0, 1999), "A", 3));
    EXPECT_EQ(fWriter->budget().used(), 2048u + 10240u);
}

TEST_F(Pcl5eText, CharactersTheAllocatorHasNoCodeForAreSkipped) {
    startTextJob(true);
    GTTFont& font = dejaVu();
    // Sends 32 runs of 1024 new codes each, which is exactly the 32768 codes the allocator can
    // give out. They are sent without being read, and the bytes are thrown away afterwards.
    for (DWORD first = 128; first < 128 + 32768; first += 1024) {
        std::vector<WORD> codes;
        for (DWORD code = first; code < first + 1024; ++code)
            codes.push_back(static_cast<WORD>(code));
        send(run(font, codes, kUnicodeCodes, {600, 600}, 0));
    }
    take();
    // Both outer codes lie above 32895, so they are new and get no code. A needs none from the
    // sequence, and it must still print between two characters that are skipped.
    const PclReadResult read = print(run(font, {0xC000, 'A', 0xC001}, kUnicodeCodes));
    size_t printed = 0;
    for (const PclToken& token : read.tokens)
        printed += token.kind == PclToken::Kind::Byte ? 1 : 0;
    EXPECT_EQ(printed, 1u) << read.summary();
    EXPECT_EQ(read.escapes('*', 'c', 'E').size(), 1u);  // only A's character
}
