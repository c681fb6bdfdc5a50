/*
 * Checks how a printer instance turns a DEVMODE into settings and back again. The tests first
 * apply a null DEVMODE to get the printer's defaults, and all but the first then apply an edited
 * or plain copy of the resulting buffer and look at the settings or at the rebuilt DEVMODE. The
 * null call has to come first, because the helper that makes those copies reads the printer's
 * current DEVMODE.
 */
#include "winnt/printer_instance_nt.h"

#include "framework/core/persistent.h"
#include "framework/device/custom_media_size.h"
#include "framework/settings/attribute_composite.h"
#include "platform/spooler/forms.h"
#include "platform/win32/registry.h"
#include "tests/winnt/model_printer_nt.h"
#include "winnt/dev_mode_layout.h"
#include "winnt/dev_mode_nt.h"
#include "winnt/setting_values.h"

#include <cstring>
#include <vector>

namespace {

using namespace devmode;

class PrinterInstanceNTTest : public ModelPrinterTest {
protected:
    void SetUp() override {
        ModelPrinterTest::SetUp();
        fPrinter = makePrinter();
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // dereference a null printer.
        ASSERT_NE(fPrinter, nullptr);
    }
    void TearDown() override {
        fPrinter.reset();
        ModelPrinterTest::TearDown();
    }

    /// A copy of the printer's DEVMODE with one public field changed.
    std::vector<BYTE> devmodeWith(size_t offset, WORD value, DWORD field) {
        std::vector<BYTE> bytes(kTotalSize);
        fPrinter->devmode()->copyTo(reinterpret_cast<DEVMODEW*>(bytes.data()));
        putWord(bytes.data(), offset, value);
        // The field bit is or-ed in, so the bits already set stay. Passing 0 writes the value
        // without marking another field as present.
        putDword(bytes.data(), kFields, getDword(bytes.data(), kFields) | field);
        return bytes;
    }

    std::unique_ptr<ModelPrinterNT> fPrinter;
};

TEST_F(PrinterInstanceNTTest, AFreshPrinterStoresItsGroupsForTheNextProcess) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    ASSERT_NE(fPrinter->devmode(), nullptr);
    EXPECT_EQ(fPrinter->devmode()->printerDevmodeAccepted(), 0);
    // Another process: a new instance reads what this one stored.
    const std::unique_ptr<ModelPrinterNT> other = makePrinter();
    for (const DWORD id : {365u, 366u, 368u}) {
        SCOPED_TRACE(id);
        const std::unique_ptr<MPersistent> group = other->loadStoredGroup(id);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->objectId(), id);
        EXPECT_TRUE(group->isKindOf(GAttributeComposite::kClassNumber));
    }
    // 283 is not among the groups stored above, so asking for it gives null rather than an empty
    // group.
    EXPECT_EQ(other->loadStoredGroup(283), nullptr);
}

TEST_F(PrinterInstanceNTTest, DefaultingTwiceRebuildsTheDevmodeOnce) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    const GDevModeNT* first = fPrinter->devmode();
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    // The same address means the DEVMODE object was kept, not built again with equal contents.
    EXPECT_EQ(fPrinter->devmode(), first);
    const std::vector<BYTE> same = devmodeWith(kOrientation, DMORIENT_PORTRAIT, 0);
    fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(same.data()));
    const GDevModeNT* second = fPrinter->devmode();
    EXPECT_NE(second, nullptr);
    // Copied out of the printer's own buffer, so the input does not depend on an object that
    // applying it might replace.
    const std::vector<BYTE> again(second->buffer(), second->buffer() + kTotalSize);
    fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(again.data()));
    EXPECT_EQ(fPrinter->devmode(), second);
}

TEST_F(PrinterInstanceNTTest, ALandscapeDevmodeTurnsTheJob) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    const std::vector<BYTE> landscape = devmodeWith(kOrientation, DMORIENT_LANDSCAPE, DM_ORIENTATION);
    ASSERT_EQ(fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(landscape.data())), 1);
    // DMORIENT_LANDSCAPE in the DEVMODE comes out as 90 in setting 265, here and in the document
    // settings built from it.
    EXPECT_EQ(settings::value(fPrinter->devmodeConfiguration(), 265), 90);
    const std::unique_ptr<MPersistent> document = fPrinter->buildDocumentSettings();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(settings::value(document.get(), 265), 90);
    EXPECT_NE(document->findById(365), nullptr);
    EXPECT_EQ(getShort(fPrinter->devmode()->buffer(), kOrientation), DMORIENT_LANDSCAPE);
}

TEST_F(PrinterInstanceNTTest, CopiesReachTheSettingsWithinTheirRange) {
    ASSERT_EQ(fPrinter->applyDevmode(nullptr), 1);
    // Values below the range rise to 1 and values above it drop to 999, while 3 passes unchanged.
    const struct {
        SHORT copies;
        SHORT expected;
    } cases[] = {{3, 3}, {0, 1}, {-5, 1}, {30000, 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        // The cast keeps the sixteen bits: -5 is written as 65531 and is -5 again when read as a
        // SHORT, which is why 1 and not 999 is expected.
        const std::vector<BYTE> bytes = devmodeWith(kCopies, static_cast<WORD>(c.copies), DM_COPIES);
        fPrinter->applyDevmode(reinterpret_cast<const DEVMODEW*>(bytes.data()));
        EXPECT_EQ(settings::value(fPrinter->devmodeConfiguration(), 291), c.expected);
    }
}

}  // namespace
