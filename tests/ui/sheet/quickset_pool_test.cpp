/*
 * Checks how a context reads, keeps and stores the quickset pool in the printer's data. A pool is
 * filled through quicksetPool, written when remakeContext ends the context, and read by the next
 * one, and equalContents compares the two trees. The damage tests take the raw bytes of a stored
 * pool, write back cut, random or edited versions and expect no half-read pool. The last test
 * takes items out of the settings trees and expects null or 0 instead of a fault.
 */
#include "framework/device/media_pool.h"
#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "framework/device/media.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "tests/support/sheet_fixture.h"
#include "winnt/services/printer_data_block.h"
#include "winnt/services/setting_values.h"

#include <functional>
#include <random>

namespace {

const std::u16string kPoolName = u"QuicksetPool";

using QuicksetPoolTest = SheetTest;

TEST_F(QuicksetPoolTest, NothingStoredGivesAnEmptyPoolNotLoaded) {
    int loaded = -1;
    const GAttributeComposite* pool = fContext->quicksetPool(&loaded);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(pool->entries(), 0u);
    EXPECT_EQ(pool->objectId(), setting::quicksetPool);
    // The context keeps the pool made by the first call, so the second gives the same pointer. It
    // also reports 1, which therefore means that the context already has a pool, not that one was
    // found in storage.
    EXPECT_EQ(fContext->quicksetPool(&loaded), pool);
    EXPECT_EQ(loaded, 1);
}

TEST_F(QuicksetPoolTest, ThePoolStoredWhenTheContextEndsReadsBackEqualInTheNext) {
    GAttributeComposite* pool = fContext->quicksetPool(nullptr);
    auto* quickset = new GAttributeComposite(0x7400);
    quickset->add(new GStringAttribute(RWCString("Draft"), setting::quicksetName));
    quickset->add(new GValueAttribute(6, setting::paperSize));
    pool->add(quickset);
    // The pool belongs to the context that remakeContext ends, so the copy to compare with has to
    // be taken before that.
    const std::unique_ptr<MPersistent> expected(pool->deepCopy());
    remakeContext();
    int loaded = 0;
    const GAttributeComposite* reread = fContext->quicksetPool(&loaded);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(reread->equalContents(expected.get()));
}

TEST_F(QuicksetPoolTest, APoolRestoredFromAChangeRecordIsTheOneStored) {
    GAttributeComposite* pool = fContext->quicksetPool(nullptr);
    const std::unique_ptr<MPersistent> before(pool->deepCopy());
    fContext->enter(nullptr);
    // The record must be taken before the pool is edited. revertAll puts back what the record
    // holds, so the value 0x7401 is gone again by the time the context ends and the pool is
    // stored.
    fContext->recordChange(*pool, nullptr);
    pool->add(new GValueAttribute(1, 0x7401));
    fContext->revertAll();
    remakeContext();
    EXPECT_TRUE(fContext->quicksetPool(nullptr)->equalContents(before.get()));
}

TEST_F(QuicksetPoolTest, TheConfigurationToolsQuicksetIsReadWhenStored) {
    // With nothing stored this answers null, unlike quicksetPool, which makes an empty pool.
    EXPECT_EQ(fContext->loadDMCQuickset(), nullptr);
    GAttributeComposite quickset(0x7402);
    quickset.add(new GValueAttribute(9, setting::paperSize));
    ASSERT_EQ(GOSFactory::instance()->storeObject(fSession.get(), u"DMCQuickset", &quickset), 1);
    const std::unique_ptr<MPersistent> read = fContext->loadDMCQuickset();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->equalContents(&quickset));
}

// ---- damaged stored pools ----

std::vector<BYTE> storedBlock(HANDLE printer) {
    // EXPECT and not ASSERT, since an ASSERT returns without a value and works only in void
    // functions. After a failed read the caller gets the bytes as they stand.
    std::vector<BYTE> bytes;
    EXPECT_EQ(printerdatablock::readWhole(printer, kPoolName, bytes), 1);
    return bytes;
}

// Writes one named value directly, so a single chunk can be damaged while the count and the other
// chunks stay as they were.
void setBinary(HANDLE printer, const std::u16string& name, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetPrinterDataW(printer, name.c_str(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
}

class DamagedPoolTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        GAttributeComposite* pool = fContext->quicksetPool(nullptr);
        // Forty quicksets, with ids 0x7400 to 0x7427, make a block longer than two chunks. The
        // assertion at the end of SetUp guards that size, so that the damages meet a pool stored
        // in several pieces.
        for (DWORD i = 0; i < 40; ++i) {
            auto* quickset = new GAttributeComposite(0x7400 + i);
            quickset->add(new GStringAttribute(RWCString("Quick Set " + std::to_string(i)), setting::quicksetName));
            quickset->add(new GValueAttribute(static_cast<SHORT>(i), setting::paperSize));
            pool->add(quickset);
        }
        // The pool reaches the printer data only when its context ends, so this has to come before
        // the block is read.
        remakeContext();
        fImage = storedBlock(fHandle);
        ASSERT_GT(fImage.size(), 2 * printerdatablock::kChunkSize);
    }

    /// The pool a fresh context reads: it must be empty and not loaded, or
    /// a whole pool.
    void expectEmptyPool() {
        remakeContext();
        // -1 is neither of the two answers, so a call that leaves the value unset fails the check.
        int loaded = -1;
        const GAttributeComposite* pool = fContext->quicksetPool(&loaded);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(pool->entries(), 0u);
    }

    std::vector<BYTE> fImage;
};

