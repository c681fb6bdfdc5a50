// PCL XL text: which font a run takes, what selects it, the Text operator,
// and the writer's answers on how to treat a font.

#include "pclxl/lynxel_char_code_allocator.h"
#include "tests/pclxl/lynxel_text_fixture.h"
#include "tests/pclxl/xl_protocol.h"

#include <cmath>

namespace {

// The pointer leads into `op`, so the operator list must outlive it. An absent id gives null,
// which a test can assert on before it reads the value; of two attributes with the same id the
// first is taken.
const XLAttr* attrOf(const XLOp& op, uint8_t id) {
    for (const XLAttr& attr : op.attributes) {
        if (attr.id == id)
            return &attr;
    }
    return nullptr;
}

}  // namespace

// ---- selection ----

TEST_F(LynxelTextTest, ASecondRunInTheSameFontSendsNoSetFontUntilTheFontIsRemoved) {
    // The text state remembers the font selected last, so the second run goes out without SetFont.
    // Removal puts that state back to "No Font", and the third run has to send the header again as
    // well as SetFont, because the download itself is gone and not just its selection.
    startTextJob();
    GTTFont& font = dejaVu();
    EXPECT_EQ(countOf(print(run(font, unicode(u"AB"), kUnicodeCodes)), xlop::kSetFont), 1u);
    const std::vector<XLOp> second = print(run(font, unicode(u"AB"), kUnicodeCodes, {600, 800}));
    EXPECT_EQ(countOf(second, xlop::kSetFont), 0u);
    EXPECT_EQ(countOf(second, xlop::kText), 1u);
    // Releasing the download writes RemoveFont by itself, with no run needed to bring it out.
    // print() has already taken the bytes of both runs, so what is read next belongs to the
    // release alone.
    font.downloadedFont()->release();
    const std::vector<XLOp> removed = takeRead().ops;
    ASSERT_EQ(countOf(removed, xlop::kRemoveFont), 1u);
    EXPECT_EQ(attrText(removed[0], xlattr::kFontName), "0TTDejaVu Sans");
    EXPECT_EQ(fWriter->textState().fontName, "No Font");
    const std::vector<XLOp> third = print(run(font, unicode(u"AB"), kUnicodeCodes));
    EXPECT_EQ(countOf(third, xlop::kBeginFontHeader), 1u);
    EXPECT_EQ(countOf(third, xlop::kSetFont), 1u);
    // Reads the job again from its first byte, where the checks above each saw one piece of it.
    // The same name is defined, removed and defined a second time, and the font table must hold
    // through all of that.
    fontTable();
}

