// The ids of the UI-private items: 16-bit values kept in the collection 283
// of the edited settings, shared by the pages of one sheet. Lock items hold
// a level (0 shown and enabled, 1 shown but disabled, 2 hidden); a reason
// item holds the string id of the explanation a page's tip shows. A missing
// lock reads as level 0.
#pragma once

#include "platform/win32/windows_types.h"

namespace privateid {

/// The collection itself, added to the edited settings by the context.
constexpr DWORD kCollection = 283;

constexpr SHORT kShown = 0;
constexpr SHORT kDisabled = 1;
constexpr SHORT kHidden = 2;

// ---- locks and their reasons ----
constexpr DWORD kManualDuplexLock = 0x4000001C;
constexpr DWORD kManualDuplexSecondLock = 0x4000001F;
constexpr DWORD kManualDuplexReason = 0x4000001D;
constexpr DWORD kPagesPerSheetLock = 0x40000028;
constexpr DWORD kPagesPerSheetReason = 0x40000029;
constexpr DWORD kScalingLock = 0x4000002B;
constexpr DWORD kScalingReason = 0x4000002C;
constexpr DWORD kBookletLock = 0x4000002E;
constexpr DWORD kBookletReason = 0x4000002F;
constexpr DWORD kFitToLock = 0x40000031;
constexpr DWORD kFitToReason = 0x40000032;
constexpr DWORD kStapleLock = 0x4000003A;
constexpr DWORD kStapleReason = 0x4000003B;
/// Written by the auto-configuration rule; no control reads them.
constexpr DWORD kAutoConfigurationLock = 0x4000003D;
constexpr DWORD kAutoConfigurationReason = 0x4000003E;
constexpr DWORD kAutoConfigurationSecondLock = 0x40000040;
constexpr DWORD kAutoConfigurationSecondReason = 0x40000041;
constexpr DWORD kOutputBinLock = 0x40000043;
constexpr DWORD kOutputBinReason = 0x40000044;
constexpr DWORD kPaperSizeLock = 0x40000046;
constexpr DWORD kPaperSizeReason = 0x40000047;
/// Changes the access flags forbid: Quick Sets, custom paper names,
/// watermarks.
constexpr DWORD kPermissionLock = 0x40000049;
constexpr DWORD kPermissionReason = 0x4000004A;
constexpr DWORD kTrueTypeAsBitmapLock = 0x4000004C;
constexpr DWORD kTrueTypeAsBitmapReason = 0x4000004D;
constexpr DWORD kEdgeSmoothingLock = 0x4000004F;
constexpr DWORD kEdgeSmoothingReason = 0x40000050;
/// Paper source of the first (or all) pages, and of the other pages.
constexpr DWORD kFirstSourceLock = 0x40000052;
constexpr DWORD kOtherSourceLock = 0x40000053;
constexpr DWORD kNewWatermarkLock = 0x4000005E;
constexpr DWORD kNewWatermarkReason = 0x4000005F;
constexpr DWORD kTonerSavingLock = 0x40000072;
constexpr DWORD kCopiesLock = 0x400000AD;

// ---- other items ----
/// The medium of the current user-defined paper size.
constexpr DWORD kCustomMedia = 0x40000017;
/// The name of the user-defined paper size inside a Quick Set.
constexpr DWORD kQuicksetPaperName = 0x40000018;
/// The Quick Set pool's own id; a change record of it swaps the pool.
constexpr DWORD kQuicksetPool = 0x4000005C;
/// The user-defined paper size being edited (a GCustomMediaSize).
constexpr DWORD kWorkingPaperSize = 0x40000019;
/// The selected page tab: 0 All Pages or First Page, 1 Other Pages, 2 the
/// back cover.
constexpr DWORD kSelectedPageTab = 0x40000054;

}  // namespace privateid
