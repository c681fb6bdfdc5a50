// The lock levels of the UI-private items. A lock item holds a level (0
// shown and enabled, 1 shown but disabled, 2 hidden); a reason item holds the
// string id of the explanation a page's tip shows. A missing lock reads as
// level 0. The items themselves are named in framework/settings/setting_ids.h.
#pragma once

#include "framework/settings/setting_ids.h"
#include "platform/win32/windows_types.h"

namespace privateid {

constexpr SHORT kShown = 0;
constexpr SHORT kDisabled = 1;
constexpr SHORT kHidden = 2;

// The items' former names, kept while pages still use them.
constexpr DWORD kCollection = setting::uiPrivateGroup;
constexpr DWORD kManualDuplexLock = setting::manualDuplexLock;
constexpr DWORD kManualDuplexSecondLock = setting::manualDuplexSecondLock;
constexpr DWORD kManualDuplexReason = setting::manualDuplexReason;
constexpr DWORD kPagesPerSheetLock = setting::pagesPerSheetLock;
constexpr DWORD kPagesPerSheetReason = setting::pagesPerSheetReason;
constexpr DWORD kScalingLock = setting::scalingLock;
constexpr DWORD kScalingReason = setting::scalingReason;
constexpr DWORD kBookletLock = setting::bookletLock;
constexpr DWORD kBookletReason = setting::bookletReason;
constexpr DWORD kFitToLock = setting::fitToLock;
constexpr DWORD kFitToReason = setting::fitToReason;
constexpr DWORD kStapleLock = setting::stapleLock;
constexpr DWORD kStapleReason = setting::stapleReason;
constexpr DWORD kAutoConfigurationLock = setting::autoConfigurationLock;
constexpr DWORD kAutoConfigurationReason = setting::autoConfigurationReason;
constexpr DWORD kAutoConfigurationSecondLock = setting::autoConfigurationSecondLock;
constexpr DWORD kAutoConfigurationSecondReason = setting::autoConfigurationSecondReason;
constexpr DWORD kOutputBinLock = setting::outputBinLock;
constexpr DWORD kOutputBinReason = setting::outputBinReason;
constexpr DWORD kPaperSizeLock = setting::paperSizeLock;
constexpr DWORD kPaperSizeReason = setting::paperSizeReason;
constexpr DWORD kPermissionLock = setting::permissionLock;
constexpr DWORD kPermissionReason = setting::permissionReason;
constexpr DWORD kTrueTypeAsBitmapLock = setting::trueTypeAsBitmapLock;
constexpr DWORD kTrueTypeAsBitmapReason = setting::trueTypeAsBitmapReason;
constexpr DWORD kEdgeSmoothingLock = setting::edgeSmoothingLock;
constexpr DWORD kEdgeSmoothingReason = setting::edgeSmoothingReason;
constexpr DWORD kFirstSourceLock = setting::firstSourceLock;
constexpr DWORD kOtherSourceLock = setting::otherSourceLock;
constexpr DWORD kNewWatermarkLock = setting::newWatermarkLock;
constexpr DWORD kNewWatermarkReason = setting::newWatermarkReason;
constexpr DWORD kTonerSavingLock = setting::tonerSavingLock;
constexpr DWORD kCopiesLock = setting::copiesLock;
constexpr DWORD kCustomMedia = setting::customPaperMedia;
constexpr DWORD kQuicksetPaperName = setting::quicksetPaperName;
constexpr DWORD kQuicksetPool = setting::quicksetPool;
constexpr DWORD kWorkingPaperSize = setting::workingPaperSize;
constexpr DWORD kSelectedPageTab = setting::selectedPageTab;

}  // namespace privateid