TEST(LynxelText, SelectionSendsTheCharacterAttributesInOrderAndOnlyWhenTheyChange) {
    struct Case {
        const char* name;
        WORD renderedWeight;
        LONG renderedItalic;
        LONG vertical;
        float angle;
        std::vector<uint8_t> selection;  // the operators after NewPath up to SetCursor
        float bold;
        float shear;
    };
    // Shear, scale and angle travel as a group: the italic row changes the shear and the rotated
    // row the angle, yet both expect all three operators, so the rotated row gets an explicit
    // shear of 0. Bold goes before the group, the writing mode after it, and SetFont closes the
    // selection.
    const Case cases[] = {
        {"plain", 400, 0, 0, 0, {xlop::kSetFont}, 0, 0},
        {"bold", 700, 0, 0, 0, {xlop::kSetCharBoldValue, xlop::kSetFont}, 0.015f, 0},
        {"italic", 400, 1, 0, 0,
         {xlop::kSetCharShear, xlop::kSetCharScale, xlop::kSetCharAngle, xlop::kSetFont}, 0, 0.31623f},
        {"rotated", 400, 0, 0, 90,
         {xlop::kSetCharShear, xlop::kSetCharScale, xlop::kSetCharAngle, xlop::kSetFont}, 0, 0},
        {"vertical bold italic", 700, 1, 1, 0,
         {xlop::kSetCharBoldValue, xlop::kSetCharShear, xlop::kSetCharScale, xlop::kSetCharAngle,
          xlop::kSetCharAttributes, xlop::kSetFont},
         0.015f, 0.31623f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh writer, since an attribute is sent only when it differs from the
        // state before. On a shared one the last case would follow others that had already changed
        // the same attributes, and its list would depend on the order of the table.
        LynxelTextRig rig;
        rig.startTextJob({xlResidentFont("Face", "Face", {4})});
        // The double has the face of the printer font, and recordOf() gives it character set 4,
        // which that font offers. The run therefore selects the printer font, and no download
        // operators mix with the selection that is compared below.
        GFont& font = rig.fontDouble("Face", 83, 1, [&](GFontCreationRecord& r) {
            r.rendering.renderedWeight = c.renderedWeight;
            r.rendering.renderedItalic = c.renderedItalic;
            r.description.vertical = c.vertical;
            r.rendering.baselineAngle = GAngle(c.angle);
        });
        const std::vector<XLOp> ops = rig.print(rig.byteRun(font, "ab", 4));
        std::vector<uint8_t> codes = codesOf(ops);
        // Three is the least a run writes, with NewPath, SetCursor and Text. The assertion also
        // keeps front(), back() and begin() + 1 off an empty list.
        ASSERT_GE(codes.size(), 3u);
        ASSERT_EQ(codes.front(), xlop::kNewPath);
        const auto cursor = std::find(codes.begin(), codes.end(), xlop::kSetCursor);
        // Takes what lies between NewPath and SetCursor. Were SetCursor missing, find() would
        // answer end(), Text would fall into the range and the comparison would fail.
        EXPECT_EQ(std::vector<uint8_t>(codes.begin() + 1, cursor), c.selection);
        EXPECT_EQ(codes.back(), xlop::kText);
        // Which of these operators are present was settled by the comparison above, so an absent
        // one is passed over here and only the values of those sent are checked.
        if (const XLOp* bold = firstOf(ops, xlop::kSetCharBoldValue)) {
            EXPECT_FLOAT_EQ(static_cast<float>(attrValue(*bold, xlattr::kCharBoldValue)), c.bold);
        }
        if (const XLOp* shear = firstOf(ops, xlop::kSetCharShear)) {
            EXPECT_FLOAT_EQ(static_cast<float>(attrValue(*shear, xlattr::kCharShear)), c.shear);
        }
        if (const XLOp* mode = firstOf(ops, xlop::kSetCharAttributes)) {
            EXPECT_EQ(attrValue(*mode, xlattr::kWritingMode), 1);
        }
        const XLOp* setFont = firstOf(ops, xlop::kSetFont);
        ASSERT_NE(setFont, nullptr);
        EXPECT_EQ(attrText(*setFont, xlattr::kFontName), "Face");
        EXPECT_EQ(attrValue(*setFont, xlattr::kSymbolSet), 0x275);
        // The same run again selects nothing.
        const std::vector<uint8_t> again = codesOf(rig.print(rig.byteRun(font, "ab", 4)));
        EXPECT_EQ(again, (std::vector<uint8_t>{xlop::kNewPath, xlop::kSetCursor, xlop::kText}));
    }
}

TEST_F(LynxelTextTest, ASizeOfZeroIsSentAsTheSmallestSize) {
    startTextJob({xlResidentFont("Face", "Face", {4})});
    GFont& font = fontDouble("Face", 0, 1, [](GFontCreationRecord&) {});
    // Goes through send() and take() instead of print() because the raw bytes are wanted: they pin
    // down the exact number written, which a comparison of rounded values could not.
    EXPECT_EQ(send(byteRun(font, "a", 4)), 0);
    const std::string bytes = hexOf(take());
    EXPECT_NE(bytes.find("C5 BD 37 86 35 F8 A6"), std::string::npos) << bytes;
}

// letterPage() sets up the origin pair {100, 120}. With edge to edge on, the x of 500 is sent as
// 600, moved by that 100, while y is expected to be 700 in both rounds.
TEST(LynxelText, EdgeToEdgeTextMovesByThePrintableOrigin) {
    for (bool edge : {false, true}) {
        SCOPED_TRACE(edge);
        LynxelTextRig rig;
        rig.startTextJob({xlResidentFont("Face", "Face", {4})}, 0, edge);
        GFont& font = rig.fontDouble("Face", 83, 1, [](GFontCreationRecord&) {});
        const std::vector<XLOp> ops = rig.print(rig.byteRun(font, "a", 4, {500, 700}));
        const XLOp* cursor = firstOf(ops, xlop::kSetCursor);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(attrOf(*cursor, xlattr::kPoint)->value.elements, (std::vector<double>{edge ? 600.0 : 500.0, 700}));
    }
}

TEST(LynxelText, CodesAndSpacingGoInTheNarrowestArrays) {
    struct Case {
        const char* name;
        bool wide;
        SHORT step;
        uint8_t textTag;
        uint8_t spacingTag;
    };
    // Text and spacing choose their element types separately. Spacing goes by value: 40 fits an
    // unsigned byte, 300 is over 255 and needs 16 bits. Text goes by the kind of run: 0x41 would
    // fit a byte, but in the 16-bit run it is still sent as a word.
    const Case cases[] = {
        {"bytes, small steps", false, 40, xltype::kUByteArray, xltype::kUByteArray},
        {"bytes, large steps", false, 300, xltype::kUByteArray, xltype::kSInt16Array},
        {"words, small steps", true, 40, xltype::kUInt16Array, xltype::kUByteArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LynxelTextRig rig;
        rig.startTextJob({xlResidentFont("Face", "Face", {4, 16})});
        GFont& font = rig.fontDouble("Face", 83, 1, [](GFontCreationRecord&) {});
        // The two kinds of run state their spacing differently: run() gives absolute positions,
        // 600, 640 and 680 for a step of 40, while byteRun() gives the advances themselves. The
        // first spacing sent has to equal the step either way.
        const std::vector<XLOp> ops =
            rig.print(c.wide ? rig.run(font, {0x41, 0x42, 0x43}, kUnicodeCodes, {600, 600}, c.step)
                         : rig.byteRun(font, "ABC", 4, {600, 600}, c.step));
        const XLOp* text = firstOf(ops, xlop::kText);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(attrOf(*text, xlattr::kTextData)->value.tag, c.textTag);
        EXPECT_EQ(attrOf(*text, xlattr::kTextData)->value.elements, (std::vector<double>{0x41, 0x42, 0x43}));
        ASSERT_NE(attrOf(*text, xlattr::kXSpacingData), nullptr);
        EXPECT_EQ(attrOf(*text, xlattr::kXSpacingData)->value.tag, c.spacingTag);
        EXPECT_EQ(attrOf(*text, xlattr::kXSpacingData)->value.elements.front(), c.step);
    }
}

// A glyph index has meaning only within the one font file it was taken from, so a printer font of
// the same name cannot stand in. The printer font here matches by face and character set, and the
// run must still download its own font and select it by the download's name.
TEST_F(LynxelTextTest, GlyphIndexTextNeverTakesAPrinterFont) {
    startTextJob({xlResidentFont("DejaVu Sans", "DejaVu Sans", {4, 1, 2})});
    GTTFont& font = dejaVu();
    const std::vector<XLOp> ops = print(run(font, {36, 37}, kGlyphIndexCodes));
    ASSERT_EQ(countOf(ops, xlop::kBeginFontHeader), 1u);
    EXPECT_EQ(attrText(*firstOf(ops, xlop::kSetFont), xlattr::kFontName), "0TTDejaVu Sans");
    fontTable();
}

// ---- code allocation ----

TEST(LynxelCharCodeAllocator, HandsOutCodesFrom256AroundThePassedRange) {
    GLynxelCharCodeAllocator allocator;
    // Characters below 0x100, in 0x2000-0x20FF and from 0xFF00 keep their own value. Others are
    // numbered from 256 in the order they first appear, and a character seen before gets the same
    // code again.
    EXPECT_EQ(allocator.mapCode(0x41), 0x41);
    EXPECT_EQ(allocator.mapCode(0x2010), 0x2010);
    EXPECT_EQ(allocator.mapCode(0xFF65), 0xFF65);
    EXPECT_EQ(allocator.mapCode(0x3042), 256);
    EXPECT_EQ(allocator.mapCode(0x3043), 257);
    EXPECT_EQ(allocator.mapCode(0x3042), 256);
    WORD last = 257;
    // Uses up the codes 258 to 0x1FFF, which takes the 7934 characters 0x4000 to 0x5EFD. That
    // stops short of 0x9000, so the next check asks for a character that has no code yet.
    for (WORD code = 0x4000; last != 0x1FFF; ++code)
        last = allocator.mapCode(code);
    // The code after 0x1FFF is 0x2100, because 0x2000-0x20FF belong to characters that pass
    // through; handing one out would make two characters share it.
    EXPECT_EQ(allocator.mapCode(0x9000), 0x2100);
    // A reset forgets the assignments as well as the position: 0x9000 had 0x2100 and now starts
    // the numbering again at 256.
    allocator.reset();
    EXPECT_EQ(allocator.mapCode(0x9000), 256);
}

TEST(LynxelCharCodeAllocator, NeverHandsOutTheCodesFrom0xFF00) {
    GLynxelCharCodeAllocator allocator;
    std::vector<WORD> given;
    for (DWORD code = 0x100; code < 0xFF00; ++code) {
        // These would come back as themselves and not as codes handed out, which would spoil the
        // count below.
        if (code >= 0x2000 && code <= 0x20FF)
            continue;
        given.push_back(allocator.mapCode(static_cast<WORD>(code)));
    }
    // 0xFE00 codes from 0x100 less the 256 passed through; 0xFD00 codes are
    // free to hand out (256-0xFEFF without 0x2000-0x20FF): the rest get 0.
    EXPECT_EQ(*std::max_element(given.begin(), given.end()), 0xFEFF);
    // With the 256 passed codes skipped, given.size() is 0xFE00 - 0x100 = 0xFD00, the same as the
    // number of free codes. The expected count of zeros is therefore 0: the characters use up the
    // supply exactly.
    EXPECT_EQ(std::count(given.begin(), given.end(), 0), static_cast<std::ptrdiff_t>(given.size()) - 0xFD00);
    EXPECT_EQ(allocator.mapCode(0x100), 256);  // an assigned character keeps its code
}

TEST_F(LynxelTextTest, FontTreatmentAnswersByTechnologyAndPrinterFont) {
    // The two printer fonts differ in location, 5 against the default 0, and the answers differ
    // with it: 72 against 8. Technology 2 answers 20 whether or not a printer font has the face,
    // whereas technology 3 goes from 48 to 8 when one does.
    startTextJob({xlResidentFont("Module Face", "Module Face", {4}, 5), xlResidentFont("Rom Face", "Rom Face", {4})});
    const struct {
        const char* face;
        LONG technology;
        DWORD answer;
    } cases[] = {
        {"None", 0, 4}, {"None", 2, 20}, {"None", 1, 32}, {"None", 3, 48},
        {"Module Face", 1, 72}, {"Rom Face", 3, 8}, {"Rom Face", 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.technology));
        EXPECT_EQ(fWriter->fontTreatment(fontDouble(c.face, 83, c.technology, [](GFontCreationRecord&) {})),
                  c.answer);
    }
}

TEST_F(LynxelTextTest, FontRecordTreatmentAnswersByModeAndPrinterFont) {
    startTextJob({xlResidentFont("Module Face", "Module Face", {4}, 5)});
    const struct {
        const char* face;
        int mode;
        DWORD answer;
        bool found;
    } cases[] = {
        {"None", 0, 32, false}, {"None", 1, 48, false}, {"None", 2, 48, false}, {"None", 3, 4, false},
        {"Module Face", 0, 72, true}, {"Module Face", 3, 4, false},
    };
    // Mode 3 answers 4 and reports no device font even for a face the printer has; in mode 0 the
    // same face answers 72 and fills in `device`. The pointers start as null in each round, so a
    // non-null `device` must come from this call.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.mode));
        const GFontCreationRecord r = recordOf(c.face, 83);
        const RWCString* name = nullptr;
        const RWCString* codeTable = nullptr;
        const GDeviceFontDescription* device = nullptr;
        EXPECT_EQ(fWriter->fontRecordTreatment(r.description, c.mode, 0, name, codeTable, 0, 400, device), c.answer);
        EXPECT_EQ(device != nullptr, c.found);
    }
}

