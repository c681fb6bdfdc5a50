// The public fields against the settings, both ways, field by field.
#include "winnt/devmode/dev_mode_nt.h"

#include "framework/core/persistent.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/spooler/forms.h"
#include "tests/support/model_printer_nt.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_record.h"
#include "winnt/services/setting_values.h"

#include <cstring>

namespace {

using namespace devmode;

// Three sets of values are in play: fTree, a private copy of the settings; the public fields in
// the buffer of fDevmode; and the printer's own configuration. toSettings() goes from a record to
// fTree, settingsToPublic() from fTree to the buffer, and setPrinterSetting() changes what the
// printer offers, on which some conversions depend.
class DevModeMapping : public ModelPrinterTest {
protected:
    void SetUp() override {
        ModelPrinterTest::SetUp();
        fPrinter = makePrinter();
        ASSERT_NE(fPrinter, nullptr);
        fDevmode = std::make_unique<GDevModeNT>(fPrinter.get(), nullptr);
        ASSERT_NE(fDevmode->configuration(), nullptr);
        // A deep copy, so tests can change fTree without touching the configuration inside
        // fDevmode.
        fTree.reset(fDevmode->configuration()->deepCopy());
    }
    // fDevmode was built on a plain pointer to the printer, so it goes before fPrinter.
    void TearDown() override {
        fTree.reset();
        fDevmode.reset();
        fPrinter.reset();
        ModelPrinterTest::TearDown();
    }

    /// The object's DEVMODE with the fields given set and their bits on.
    std::vector<BYTE> record(std::initializer_list<std::pair<size_t, WORD>> fields, DWORD bits) const {
        // Starts from the buffer as it is now, so fields not named keep what an earlier
        // settingsToPublic() wrote.
        std::vector<BYTE> bytes(fDevmode->buffer(), fDevmode->buffer() + kTotalSize);
        for (const auto& [offset, value] : fields)
            putWord(bytes.data(), offset, value);
        // Replaces the whole of dmFields: a field whose bit is not passed counts as not given,
        // even if its value is in the record.
        putDword(bytes.data(), kFields, bits);
        return bytes;
    }

    void toSettings(const std::vector<BYTE>& bytes) {
        const auto read = GDevModeRecord::read(reinterpret_cast<const DEVMODEW*>(bytes.data()));
        ASSERT_TRUE(read.has_value());
        // Writes into fTree only; the buffer does not change until a test calls
        // settingsToPublic().
        fDevmode->publicToSettings(*read, *fTree);
    }

    SHORT field(size_t offset) const { return getShort(fDevmode->buffer(), offset); }
    DWORD fields() const { return getDword(fDevmode->buffer(), kFields); }
    // -999 stands for a setting the tree lacks, so it cannot pass for a real value in these tests.
    SHORT setting(DWORD id) const { return settings::valueOr(fTree.get(), id, -999); }
    void setPrinterSetting(DWORD id, SHORT value) {
        // Goes to the printer's configuration, not to fTree, and is followed by invalidate() so
        // that the printer instance does not go on with the old state.
        ASSERT_TRUE(settings::setValue(fPrinter->configuration(), id, value)) << id;
        fPrinter->invalidate(nullptr);
    }

