// The compact settings encoding: hand-written images from the record tables
// in both forms, the merge with the printer's template, round trips, and
// damaged images.
#include "framework/settings/compact_codec.h"

#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/tray.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/display_string.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphics_compact_records.h"
#include "graphics/huewise_attribute.h"
#include "graphics/state.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/stored_bytes.h"
#include "tests/support/test_printer_instance.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>

namespace {

constexpr int k16 = GCompactCodec::k16BitForm;
constexpr int k32 = GCompactCodec::k32BitForm;
// Twenty bytes of 0x73 open an image in both forms. The trailing space lets a test append the hex
// of its root record directly, and the fixed offsets used further down count from these 20 bytes.
const std::string kHeader = "73 73 73 73 73 73 73 73 73 73 73 73 73 73 73 73 73 73 73 73 ";

using Owned = std::unique_ptr<MPersistent>;

/// Encodes into a 64 KiB buffer; empty when the codec answers 0.
std::vector<BYTE> encode(const MPersistent* root, int format) {
    // The writer works straight into this vector, so it must outlive `out`, and a test tree has to
    // fit in it. An answer other than 1 turns into an empty result, which no successful encoding
    // gives, since even a null root yields the header.
    std::vector<BYTE> buffer(65536);
    auto out = GStreamWriter::intoMemory(buffer.data(), static_cast<DWORD>(buffer.size()), 1);
    if (GCompactCodec().encode(root, *out, format) != 1)
        return {};
    // Cutting the buffer to the writer's position matters: the zero bytes behind it would
    // otherwise count as image in the hex comparisons and in the truncation loop.
    buffer.resize(out->position());
    return buffer;
}

// The reader works over the caller's bytes, so they must stay alive for the call; the returned
// tree belongs to the caller. Null means that the codec refused the image, which is the answer the
// damage tests look for, so callers that want a tree check for it first.
Owned decode(const std::vector<BYTE>& bytes, const GPrinterInstance& instance, int format) {
    auto in = GStreamReader::overMemory(bytes.data(), static_cast<DWORD>(bytes.size()), 1);
    return GCompactCodec().decode(*in, instance, format);
}

/// A composite with the given children, which it takes over.
MPersistent* group(DWORD id, std::initializer_list<MPersistent*> children) {
    // The children are raw pointers so that nested calls can build a whole tree in one expression.
    // The outermost result still needs an owner, which is why the tests wrap it in Owned or hand
    // it to a printer.
    auto* composite = new GAttributeComposite(id);
    for (MPersistent* child : children)
        composite->add(child);
    return composite;
}

// The value is a signed 16-bit number, so -1 travels as FFFF, while the id has the full 32 bits
// that ids such as 0x40000018 need.
GValueAttribute* value(SHORT v, DWORD id) {
    return new GValueAttribute(v, id);
}

/// Trees compare by contents; a difference shows both in the 32-bit form.
void expectSameTree(const MPersistent& tree, const MPersistent& expected) {
    // GoogleTest evaluates the streamed text only when the check fails, so the two encodings cost
    // nothing in a passing run. A tree that cannot be encoded shows up there as empty text.
    EXPECT_TRUE(tree.equalContents(&expected)) << hexText(encode(&tree, GCompactCodec::k32BitForm)) << "\n"
                                               << hexText(encode(&expected, GCompactCodec::k32BitForm));
}

// The fixture gives each test its own printer and has the graphics records in place while the test
// body runs. The codec objects are made without any reference to those records, so a test outside
// this fixture would have to install them itself before it encodes or decodes trees with graphics
// settings.
class CompactCodec : public ::testing::Test {
protected:
    void SetUp() override { installCompactGraphicsRecords(); }
    void TearDown() override { uninstallCompactGraphicsRecords(); }

    /// Decodes the image against a printer whose group 360 is `group360`,
    /// checks the tree, and encodes the tree back to the same image.
    void expectImage(const std::string& hex, int format, MPersistent* group360, const MPersistent& expected) {
        // The printer has to be set up before decoding, because decode merges the stream with the
        // template it gets from this instance.
        fPrinter.setGroup360(group360);
        const std::vector<BYTE> bytes = hexBytes(kHeader + hex);
        const Owned tree = decode(bytes, fPrinter, format);
        ASSERT_NE(tree, nullptr);
        expectSameTree(*tree, expected);
        // Encoding back checks what a comparison of trees does not see: that the writer picks the
        // same record types and lengths as the hand-written image. Value 20 written as type 3
        // instead of type 130 would give an equal tree but fail here.
        EXPECT_EQ(hexText(encode(tree.get(), format)), hexText(bytes));
    }