TEST(LynxelText, APrinterFontIsChargedByItsGlyphBlocksAndNeverEvicted) {
    const struct {
        WORD first, last;
        DWORD blocksAndFlag;
    } cases[] = {{32, 255, 1}, {0, 255, 2}, {0, 299, 3}, {0, 1023, 5}};
    // The expected figure counts the blocks of 256 codes up to the last character, plus one in the
    // rows that start at 0. So 32-255 gives 1, 0-255 gives 1 + 1, 0-299 gives 2 + 1 and 0-1023
    // gives 4 + 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        LynxelTextRig rig;
        rig.startTextJob({xlResidentFont("Face", "Face", {4})});
        GFont& font = rig.fontDouble("Face", 83, 1, [&](GFontCreationRecord& r) {
            r.description.firstChar = c.first;
            r.description.lastChar = c.last;
        });
        // Starting the job may already have used part of the budget, so only the growth caused by
        // the run is compared.
        const DWORD before = rig.fWriter->budget().used();
        rig.print(rig.byteRun(font, "a", 4));
        EXPECT_EQ(rig.fWriter->budget().used() - before, (rig.fWriter->budget().mode() + c.blocksAndFlag) * 1024);
        EXPECT_EQ(rig.fWriter->downloadedFontList()->evictLeastRecentlyUsed(), 0u);
    }
}