    std::unique_ptr<ModelPrinterNT> fPrinter;
    std::unique_ptr<GDevModeNT> fDevmode;
    std::unique_ptr<MPersistent> fTree;
};

// The public field names the edge relative to the page as read, the setting relative to the sheet,
// so a quarter turn swaps the two. dmDuplex 2 gives setting 2 at 0 and 180 degrees but 1 at 90 and
// 270; dmDuplex 3 does the opposite. 1 and the unknown 7 both give 0, one-sided.
TEST_F(DevModeMapping, DuplexFollowsTheOrientationBothWays) {
    const struct {
        SHORT dmDuplex;
        SHORT angle;
        SHORT setting;
    } cases[] = {{2, 0, 2}, {2, 90, 1}, {2, 180, 2}, {2, 270, 1}, {3, 0, 1}, {3, 90, 2}, {1, 0, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dmDuplex << " at " << c.angle);
        // The angle is put into the tree by hand, because the record turns on DM_DUPLEX alone and
        // its orientation is therefore not read.
        settings::setValue(fTree.get(), 265, c.angle);
        toSettings(record({{kDuplex, static_cast<WORD>(c.dmDuplex)}}, DM_DUPLEX));
        EXPECT_EQ(setting(setting::duplex), c.setting);
    }
    // Back: 253 with the orientation written.
    const struct {
        SHORT setting;
        SHORT angle;
        SHORT dmDuplex;
    } back[] = {{1, 0, 3}, {1, 90, 2}, {2, 0, 2}, {2, 90, 3}, {0, 0, 1}};
    // The inverse of the table above: setting 1 goes out as 3 at 0 degrees and as 2 at 90.
    for (const auto& c : back) {
        SCOPED_TRACE(testing::Message() << c.setting << " at " << c.angle);
        settings::setValue(fTree.get(), 253, c.setting);
        settings::setValue(fTree.get(), 265, c.angle);
        fDevmode->settingsToPublic(*fTree);
        EXPECT_EQ(field(kDuplex), c.dmDuplex);
        EXPECT_TRUE(fields() & DM_DUPLEX);
    }
}

// Orientation has to be taken over before duplex. Vertical duplex read at the new 90 degrees gives
// setting 1, which goes back out as vertical; read at the old 0 degrees it would give 2, and at 90
// that goes out as 3, horizontal.
TEST_F(DevModeMapping, LandscapeVerticalDuplexComesBackAsItWent) {
    toSettings(record({{kOrientation, DMORIENT_LANDSCAPE}, {kDuplex, DMDUP_VERTICAL}}, DM_ORIENTATION | DM_DUPLEX));
    EXPECT_EQ(setting(setting::orientation), 90);
    EXPECT_EQ(setting(setting::duplex), 1);
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kOrientation), DMORIENT_LANDSCAPE);
    EXPECT_EQ(field(kDuplex), DMDUP_VERTICAL);
}

TEST_F(DevModeMapping, ColourMatchingIntentAndMethod) {
    settings::setValue(fTree.get(), 298, 1);
    // The numbering differs on the two sides: intents 0, 1, 2 and 3 go out as 2, 1, 3 and 4.
    // Intent 7 has no public value, so its bit must be off, and the field itself is then not
    // checked.
    const struct {
        SHORT intent;
        bool bit;
        DWORD dmIntent;
    } cases[] = {{0, true, 2}, {1, true, 1}, {2, true, 3}, {3, true, 4}, {7, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intent);
        settings::setValue(fTree.get(), 351, c.intent);
        fDevmode->settingsToPublic(*fTree);
        EXPECT_EQ((fields() & DM_ICMINTENT) != 0, c.bit);
        if (c.bit) {
            EXPECT_EQ(getDword(fDevmode->buffer(), kICMIntent), c.dmIntent);
        }
        // The method is reported even when the intent is not, so the two bits are independent.
        EXPECT_TRUE(fields() & DM_ICMMETHOD);
    }
    std::vector<BYTE> bytes = record({}, DM_ICMINTENT | DM_ICMMETHOD);
    // record() sets only words, so these two double words are put in afterwards.
    putDword(bytes.data(), kICMIntent, 4);
    putDword(bytes.data(), kICMMethod, 3);
    toSettings(bytes);
    // Public intent 4 comes back as 3, the inverse of the last known pair above.
    EXPECT_EQ(setting(setting::colorMatchingIntent), 3);
    EXPECT_EQ(setting(setting::colorMatchingMethod), 1);
}

TEST_F(DevModeMapping, ColourFollowsTheOfferAndTheCachedValue) {
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kColor), 2);
    EXPECT_TRUE(fields() & DM_COLOR);
    // From here on colour depends on the printer's settings as well as on the tree, where 296 is
    // now 1.
    setPrinterSetting(setting::colorOffered, 1);
    settings::setValue(fTree.get(), 296, 1);
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kColor), 1);
    EXPECT_FALSE(fields() & DM_COLOR) << "the model printer's cached value 2 leaves the colour field unset";
    // Only the cached value changes, from 2 to 0. The field stays 1, but now its bit is on.
    setPrinterSetting(setting::deviceColorKind, 0);
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kColor), 1);
    EXPECT_TRUE(fields() & DM_COLOR);
    // The cached value decides more than the request does: 0 gives mode 1 and 2 gives mode 3 for
    // either dmColor. Only with the cached value 1 is a request for colour, dmColor 2, seen to
    // give mode 0.
    const struct {
        SHORT cached;
        SHORT dmColor;
        SHORT mode;
    } cases[] = {{0, 1, 1}, {2, 1, 3}, {0, 2, 1}, {1, 2, 0}, {2, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dmColor << " with " << c.cached);
        setPrinterSetting(setting::deviceColorKind, c.cached);
        toSettings(record({{kColor, static_cast<WORD>(c.dmColor)}}, DM_COLOR));
        EXPECT_EQ(setting(setting::colorMode), c.mode);
    }
}