TEST_F(DamagedPoolTest, ADamagedStoredPoolGivesAnEmptyOne) {
    const std::vector<std::pair<const char*, std::function<void()>>> damages = {
        {"truncated chunk",
         [&] { setBinary(fHandle, kPoolName + u":0", std::vector<BYTE>(fImage.begin(), fImage.begin() + 100)); }},
        {"count past the chunks",
         [&] {
             // The division drops a partial chunk, which adds at most one, so adding 3 puts the
             // count at least two past the end. An image of 2.5 chunks gives 2 + 3 = 5 against 3
             // stored.
             const DWORD count = static_cast<DWORD>(fImage.size() / printerdatablock::kChunkSize + 3);
             SetPrinterDataW(fHandle, kPoolName.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                             sizeof count);
         }},
        {"random bytes",
         [&] {
             // A fixed seed gives the same noise on every run, and the noise is as long as the
             // image, so only the content is wrong.
             std::mt19937 random(51);
             std::vector<BYTE> noise(fImage.size());
             for (BYTE& byte : noise)
                 byte = static_cast<BYTE>(random());
             printerdatablock::write(fHandle, kPoolName, noise.data(), static_cast<DWORD>(noise.size()));
         }},
        {"cut short", [&] { printerdatablock::write(fHandle, kPoolName, fImage.data(), 30); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // Every case starts from the whole image, because the damage and the pool left by the case
        // before it would otherwise still be stored.
        printerdatablock::write(fHandle, kPoolName, fImage.data(), static_cast<DWORD>(fImage.size()));
        damage();
        expectEmptyPool();
        // The empty pool goes back when this context ends; nothing else.
        fContext.reset();
        remakeContext();
    }
}

// Whatever a stored pool holds, reading it never reaches past its bytes
// nor leaves half a pool: the sanitizers watch this loop.
TEST_F(DamagedPoolTest, MutatedStoredPoolsReadCleanly) {
    std::mt19937 random(5100);
    for (int round = 0; round < 30; ++round) {
        std::vector<BYTE> bytes = fImage;
        // One to four edits, since the remainder is 0 to 3. Two of them may fall on the same byte.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
            bytes[random() % bytes.size()] = static_cast<BYTE>(random());
        // About one round in four also loses its tail: the new length is anything from 0 to one
        // byte less than before.
        if (random() % 4 == 0)
            bytes.resize(random() % bytes.size());
        printerdatablock::write(fHandle, kPoolName, bytes.data(), static_cast<DWORD>(bytes.size()));
        remakeContext();
        int loaded = -1;
        const GAttributeComposite* pool = fContext->quicksetPool(&loaded);
        ASSERT_NE(pool, nullptr);
        // An edit may or may not make the pool unreadable, so both outcomes pass. What fails is a
        // pool that has entries although it was reported as not loaded.
        EXPECT_TRUE(loaded == 1 || pool->entries() == 0) << round;
    }
}

// ---- descriptions without the items the context reads ----

using MissingItemsTest = SheetTest;

TEST_F(MissingItemsTest, WithoutPoolResolutionsOrPrivateItemsTheContextAnswersNothing) {
    removeItem(device(), setting::mediaPool);
    removeItem(device(), setting::resolutionList);
    removeItem(edited(), setting::uiPrivateGroup);
    EXPECT_EQ(fContext->deviceView().mediaFor(1, 0, 600), nullptr);
    // Without a resolution list the answer is 0x7FFF and not 0, so callers cannot test for zero.
    EXPECT_EQ(fContext->squareResolution(), 0x7FFF);
    // The private view normally makes a missing item, but here the group that would hold it is
    // gone.
    EXPECT_EQ(fContext->privateView().setValue(setting::stapleLock, 1), 0);
    EXPECT_EQ(fContext->privateItem(setting::stapleLock), nullptr);
    EXPECT_EQ(fContext->customPaperMedia(0x4001, 600, 600), nullptr);
    // With no private group the item is not kept, so the removal that follows finds nothing.
    fContext->addPrivateItem(new GValueAttribute(1, setting::stapleLock));
    EXPECT_EQ(fContext->removePrivateItem(setting::stapleLock), nullptr);
    int value = 9;
    EXPECT_EQ(fContext->privateView().getValue(setting::stapleLock, &value), 0);
    EXPECT_EQ(value, 0);
}

}  // namespace