// A listed download serves another font of the same face, weight, italic
// and character set: a TrueType download at any size, a bitmap download or
// a printer font of one height only at the same look, a scalable printer
// font at any size.
TEST_F(LynxelTextTest, TheFontListMatchesEachKindByWhatItsDownloadDependsOn) {
    startTextJob({xlResidentFont("Scalable", "Scalable", {4}), xlResidentFont("Fixed", "Fixed", {4}, 0, 83)});
    GTTFont& trueType = dejaVu();
    GBitmapFont& bitmap = dejaVuBitmap(83);
    GFont& scalable = fontDouble("Scalable", 83, 1, [](GFontCreationRecord&) {});
    GFont& fixed = fontDouble("Fixed", 83, 1, [](GFontCreationRecord&) {});
    // A font enters the list when a run uses it, so one of each kind is printed before any lookup.
    // The fonts in the table below are only built, never printed, and so cannot match themselves.
    // Their addresses hold while fKeepers grows, because it stores pointers to them.
    print(run(trueType, unicode(u"A"), kUnicodeCodes));
    print(run(bitmap, {36}, kGlyphIndexCodes));
    print(byteRun(scalable, "a", 4));
    print(byteRun(fixed, "a", 4));
    const struct {
        const char* name;
        GFont* font;
        bool matches;
    } cases[] = {
        {"TrueType, larger", &dejaVu(120), true},
        {"TrueType, bold", &dejaVu(83, [](GFontCreationRecord& r) { r.description.weight = 700; }), false},
        {"TrueType, vertical", &dejaVu(83, [](GFontCreationRecord& r) { r.description.vertical = 1; }), false},
        {"TrueType, Greek set", &dejaVu(83, [](GFontCreationRecord& r) { r.description.charSet = 7; }), false},
        {"bitmap, same", &dejaVuBitmap(83), true},
        {"bitmap, larger", &dejaVuBitmap(120), false},
        {"scalable printer font, larger",
         &fontDouble("Scalable", 120, 1,
                     [](GFontCreationRecord& r) { r.rendering.kindFlags = GFontRenderingRecord::kResidentStandsIn; }),
         true},
        {"printer font of one height, larger",
         &fontDouble("Fixed", 120, 1,
                     [](GFontCreationRecord& r) { r.rendering.kindFlags = GFontRenderingRecord::kResidentStandsIn; }),
         false},
        {"printer font of one height, same",
         &fontDouble("Fixed", 83, 1,
                     [](GFontCreationRecord& r) { r.rendering.kindFlags = GFontRenderingRecord::kResidentStandsIn; }),
         true},
        {"a printer font's face without the flag", &fontDouble("Scalable", 83, 1, [](GFontCreationRecord&) {}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the reference that findMatching() answers, so it is held here and
        // deleted at the end of each round.
        std::unique_ptr<GDownloadedFontRef> found(fWriter->downloadedFontList()->findMatching(*c.font));
        EXPECT_EQ(found != nullptr, c.matches);
    }
}

TEST_F(LynxelTextTest, DownloadNamesCarryTheFamilyNameInUtf8) {
    startTextJob();
    // The byte E9 must come out as the two bytes C3 A9, its UTF-8 form. No printer font has this
    // face, so the run makes a download whose name can be read from the font header.
    GFont& font = fontDouble("Caf\xE9 Sans", 83, 1, [](GFontCreationRecord&) {});
    const std::vector<XLOp> ops = print(byteRun(font, "a", 4));
    ASSERT_NE(firstOf(ops, xlop::kBeginFontHeader), nullptr);
    EXPECT_EQ(attrText(*firstOf(ops, xlop::kBeginFontHeader), xlattr::kFontName), "0BMCaf\xC3\xA9 Sans");
}