TEST_F(DevModeMapping, CollationNeedsThePrinterToCollate) {
    settings::setValue(fTree.get(), 292, 0);
    // The record asks for collation, but the printer does not offer it, so the setting stays 0 and
    // the way back clears both the field and its bit.
    toSettings(record({{kCollate, 1}}, DM_COLLATE));
    EXPECT_EQ(setting(setting::collate), 0);
    fDevmode->settingsToPublic(*fTree);
    EXPECT_FALSE(fields() & DM_COLLATE);
    EXPECT_EQ(field(kCollate), 0);

    setPrinterSetting(setting::printerCollation, 1);
    toSettings(record({{kCollate, 1}}, DM_COLLATE));
    EXPECT_EQ(setting(setting::collate), 1);
    fDevmode->settingsToPublic(*fTree);
    EXPECT_TRUE(fields() & DM_COLLATE);
    EXPECT_EQ(field(kCollate), 1);
    // The value 1 is still in the record, but without its bit. The setting was 1 just before and
    // drops to 0, so a field not given turns collation off instead of leaving it alone.
    toSettings(record({{kCollate, 1}}, 0));
    EXPECT_EQ(setting(setting::collate), 0);
    // Put back to 1 first, so the check shows that 5, which is neither of the two defined values,
    // does not turn collation off.
    settings::setValue(fTree.get(), 292, 1);
    toSettings(record({{kCollate, 5}}, DM_COLLATE));
    EXPECT_EQ(setting(setting::collate), 1);
}

TEST_F(DevModeMapping, TheCustomSizeIsForm256AndMediaId0x4000) {
    toSettings(record({{kPaperSize, 256}, {kPaperWidth, 1000}, {kPaperLength, 2000}},
                      DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH));
    EXPECT_EQ(setting(setting::paperSize), 0x4000);
    EXPECT_EQ(setting(setting::customPaperWidth), 1000);
    EXPECT_EQ(setting(setting::customPaperLength), 2000);
    // The way back must translate the media id to the form number: 0x4000 in the tree has to leave
    // as 256, with the width and length beside it unchanged.
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kPaperSize), 256);
    EXPECT_EQ(field(kPaperWidth), 1000);
    EXPECT_EQ(field(kPaperLength), 2000);
    EXPECT_TRUE(fields() & DM_PAPERSIZE);
}

