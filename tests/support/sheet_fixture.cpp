#include "tests/support/sheet_fixture.h"

#include "framework/core/persistent.h"

void SheetTest::SetUp() {
    ModelPrinterTest::SetUp();
    fSession = std::make_unique<SheetSession>(fHandle);
    ASSERT_TRUE(loadModel(*fSession));
    ASSERT_EQ(fSession->applyDevmode(nullptr), 1);
    fRecord = fSession->createUIData();
    ASSERT_NE(fRecord, nullptr);
    fContext = std::make_unique<GUIContext>(fRecord);
}

void SheetTest::TearDown() {
    fContext.reset();
    if (fSession)
        fSession->deleteUIData(fRecord);
    fSession.reset();
    ModelPrinterTest::TearDown();
}

void SheetTest::remakeContext() {
    fContext.reset();
    fContext = std::make_unique<GUIContext>(fRecord);
}

bool SheetTest::removeItem(MPersistent* tree, DWORD id) {
    std::unique_ptr<MPersistent> removed(tree->removeById(id));
    return removed != nullptr;
}

void SheetTest::putItem(MPersistent* tree, MPersistent* item) {
    std::unique_ptr<MPersistent> owned(item);
    if (!tree->replaceById(item->objectId(), item))
        tree->add(owned.release());
}