    TestPrinterInstance fPrinter;
};

// ---- hand-written images ----

/// Root 0 { 360 { 361: 20, 362: 21, 363: -1, 364: "" }, 1101 {} }.
Owned valuesTree() {
    // The values sit on both sides of a boundary. A value v from 0 to 20 is folded into the type
    // byte as 110 + v, so 20 becomes 130, or 0x82, and has no value field. 21 and -1 fall outside
    // that range and take type 3 with a 16-bit value.
    return Owned(group(0, {group(setting::defaultSettingsGroup, {value(20, 361), value(21, 362), value(-1, 363),
                                       new GStringAttribute("", 364)}),
                           group(setting::importedValues, {})}));
}

MPersistent* valuesTemplate() {
    // The template has the same ids and kinds as valuesTree, so nothing is refused, but other
    // contents. A decoder that kept a template value instead of the stored one would fail the
    // comparison.
    return group(setting::defaultSettingsGroup, {value(0, 361), value(0, 362), value(0, 363), new GStringAttribute("x", 364)});
}

TEST_F(CompactCodec, SmallAndLargeValuesAndAnEmptyStringIn32BitForm) {
    // A length counts its own two bytes, the children, the terminator and one more. Group 360 has
    // children of 5, 7, 7 and 8 bytes, so 2 + 27 + 1 + 1 = 31, or 0x1F. The root holds records of
    // 39 and 12 bytes: 2 + 51 + 1 + 1 = 55, or 0x37. The count of string 364 includes its NUL,
    // hence 1 for an empty string.
    const std::string hex =
        "01 01000000 00000000 3700"                     // root 0, length 55
        "  01 01000000 68010000 1F00"                   // group 360, length 31
        "    82 69010000"                               // 361: 20 as type 130
        "    03 6A010000 1500"                          // 362: 21
        "    03 6B010000 FFFF"                          // 363: -1
        "    07 6C010000 0100 00"                       // 364: "" as a NUL
        "  00"
        "  01 01000000 4D040000 0400 00"                // 1101, empty
        "00";
    expectImage(hex, k32, valuesTemplate(), *valuesTree());
}

TEST_F(CompactCodec, SmallAndLargeValuesAndAnEmptyStringIn16BitForm) {
    // Versions and ids shrink to two bytes here; the length, the value and the string count keep
    // their size. The children of group 360 now take 3, 5, 5 and 6 bytes, so its length is 2 + 19
    // + 1 + 1 = 23, or 0x17.
    const std::string hex =
        "01 0100 0000 2700"
        "  01 0100 6801 1700"
        "    82 6901"
        "    03 6A01 1500"
        "    03 6B01 FFFF"
        "    07 6C01 0100 00"
        "  00"
        "  01 0100 4D04 0400 00"
        "00";
    expectImage(hex, k16, valuesTemplate(), *valuesTree());
}

TEST_F(CompactCodec, TheByteAfterATerminatorLiesAtTheLengthsOffsetPlusLengthLessOne) {
    fPrinter.setGroup360(valuesTemplate());
    const std::vector<BYTE> bytes = encode(valuesTree().get(), k32);
    ASSERT_FALSE(bytes.empty());
    // These are the offsets of the two length fields. The root's is at 29. The group's record
    // starts after that field, at 31, and has the same nine bytes of type, version and id before
    // its own length, which puts it at 40.
    const size_t rootLength = 20 + 9;  // header, type, version, id
    const size_t groupLength = rootLength + 2 + 9;
    const WORD root = static_cast<WORD>(bytes[rootLength] | bytes[rootLength + 1] << 8);
    const WORD inner = static_cast<WORD>(bytes[groupLength] | bytes[groupLength + 1] << 8);
    // With the lengths 55 and 31 of this tree, the root gives 29 + 55 - 1 = 83, the size of the
    // image. The group gives 40 + 31 - 2 = 69 for its terminator and 70 for the type byte of the
    // next record. A reader that skips a node depends on this off-by-one rule.
    EXPECT_EQ(rootLength + root - 1, bytes.size());
    EXPECT_EQ(bytes[groupLength + inner - 2], 0x00);  // the terminator of group 360
    EXPECT_EQ(bytes[groupLength + inner - 1], 0x01);  // group 1101 follows
}

Owned devicesTree() {
    auto* database = new GFormToTrayDatabase(370);
    // The arguments are tray, form and media type, but the record stores tray, media type and
    // form. The three numbers differ so that a swapped pair would show in the image.
    database->assign(2, 5, 260);
    return Owned(group(0, {group(setting::defaultSettingsGroup, {database, new GCustomMediaSize(16385, "A", kUnitMillimetres, 2100, 2970, 371)}),
                           group(setting::importedValues, {})}));
}

MPersistent* devicesTemplate() {
    // An empty database and a blank custom size with the ids 370 and 371 are enough for the
    // template to accept the stored records; their contents must all come from the stream.
    return group(setting::defaultSettingsGroup, {new GFormToTrayDatabase(370), new GCustomMediaSize(0, "", 0, 0, 0, 371)});
}

TEST_F(CompactCodec, AFormToTrayDatabaseAndACustomSizeIn32BitForm) {
    // The database record has no length field: its entries simply run until a zero byte. Its
    // 13-byte head, one entry of 15 and that zero byte, together with the 26 bytes of the custom
    // size, make 55, so group 360 has the length 55 + 4 = 59, or 0x3B.
    const std::string hex =
        "01 01000000 00000000 5300"
        "  01 01000000 68010000 3B00"
        "    08 01000000 72010000 892E 0000"            // database 370, default media type and form
        "      0A 01000000 00000000 0200 0401 0500"     // tray 2, media type 260, form 5
        "    00"
        "    0B 01000000 73010000 0140 01000000 41 0100 34080000 9A0B0000"
        "  00"
        "  01 01000000 4D040000 0400 00"
        "00";
    expectImage(hex, k32, devicesTemplate(), *devicesTree());
}

TEST_F(CompactCodec, AFormToTrayDatabaseAndACustomSizeIn16BitForm) {
    // Not every field shrinks in this form. The character count of the name "A" and the two
    // dimensions 2100 and 2970 still take four bytes each, and that count leaves out a NUL, unlike
    // the one in a string record of type 7.
    const std::string hex =
        "01 0100 0000 3F00"
        "  01 0100 6801 2F00"
        "    08 0100 7201 892E 0000"
        "      0A 0100 0000 0200 0401 0500"
        "    00"
        "    0B 0100 7301 0140 01000000 41 0100 34080000 9A0B0000"
        "  00"
        "  01 0100 4D04 0400 00"
        "00";
    expectImage(hex, k16, devicesTemplate(), *devicesTree());
}

Owned associationsTree() {
    // The entries cover the four value kinds the image can hold. The selection string is built
    // with 3, the same number as its key, because its record has no separate field for it. The
    // 32-bit value goes out as kind 9 although 12345 would fit in 16 bits, and it has a stamp of 7
    // so that the test can see the stamp survive.
    auto* list = new MAssociationList(85);
    list->insert(new MPersistentAssociation(value(1, 0), new GStringAttribute("abc", 0), 0));
    list->insert(new MPersistentAssociation(value(2, 0), value(42, 0), 0));
    list->insert(new MPersistentAssociation(value(3, 0), new GSelectionString("x", 3, 0), 0));
    auto* other = new GValue32Attribute(12345, 0);
    other->setStamp(7);
    list->insert(new MPersistentAssociation(value(4, 0), other, 0));
    return Owned(list);
}

TEST_F(CompactCodec, AnAssociationListWithEveryValueKindIn32BitForm) {
    // The entries take 20, 15, 18 and 44 bytes, so the length is 97 + 4 = 101, or 0x65. Strings of
    // kind 0 and 2 have a four-byte count without a NUL. In the last entry 07000000 is the stamp
    // and 39300000 is 12345.
    const std::string hex =
        "0F 01000000 55000000 6500"
        "  11 01000000 00000000 0100 0000 03000000 616263"      // kind 0: a string
        "  11 01000000 00000000 0200 0100 2A00"                 // kind 1: a value
        "  11 01000000 00000000 0300 0200 01000000 78"          // kind 2: a selection string
        "  11 01000000 00000000 0400 0900"                      // kind 9: the framework's form
        "     01 1503 01000000 00000000 07000000 01000000 01000000 01000000 39300000"
        "00";
    expectImage(hex, k32, nullptr, *associationsTree());
}

TEST_F(CompactCodec, AnAssociationListWithEveryValueKindIn16BitForm) {
    // The heads of the four entries lose four bytes each, which takes the length from 101 to 85,
    // or 0x55. The value in the framework's form is byte for byte the same as in the 32-bit image,
    // as its fields do not depend on the chosen form.
    const std::string hex =
        "0F 0100 5500 5500"
        "  11 0100 0000 0100 0000 03000000 616263"
        "  11 0100 0000 0200 0100 2A00"
        "  11 0100 0000 0300 0200 01000000 78"
        "  11 0100 0000 0400 0900"
        "     01 1503 01000000 00000000 07000000 01000000 01000000 01000000 39300000"
        "00";
    expectImage(hex, k16, nullptr, *associationsTree());
}

Owned mappingsTree() {
    auto* list = new GResourceMappingList(84);
    // The first argument comes last in the record and is the one stored in 32 bits: 1000, 15, 3 is
    // written as 0F00 0300 E8030000.
    list->insert(new GResourceMapping(1000, 15, 3, 0));
    list->insert(new GResourceMapping(1001, 1, 4, 0));
    return Owned(list);
}

TEST_F(CompactCodec, AMappingListInBothForms) {
    // The printer has no group 360 here, and the decoder must still accept the image: a list as
    // the root does not depend on the printer's settings.
    expectImage("10 01000000 54000000 2600"
                "  12 01000000 00000000 0F00 0300 E8030000"
                "  12 01000000 00000000 0100 0400 E9030000"
                "00",
                k32, nullptr, *mappingsTree());
    expectImage("10 0100 5400 1E00"
                "  12 0100 0000 0F00 0300 E8030000"
                "  12 0100 0000 0100 0400 E9030000"
                "00",
                k16, nullptr, *mappingsTree());
}

TEST_F(CompactCodec, ADeviceFontListCompositeInBothForms) {
    GDeviceFontListComposite lists;
    // The contents of the list come from the framework's own storing code instead of hand-written
    // hex, so this test fixes just the wrapping that the compact form puts around them. The stamp
    // of 9 makes sure that those bytes carry something other than defaults.
    lists.add(new GDeviceFontList(416));
    lists.findById(416)->setStamp(9);
    const std::vector<std::uint8_t> list = storeToBytes(lists.findById(416));
    const std::string listHex = hexText(list);
    // The `head` is the type and version of the inner record, 1 + 4 or 1 + 2 bytes, as that record
    // has no id of its own. The sum follows the usual rule: two for the length field, the record,
    // then two for the terminator and the extra one.
    const auto length = [&](size_t head) {
        const size_t l = 2 + head + list.size() + 2;
        return hexText({static_cast<BYTE>(l), static_cast<BYTE>(l >> 8)});
    };
    // The list keeps the composite's default id 414 whatever the record says.
    expectImage("0C 01000000 9E010000 " + length(5) + " 0E 03000000 " + listHex + " 00", k32, nullptr, lists);
    expectImage("0C 0100 9E01 " + length(3) + " 0E 0300 " + listHex + " 00", k16, nullptr, lists);
}

// ---- the merge with the template ----

struct MergeCase {
    const char* what;
    // Functions are stored instead of trees because a tree is handed over when it is used. Each
    // call builds a fresh one, so the three never share a node.
    std::function<MPersistent*()> group360;  // the printer's group 360
    std::function<MPersistent*()> stored;    // what the stream holds under the root
    std::function<MPersistent*()> expected;  // the decoded root's group 360 (1101 follows it)
};

TEST_F(CompactCodec, TheTemplateFillsReplacesAndRefuses) {
    // Some refusals look alike but act differently. Group 999 is nowhere in the template, so its
    // parent stops there: the 8 for 362 behind it is lost and the template's 2 fills the gap.
    // Group 372 is in the template, only one level deeper, so it is passed over and the 7 for 361
    // behind it still counts. An unknown leaf such as 555 does not stop the parent either.
    const MergeCase cases[] = {
        {"a missing setting comes from the template",
         [] { return group(setting::defaultSettingsGroup, {value(1, 361), value(2, 362)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), value(2, 362)}); }},
        {"a child of another family is replaced by the template's",
         [] { return group(setting::defaultSettingsGroup, {value(1, 361), value(2, 362)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), new GStringAttribute("no", 362)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), value(2, 362)}); }},
        {"an unknown node ends its parent, which takes the defaults",
         [] { return group(setting::defaultSettingsGroup, {value(1, 361), value(2, 362)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), group(999, {value(3, 998)}), value(8, 362)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), value(2, 362)}); }},
        {"an unknown leaf is refused and the rest is read",
         [] { return group(setting::defaultSettingsGroup, {value(1, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(5, 555), value(7, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361)}); }},
        {"node 63 refuses every child",
         [] { return group(setting::defaultSettingsGroup, {group(setting::uiModuleList, {value(1, 64)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::uiModuleList, {value(9, 64), value(9, 65)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::uiModuleList, {value(1, 64)})}); }},
        {"node 1101 takes any child",
         [] { return group(setting::defaultSettingsGroup, {group(setting::importedValues, {})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::importedValues, {value(9, 555), new GStringAttribute("s", 556)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::importedValues, {value(9, 555), new GStringAttribute("s", 556)})}); }},
        {"0x40000018 is taken anywhere",
         [] { return group(setting::defaultSettingsGroup, {}); },
         [] { return group(setting::defaultSettingsGroup, {value(4, 0x40000018)}); },
         [] { return group(setting::defaultSettingsGroup, {value(4, 0x40000018)}); }},
        {"node 701 takes strings",
         [] { return group(setting::defaultSettingsGroup, {group(setting::reportedMediaNames, {})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::reportedMediaNames, {new GStringAttribute("a", 702), value(1, 703)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::reportedMediaNames, {new GStringAttribute("a", 702)})}); }},
        {"a repeated setting is taken once, the first",
         [] { return group(setting::defaultSettingsGroup, {value(1, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), value(9, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361)}); }},
        {"a repeated group is taken once, the first",
         [] { return group(setting::defaultSettingsGroup, {group(370, {value(1, 371), value(2, 372)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(370, {value(5, 371)}), group(370, {value(6, 372)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(370, {value(5, 371), value(2, 372)})}); }},
        {"a group deeper in the template is no child here: skipped whole, and the rest is read",
         [] { return group(setting::defaultSettingsGroup, {group(370, {group(372, {value(1, 373)})}), value(1, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {group(372, {value(5, 373)}), value(7, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361), group(370, {group(372, {value(1, 373)})})}); }},
        {"node 1101 takes each id once",
         [] { return group(setting::defaultSettingsGroup, {group(setting::importedValues, {})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::importedValues, {value(9, 555), value(8, 555), new GStringAttribute("s", 555)})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::importedValues, {value(9, 555)})}); }},
        {"0x40000018 is taken once",
         [] { return group(setting::defaultSettingsGroup, {}); },
         [] { return group(setting::defaultSettingsGroup, {value(4, 0x40000018), value(5, 0x40000018)}); },
         [] { return group(setting::defaultSettingsGroup, {value(4, 0x40000018)}); }},
        {"a repeat after a refused child of another family is taken",
         [] { return group(setting::defaultSettingsGroup, {value(1, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {new GStringAttribute("no", 361), value(7, 361), value(9, 361)}); },
         [] { return group(setting::defaultSettingsGroup, {value(7, 361)}); }},
        {"the entries of a list, all with id 0, are each taken and merged",
         [] { return group(setting::defaultSettingsGroup, {group(987, {group(0, {value(100, 988), value(0, 989)})})}); },
         [] { return group(setting::defaultSettingsGroup, {group(987, {group(0, {value(1, 988)}), group(0, {value(2, 988)}), group(0, {})})}); },
         [] {
             // Since the entries share id 0, the rule that a repeated id is taken once must not
             // apply to them. Each one is completed separately from the template's single entry:
             // the first keeps its 1 and gains 989, and the empty third takes both defaults, 100
             // and 0.
             return group(setting::defaultSettingsGroup, {group(987, {group(0, {value(1, 988), value(0, 989)}),
                                            group(0, {value(2, 988), value(0, 989)}),
                                            group(0, {value(100, 988), value(0, 989)})})});
         }},
        {"380 and 0x40000019 are never filled in",
         [] { return group(setting::defaultSettingsGroup, {group(setting::watermarkList, {}), group(setting::customPaperSizeList, {})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::watermarkList, {}), group(setting::customPaperSizeList, {})}); },
         [] { return group(setting::defaultSettingsGroup, {group(setting::watermarkList, {}), group(setting::customPaperSizeList, {})}); }},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        fPrinter.setGroup360(c.group360());
        // The root and an empty group 1101 are added on both sides here, so the cases need to
        // describe group 360 alone. Encoding does not consult the printer, which is why a stored
        // tree may hold ids and kinds that the template will refuse.
        const Owned stored(group(0, {c.stored(), group(setting::importedValues, {})}));
        const Owned expected(group(0, {c.expected(), group(setting::importedValues, {})}));
        const Owned decoded = decode(encode(stored.get(), k32), fPrinter, k32);
        ASSERT_NE(decoded, nullptr);
        expectSameTree(*decoded, *expected);
    }
}

TEST_F(CompactCodec, TheTemplateAddsPackagesFontSelectionAndCustomSizeOnlyWhereTheirItemsAre) {
    fPrinter.setGroup360(group(setting::defaultSettingsGroup, {group(setting::watermarkList, {}), group(setting::customPaperSizeList, {})}));
    // Only 377 is supplied here, yet both 376 and 377 are expected under 0x4000005C, so the
    // template builder adds items of its own and does not merely copy the list.
    fPrinter.setSettingsRoot(group(353, {group(setting::quicksetItemList, {value(1, 377)})}));
    const Owned tree = GCompactCodec::buildTemplate(fPrinter);
    const MPersistent* packages = tree->findById(0x4000005C);
    ASSERT_NE(packages, nullptr);
    EXPECT_NE(packages->findById(377), nullptr);
    EXPECT_NE(packages->findById(376), nullptr);
    const MPersistent* fonts = tree->findById(380);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->entries(), 17u);
    EXPECT_EQ(static_cast<GStringAttribute*>(fonts->findById(386))->value(), RWCString("Arial"));
    EXPECT_EQ(static_cast<GValueAttribute*>(fonts->findById(390))->value(), 20);
    EXPECT_NE(tree->findById(276)->findById(0x40000019), nullptr);

    // Now the lists are gone from both sources. The groups that depend on them must be absent, not
    // present and empty, while 1101 is there for any printer.
    fPrinter.setGroup360(group(setting::defaultSettingsGroup, {}));
    fPrinter.setSettingsRoot(group(353, {}));
    const Owned bare = GCompactCodec::buildTemplate(fPrinter);
    EXPECT_EQ(bare->findById(0x4000005C), nullptr);
    EXPECT_EQ(bare->findById(380), nullptr);
    EXPECT_EQ(bare->findById(0x40000019), nullptr);
    EXPECT_NE(bare->findById(1101), nullptr);
}

TEST_F(CompactCodec, EachDecodeUsesThePrinterItIsGiven) {
    TestPrinterInstance other;
    fPrinter.setGroup360(group(setting::defaultSettingsGroup, {value(1, 361)}));
    other.setGroup360(group(setting::defaultSettingsGroup, {value(2, 362)}));
    // Group 360 is stored empty, so whatever it holds after decoding came from a template. The ids
    // 361 and 362 then tell which printer was used, and a template kept from the first call would
    // show up in the second.
    const Owned stored(group(0, {group(setting::defaultSettingsGroup, {}), group(setting::importedValues, {})}));
    const std::vector<BYTE> bytes = encode(stored.get(), k32);
    const Owned first = decode(bytes, fPrinter, k32);
    const Owned second = decode(bytes, other, k32);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->findById(361), nullptr);
    EXPECT_EQ(first->findById(362), nullptr);
    EXPECT_NE(second->findById(362), nullptr);
    EXPECT_EQ(second->findById(361), nullptr);
}

TEST_F(CompactCodec, The16BitFormLeavesOutIdsThatDoNotFitAndKeepsTheTemplatesOptionGroups) {
    fPrinter.setGroup360(group(setting::defaultSettingsGroup, {group(setting::installableGroup, {value(1, 900)}), group(setting::printerOptionsGroup, {value(0, 940)}), value(3, 361)}));
    // The stored values differ from the template's in every setting that is checked, so each
    // result shows its source: 900 and 940 must come back as the printer's 1 and 0, while 361 must
    // come back as the stored 9.
    const Owned stored(group(0, {group(setting::defaultSettingsGroup, {group(setting::installableGroup, {value(7, 900)}), group(setting::printerOptionsGroup, {value(1, 940)}),
                                             value(9, 361)}),
                                 group(setting::quicksetPool, {value(5, 12)}), group(setting::importedValues, {})}));
    // An id that needs more than 16 bits is left out without failing the encoding. Written with
    // its low half only, 0x4000005C would turn into 0x005C, which is 92, and could be taken for
    // another setting.
    const std::vector<BYTE> bytes = encode(stored.get(), k16);
    ASSERT_FALSE(bytes.empty());
    const Owned tree = decode(bytes, fPrinter, k16);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->findById(92), nullptr) << "0x4000005C must not come back cut to 92";
    EXPECT_EQ(static_cast<GValueAttribute*>(tree->findById(900))->value(), 1);
    EXPECT_EQ(static_cast<GValueAttribute*>(tree->findById(940))->value(), 0);
    EXPECT_EQ(static_cast<GValueAttribute*>(tree->findById(361))->value(), 9);

    // The same tree in the 32-bit form returns the stored 1 for 940, so keeping the printer's
    // option group belongs to the 16-bit form and not to the merge in general.
    const Owned wide = decode(encode(stored.get(), k32), fPrinter, k32);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(static_cast<GValueAttribute*>(wide->findById(940))->value(), 1);
}

TEST_F(CompactCodec, OneCodecServesThreadsDecodingForDifferentPrinters) {
    TestPrinterInstance other;
    fPrinter.setGroup360(group(setting::defaultSettingsGroup, {value(1, 361)}));
    other.setGroup360(group(setting::defaultSettingsGroup, {value(2, 362)}));
    const Owned stored(group(0, {group(setting::defaultSettingsGroup, {}), group(setting::importedValues, {})}));
    const std::vector<BYTE> bytes = encode(stored.get(), k32);
    const GCompactCodec codec;
    // Each thread has its own reader, printer and counter and shares just the const codec and the
    // read-only bytes. If the codec kept a template between calls, a round could see the other
    // printer's settings and miss its expected id, leaving the count below 200.
    const auto decodeFor = [&](const GPrinterInstance& printer, DWORD expectedId, int& right) {
        for (int round = 0; round < 200; ++round) {
            auto in = GStreamReader::overMemory(bytes.data(), static_cast<DWORD>(bytes.size()), 1);
            const Owned tree = codec.decode(*in, printer, k32);
            right += tree && tree->findById(expectedId) ? 1 : 0;
        }
    };
    int first = 0, second = 0;
    std::thread one([&] { decodeFor(fPrinter, 361, first); });
    std::thread two([&] { decodeFor(other, 362, second); });
    // Both threads must be joined before the counters are read: they are plain ints, and the join
    // is what makes the writes visible here.
    one.join();
    two.join();
    EXPECT_EQ(first, 200);
    EXPECT_EQ(second, 200);
}

// ---- round trips ----

Owned everyRecordKind() {
    // This tree also feeds the truncation and mutation tests, so a new record kind added here is
    // covered by them as well. The plain values 20, -300 and 0 take both ways of storing a number:
    // 20 and 0 become the types 130 and 110, and -300 needs the 16-bit field.
    auto* enumeration = new GEnumAttribute(420);
    enumeration->add(value(1, 421));
    enumeration->add(value(2, 422));
    auto* state = new GState(430);
    state->add(new GHuewiseEnhancedAttribute(295, {1, 2, 3, 4, 5, 6, 7, 8}));
    auto* database = new GFormToTrayDatabase(440);
    database->assign(1, 2, 3);
    database->assign(4, 5, 6);
    return Owned(group(0, {group(setting::defaultSettingsGroup, {value(20, 361), value(-300, 362), value(0, 363),
                                       new GHuewiseAttribute(227, {9, 8, 7, 6, 5, 4}),
                                       new GRangeAttribute(-5, 50, 5, 25, 364),
                                       new GDisplayStringAttribute(365, 77, "Letter", "pdres"),
                                       new GStringAttribute("Tray 1", 366), database, enumeration, state,
                                       new GCustomMediaSize(16390, "Card", kUnitMicrometres, 100000, 150000, 367),
                                       new GHuewiseEnhancedAttribute(368, {8, 7, 6, 5, 4, 3, 2, 1})}),
                           group(setting::importedValues, {})}));
}

TEST_F(CompactCodec, EveryRecordKindRoundTripsInThe32BitForm) {
    const Owned tree = everyRecordKind();
    // The printer gets a deep copy because the tree keeps its own group 360. With the same ids and
    // kinds on both sides, the merge has no reason to refuse a record.
    fPrinter.setGroup360(tree->findById(360)->deepCopy());
    const std::vector<BYTE> bytes = encode(tree.get(), k32);
    ASSERT_FALSE(bytes.empty());
    const Owned decoded = decode(bytes, fPrinter, k32);
    ASSERT_NE(decoded, nullptr);
    expectSameTree(*decoded, *tree);
    EXPECT_EQ(hexText(encode(decoded.get(), k32)), hexText(bytes));
}

TEST_F(CompactCodec, WhatTheEncodingDoesNotCarryIsRefused) {
    // An object without a compact record makes the whole encoding fail, even deep inside a tree;
    // it is not dropped while the rest is written.
    const Owned withTray(group(0, {group(setting::defaultSettingsGroup, {new GTray})}));
    EXPECT_TRUE(encode(withTray.get(), k32).empty());
    const Owned value20(value(20, 361));
    EXPECT_TRUE(encode(value20.get(), k32).empty()) << "a leaf is no root";
    EXPECT_TRUE(encode(valuesTree().get(), 2).empty());
    // A null root is not an error: the codec answers 1 and writes the header alone. That differs
    // from the refusals above, where the helper returns nothing at all.
    EXPECT_EQ(hexText(encode(nullptr, k16)), hexText(hexBytes(kHeader)));
}

// ---- damaged images ----

struct Image {
    std::vector<BYTE> bytes;
    int format;
};

std::vector<Image> goldenImages() {
    std::vector<Image> images;
    for (int format : {k16, k32}) {
        // The trees are taken by const reference because the elements of a braced list cannot be
        // moved from and a unique_ptr cannot be copied. Five trees in two forms give ten images.
        for (const Owned& tree : {valuesTree(), devicesTree(), associationsTree(), mappingsTree(), everyRecordKind()})
            images.push_back({encode(tree.get(), format), format});
    }
    return images;
}

TEST_F(CompactCodec, EveryTruncationDecodesToNothing) {
    const Owned tree = everyRecordKind();
    fPrinter.setGroup360(tree->findById(360)->deepCopy());
    for (const auto& [bytes, format] : goldenImages()) {
        ASSERT_FALSE(bytes.empty());
        // The loop stops one short of the full size, since the whole image is valid. Even the
        // longest part is refused, because the byte it lacks is the terminator of the root. At 0
        // the reader gets an empty vector, whose data pointer may be null.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(decode(part, fPrinter, format), nullptr);
        }
    }
}

TEST_F(CompactCodec, DamagedImagesAreRefused) {
    fPrinter.setGroup360(valuesTemplate());
    // Lengths are checked against the position actually reached. In the case that points back, the
    // length field is at 25, so 4 puts the end at 25 + 4 - 1 = 28, but the child has already
    // brought the reader to 30, and jumping to the end would go backwards. In the case without a
    // terminator, 25 + 6 - 1 = 30 is exactly the end of the image, so only the missing zero byte
    // gives it away.
    const struct {
        const char* what;
        std::string hex;
        int format;
    } cases[] = {
        {"a header byte other than 0x73", "01 0100 0000 0400 00", k16},
        {"a root type outside the tables", "05 0100 0000 0400 00", k16},
        {"a root the template does not hold", "01 0100 0700 0400 00", k16},
        {"a length past the end", "01 0100 0000 4000 00", k16},
        {"a length shorter than the node's head", "01 0100 0000 0200 00", k16},
        {"a length pointing back from a skipped child", "01 0100 0000 0400 82 6901 63 00", k16},
        {"no terminator", "01 0100 0000 0600 82 6901", k16},
        {"a length that disagrees with the children", "01 0100 0000 0500 82 6901 00 00", k16},
        {"a string longer than what is left", "01 0100 0000 0900 07 6C01 FF00 00", k16},
        {"an association value of kind 3", "0F 0100 5500 0B00 11 0100 0000 0100 0300 00", k16},
        {"an association value of kind 8", "0F 0100 5500 0B00 11 0100 0000 0100 0800 00", k16},
        {"an association list of version 2", "0F 0200 5500 0400 00", k16},
        {"a font list entry of version 2", "0C 0100 9E01 0600 0E 0200 00", k16},
        {"a font list entry of another type", "0C 0100 9E01 0600 0D 0300 00", k16},
        {"a mapping list entry of another type", "10 0100 5400 0F00 11 0100 0000 0F00 0300 E8030000 00", k16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = hexBytes(kHeader + c.hex);
        // The header is the same constant for all cases, so the first one is damaged here by hand.
        // Index 19 is the last header byte, which shows that the check covers all 20 and not just
        // the start.
        if (std::string_view(c.what).starts_with("a header"))
            bytes[19] = 0x72;
        EXPECT_EQ(decode(bytes, fPrinter, c.format), nullptr);
    }
    EXPECT_EQ(decode(hexBytes(kHeader + "01 0100 0000 0400 00"), fPrinter, 2), nullptr) << "an unknown format";
}

/// `depth` nodes with id 1, each inside the one before, in the 16-bit form.
std::string nestedNodes(int depth) {
    if (depth == 0)
        return "";
    const std::string inner = nestedNodes(depth - 1);
    // Each level adds eight bytes, seven of head and one terminator. The innermost node has the
    // length 4 and the one around it 4 + 8 = 12, by the same counting rule as in the images above.
    const WORD length = static_cast<WORD>(4 + hexBytes(inner).size());
    return "01 0100 0100 " + hexText({static_cast<BYTE>(length), static_cast<BYTE>(length >> 8)}) + " " + inner +
           " 00 ";
}

TEST_F(CompactCodec, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // The template holds id 1 two hundred deep, so only a bound on the depth
    // stops the reader.
    auto* chain = new GAttributeComposite(1);
    // `inner` walks down to the newest node, so each composite goes inside the one before and not
    // beside it. Together with `chain` itself that makes 201 levels.
    MPersistent* inner = chain;
    for (int depth = 0; depth < 200; ++depth) {
        auto* next = new GAttributeComposite(1);
        inner->add(next);
        inner = next;
    }
    // The chain takes the place of group 360 although its id is 1, which makes node 1 a permitted
    // child of the root. Otherwise the image would be turned down at its first node, before any
    // depth is reached.
    fPrinter.setGroup360(chain);
    const std::string nodes = nestedNodes(300);
    // Three hundred nodes of eight bytes make 2400, so the root's length is 2404, or 0x0964,
    // written low byte first. It fits in 16 bits, so the nesting and not a broken length is what
    // gets tested.
    EXPECT_EQ(decode(hexBytes(kHeader + "01 0100 0000 " +
                              hexText({static_cast<BYTE>(4 + hexBytes(nodes).size()),
                                       static_cast<BYTE>((4 + hexBytes(nodes).size()) >> 8)}) +
                              nodes + " 00"),
                     fPrinter, k16),
              nullptr);
}

/// Root 0 holding `repeats` records of group 360 in the 32-bit form, each
/// setting 361 to its own value.
std::vector<BYTE> repeatedGroups(int repeats) {
    // A record takes 17 bytes and its length is 2 + 5 + 1 + 1 = 9. The type 110 + i % 21 runs
    // through the one-byte values 0 to 20, so the first record sets 361 to 0 and the next to 1.
    std::string records;
    for (int i = 0; i < repeats; ++i)
        records += "01 01000000 68010000 0900 " + hexText({static_cast<BYTE>(110 + i % 21)}) +
                   " 69010000 00 ";
    // The root's length has just 16 bits, which limits the number of repeats: 3000 records give
    // 51000 + 12 + 4 = 51016, and anything above 3854 would no longer fit and would be cut by the
    // casts.
    const size_t length = 4 + hexBytes(records).size() + hexBytes("01 01000000 4D040000 0400 00").size();
    return hexBytes(kHeader + "01 01000000 00000000 " +
                    hexText({static_cast<BYTE>(length), static_cast<BYTE>(length >> 8)}) + records +
                    "01 01000000 4D040000 0400 00 00");
}

// Every record of group 360 brought a whole copy of the printer's group,
// about eleven objects for each byte read.
TEST_F(CompactCodec, ARepeatedGroupIsTakenOnceInsteadOfCopyingTheTemplateForEachRecord) {
    const Owned tree = everyRecordKind();
    fPrinter.setGroup360(tree->findById(360)->deepCopy());
    const Owned once = decode(repeatedGroups(1), fPrinter, k32);
    ASSERT_NE(once, nullptr);
    // The first record is the same as in the single image and the following ones carry other
    // values, so a later record that replaced or changed the first would make the trees differ.
    const std::vector<BYTE> bytes = repeatedGroups(3000);
    const Owned repeated = decode(bytes, fPrinter, k32);
    ASSERT_NE(repeated, nullptr);
    expectSameTree(*repeated, *once);
    // The root may hold just groups 360 and 1101. Comparing the tree sizes as well catches surplus
    // nodes at deeper levels, which this count of direct children would miss.
    EXPECT_EQ(repeated->entries(), 2u);
    EXPECT_EQ(repeated->treeSize(), once->treeSize()) << bytes.size() << " bytes";
}

TEST_F(CompactCodec, MutatedImagesNeitherCrashNorLeak) {
    const Owned tree = everyRecordKind();
    fPrinter.setGroup360(tree->findById(360)->deepCopy());
    // Filling the list with 377 brings the group 0x4000005C into the template, so damaged images
    // run through that part of the merge too.
    fPrinter.setSettingsRoot(group(353, {group(setting::quicksetItemList, {value(1, 377)})}));
    // The seed is fixed and the standard defines the output of mt19937, so a failing round can be
    // repeated on any platform. Taking remainders directly keeps it that way, as the standard
    // distributions may differ between libraries.
    std::mt19937 random(14);
    for (const auto& [golden, format] : goldenImages()) {
        for (int round = 0; round < 1500; ++round) {
            std::vector<BYTE> bytes = golden;
            // A round makes one to five changes, each of which overwrites, removes or inserts one
            // byte. Removing and inserting shift what follows, so lengths and record starts stop
            // matching, which overwriting alone would seldom do.
            for (int changes = 1 + round % 5; changes > 0; --changes) {
                const size_t at = random() % bytes.size();
                switch (random() % 3) {
                case 0: bytes[at] = static_cast<BYTE>(random()); break;
                case 1: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
                default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<BYTE>(random()));
                }
                // The next change takes a remainder by the size, so the vector must not be empty
                // at that point.
                if (bytes.empty())
                    bytes.push_back(0x73);
            }
            // Refusing a damaged image is fine, but a tree that does come back must be one the
            // writer accepts. The 32-bit form is used for this whatever the input was, because
            // every id fits in it.
            if (const Owned tree = decode(bytes, fPrinter, format)) {
                EXPECT_FALSE(encode(tree.get(), k32).empty());
            }
            // Reading the bytes in the wrong form misplaces versions, ids and lengths from the
            // first record on. The result is dropped, so this call checks only that decoding ends
            // normally; overreads and leaks show up when the tests run under a sanitizer.
            decode(bytes, fPrinter, format == k16 ? k32 : k16);
        }
    }
}

}  // namespace