TEST_F(DevModeMapping, ATooNarrowCustomSizeIsRaisedAndReported) {
    // The smallest paper is 1800 x 3000 dots at 600 dpi: 762 x 1270 tenths.
    const std::vector<BYTE> narrow = record({{kPaperSize, 256}, {kPaperWidth, 100}, {kPaperLength, 2000}},
                                            DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    // Merging repairs while validating reports. The width of 100 is raised to 762, and the length
    // of 2000, already above 1270, is left alone. The same record fails validation with 0x8, the
    // bit of DM_PAPERWIDTH, and with no bit for the length.
    toSettings(narrow);
    EXPECT_EQ(setting(setting::customPaperWidth), 762);
    EXPECT_EQ(setting(setting::customPaperLength), 2000);
    DWORD errors = 0;
    EXPECT_EQ(fDevmode->validate(reinterpret_cast<const DEVMODEW*>(narrow.data()), 1, errors), 0);
    EXPECT_EQ(errors, 0x8u);
}

// A user form's media id is 0x3FFF plus its index: 21 gives 0x4014, and 0x4002 gives back 3. By
// that sum 0x4000 would belong to index 1, but it is kept for the custom size, index 256, in both
// directions.
TEST_F(DevModeMapping, UserFormsHaveMediaIdsAfter0x3FFF) {
    std::u16string name = u"Label Sheet";
    // The spooler counts form sizes in thousandths of a millimetre, so this sheet is 100 x 150 mm.
    FORM_INFO_1W form{FORM_USER, name.data(), {100000, 150000}, {0, 0, 100000, 150000}};
    ASSERT_TRUE(AddFormW(fHandle, 1, reinterpret_cast<BYTE*>(&form)));
    SHORT id = 0;
    ASSERT_EQ(fPrinter->formIdForIndex(21, id), 1);
    EXPECT_EQ(id, 0x4014);
    WORD index = 0;
    ASSERT_EQ(fPrinter->indexForFormId(0x4002, index), 1);
    EXPECT_EQ(index, 3);
    ASSERT_EQ(fPrinter->indexForFormId(0x4014, index), 1);
    EXPECT_EQ(index, 21);
    // No form has index 22, so the lookup returns 0 and gives no id.
    EXPECT_EQ(fPrinter->formIdForIndex(22, id), 0);
    EXPECT_EQ(fPrinter->formIdForIndex(256, id), 1);
    EXPECT_EQ(id, 0x4000);
    ASSERT_EQ(fPrinter->indexForFormId(0x4000, index), 1);
    EXPECT_EQ(index, 256);
}

// The four negative qualities are the standard DMRES values, from -4 for high to -1 for draft.
// They choose an entry by its place in the list, whatever its resolution: -4 takes the first of
// the four and -1 the last.
TEST_F(DevModeMapping, NegativeQualitiesTakeResolutionEntriesByPosition) {
    auto* list = new GAttributeComposite(setting::resolutionList);
    for (const SHORT dpi : {1200, 600, 300, 150}) {
        auto* entry = new GAttributeComposite(0);
        entry->add(new GValueAttribute(dpi, 323));
        entry->add(new GValueAttribute(dpi, 324));
        entry->add(new GValueAttribute(1, 325));
        list->add(entry);
    }
    // The tree takes the list over; the plain pointer is kept only to shorten the list further
    // down.
    fTree->add(list);
    const struct {
        SHORT quality;
        SHORT dpi;
    } cases[] = {{-4, 1200}, {-3, 600}, {-2, 300}, {-1, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        toSettings(record({{kPrintQuality, static_cast<WORD>(c.quality)}}, DM_PRINTQUALITY));
        EXPECT_EQ(setting(setting::xResolution), c.dpi);
        EXPECT_EQ(setting(setting::yResolution), c.dpi);
    }
    // Every entry has id 0, so each call takes out the first one left, 1200 and then 600. With 300
    // and 150 remaining, -1 still means the last entry, and -4 stops at the first instead of
    // running off the list.
    deleteIfUnheld(list->removeById(0));
    deleteIfUnheld(list->removeById(0));
    toSettings(record({{kPrintQuality, static_cast<WORD>(-1)}}, DM_PRINTQUALITY));
    EXPECT_EQ(setting(setting::xResolution), 150);
    toSettings(record({{kPrintQuality, static_cast<WORD>(-4)}}, DM_PRINTQUALITY));
    EXPECT_EQ(setting(setting::xResolution), 300);
}

// -9 is none of the four named qualities, so the values already in the tree must stay.
TEST_F(DevModeMapping, AnUnknownQualityKeepsTheResolution) {
    toSettings(record({{kPrintQuality, static_cast<WORD>(-9)}}, DM_PRINTQUALITY));
    EXPECT_EQ(setting(setting::xResolution), 600);
    EXPECT_EQ(setting(setting::yResolution), 600);
    EXPECT_EQ(setting(setting::bitsPerPixel), 1);
}

TEST_F(DevModeMapping, SourcesGoByTheTrayMapThenByName) {
    GResourceMappingList* trays = fPrinter->osTrayMap();
    ASSERT_NE(trays, nullptr);
    ASSERT_GT(trays->entries(), 0u);
    auto iterator = trays->createIterator();
    ASSERT_TRUE(iterator->advance());
    const auto* first = static_cast<const GResourceMapping*>(iterator->current());
    fTree->findById(setting::documentSettingsGroup)->add(new GValueAttribute(0, setting::paperSource));
    toSettings(record({{kDefaultSource, first->code()}}, DM_DEFAULTSOURCE));
    // The public code is turned into the item id that the tray map pairs with it, and
    // settingsToPublic() goes through the same pair backwards.
    EXPECT_EQ(setting(setting::paperSource), first->itemId());
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kDefaultSource), static_cast<SHORT>(first->code()));
    EXPECT_TRUE(fields() & DM_DEFAULTSOURCE);

    // A code the tray map lacks goes by the form list and the names of 193.
    const GResourceMapping* named = nullptr;
    auto forms = fPrinter->formList()->createIterator();
    // Finds the first form mapping whose code the tray map lacks, as a code found there would
    // never get to the second way.
    while (!named && forms->advance()) {
        const auto* mapping = static_cast<const GResourceMapping*>(forms->current());
        if (!trays->findByCode(mapping->code()))
            named = mapping;
    }
    ASSERT_NE(named, nullptr);
    auto* names = dynamic_cast<MAssociationList*>(fPrinter->configuration()->findById(setting::sourceNameMap));
    ASSERT_NE(names, nullptr);
    // Gives the item id of that form a name in the printer's source map. The merge then goes from
    // code to item id to name, and stores the name as text; the way back starts from the text and
    // ends at the code.
    names->insert(new MPersistentAssociation(new GValueAttribute(named->itemId(), 0),
                                             new GStringAttribute("Manual Feed", 0), 0));
    fTree->findById(setting::documentSettingsGroup)->add(new GStringAttribute("", setting::mediaType));
    toSettings(record({{kDefaultSource, named->code()}}, DM_DEFAULTSOURCE));
    EXPECT_EQ(settings::text(fTree.get(), 261), "Manual Feed");
    fDevmode->settingsToPublic(*fTree);
    EXPECT_EQ(field(kDefaultSource), static_cast<SHORT>(named->code()));
}

