#include "winnt/services/extension_registration_export.h"

#include <gtest/gtest.h>

// No module here makes per-printer sessions, so none can open.
TEST(ExtensionRegistrationExport, AnswersOneWhenNoSessionOpens) {
    EXPECT_EQ(ZQDrv_RegisterExtension("No Such Printer", 0, "deck.so", 0), 1);
    EXPECT_EQ(ZQDrv_RegisterExtension(nullptr, 0, "deck.so", 1), 1);
    EXPECT_EQ(ZQDrv_RegisterExtension("No Such Printer", 0, nullptr, 0), 1);
}