TEST_F(DevModeMapping, ValidationBitsStopAtTheFirstUnlessAllAreAsked) {
    const std::vector<BYTE> bad = record({{kOrientation, 3}, {kCopies, 30000}, {kColor, 5}, {kDuplex, 9}},
                                         DM_ORIENTATION | DM_COPIES | DM_COLOR | DM_DUPLEX);
    DWORD errors = 0;
    EXPECT_EQ(fDevmode->validate(reinterpret_cast<const DEVMODEW*>(bad.data()), 1, errors), 0);
    // Each error bit is the dmFields bit of the field at fault: orientation 0x1, copies 0x100,
    // colour 0x800, duplex 0x1000.
    EXPECT_EQ(errors, 0x1u | 0x100u | 0x800u | 0x1000u);
    // errors still holds the four bits of the call before and comes back as 0x1 alone, so
    // validate() sets it afresh and callers need not clear it.
    EXPECT_EQ(fDevmode->validate(reinterpret_cast<const DEVMODEW*>(bad.data()), 0, errors), 0);
    EXPECT_EQ(errors, 0x1u);
    const std::vector<BYTE> oldSpec = record({{kSpecVersionAt, 0x0300}}, DM_ORIENTATION);
    EXPECT_EQ(fDevmode->validate(reinterpret_cast<const DEVMODEW*>(oldSpec.data()), 1, errors), 0);
    // An old spec version fails without any error bit, so the return value has to be checked and
    // not just the bits.
    EXPECT_EQ(errors, 0u);
}

TEST_F(DevModeMapping, OurOwnDefaultsValidateFormNameIncluded) {
    const std::vector<BYTE> own(fDevmode->buffer(), fDevmode->buffer() + kTotalSize);
    ASSERT_TRUE(getDword(own.data(), kFields) & DM_FORMNAME);
    // Starts with bits set, so the zero below has to come from validate().
    DWORD errors = 0xFFFF;
    EXPECT_EQ(fDevmode->validate(reinterpret_cast<const DEVMODEW*>(own.data()), 1, errors), 1);
    EXPECT_EQ(errors, 0u);
    std::vector<BYTE> unknown = own;
    // Overwrites only the first letter, which makes a name no form has; 0x10000 is the bit of
    // DM_FORMNAME.
    putWord(unknown.data(), kFormName, u'Q');
    EXPECT_EQ(fDevmode->validate(reinterpret_cast<const DEVMODEW*>(unknown.data()), 1, errors), 0);
    EXPECT_EQ(errors, 0x10000u);
}

TEST_F(DevModeMapping, ValidatingChangesNoSetting) {
    const std::unique_ptr<MPersistent> before(fDevmode->configuration()->deepCopy());
    // Both fields would change settings in a merge, so a validation that worked on the live
    // configuration would be noticed.
    const std::vector<BYTE> quality = record({{kPrintQuality, static_cast<WORD>(-1)}, {kPaperSize, 9}},
                                             DM_PRINTQUALITY | DM_PAPERSIZE);
    DWORD errors = 0;
    fDevmode->validate(reinterpret_cast<const DEVMODEW*>(quality.data()), 1, errors);
    EXPECT_TRUE(fDevmode->configuration()->equalContents(before.get()));
}

}  // namespace
