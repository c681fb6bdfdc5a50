// What the option-conflict rules share: reading and writing settings of the
// edited tree by id (an absent value reads 0, an absent string the empty
// name), the trigger test over the changed ids, the question under
// "Incompatible Options", the bitmap-font test, and the base of the rules
// that keep one lock with one reason.
#pragma once

#include "framework/device/printer_codes.h"
#include "ui/sheet/constraint.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace rules {

/// Text ids of the rules' questions and reasons.
enum : WORD {
    kCaption = 5100,
    kDuplexWithType = 5101,
    kTypeInTray = 5103,
    kSizeInTray = 5104,
    kTrayForType = 5105,
    kTrayForSize = 5106,
    kSetScaling = 5108,
    kSetPagesPerSheet = 5109,
    kTrueTypeAsBitmaps = 5110,
    kDuplexForType = 5112,
    kBookletOn = 5115,
    kLetterOrA4 = 5116,
    kStapleOn = 5117,
    kStapleSize = 5118,
    kFitToOn = 5135,
    kAutoConfigured = 5136,
    kNoPermission = 5137,
    kStapleType = 5138,
    kBinForSize = 5140,
    kBinForType = 5141,
    kBinSizeReason = 5142,
    kBinTypeReason = 5143,
    kNoBidirectional = 5144,
    kStapleTypeReason = 5145,
    kFinedot = 5152,
    kPageAsRaster = 5153,
    kOtherPaperSize = 5301,
    kStapleAdvice = 5302,
    kAlwaysSelected = 11013,
    kDuplexOff = 11902,
};

/// The papers and trays the rules name, as the settings hold them.
constexpr SHORT kLetter = printercode::formId(1);
constexpr SHORT kA4 = printercode::formId(23);
constexpr SHORT kTray1 = printercode::trayId(6);
constexpr SHORT kAutoSelect = printercode::trayId(19);

/// 1 when `initial` is set or one of `triggers` is among `changedIds`.
bool triggered(const std::vector<DWORD>& changedIds, int initial, std::initializer_list<DWORD> triggers);
bool isChanged(const std::vector<DWORD>& changedIds, DWORD id);

SHORT valueOf(GUIContext* context, DWORD id);
std::string textOf(GUIContext* context, DWORD id);
bool exists(GUIContext* context, DWORD id);
void setValue(GUIContext* context, DWORD id, SHORT value);
void setText(GUIContext* context, DWORD id, const std::string& text);
/// The size a job prints on: 272 while fit to (270) is on, else 260.
SHORT printedSize(GUIContext* context);
bool oneOf(const std::string& text, std::initializer_list<const char*> names);

enum class Buttons { kOkCancel, kOkOnly };
/// Shows text `textId` under "Incompatible Options" to the sheet's active
/// window. Cancel, and the end of a box with OK only, undo the user's
/// current action (`revertAll`). Answers true when the user chose OK on a
/// box that offered Cancel.
bool ask(GUIContext* context, WORD textId, Buttons buttons);

/// Bit 0 of capability set 135 (in 112) of the printer's configuration: the
/// printer itself draws TrueType as bitmaps. False without the set.
bool printerDrawsBitmapFonts(GUIContext* context);
/// TrueType as bitmaps (293) is on and the printer does not draw them.
bool bitmapFontTest(GUIContext* context);

}  // namespace rules

/// A rule with one lock and its reason: reset clears both, `lockFor`
/// raises the lock and stores the reason.
class GLockingConstraint : public GConstraint {
public:
    GLockingConstraint(GUIContext* context, DWORD lockId, DWORD reasonId)
        : GConstraint(context), fLockId(lockId), fReasonId(reasonId) {}
    void reset() override;

protected:
    void setReason(SHORT reason);
    void lockFor(SHORT reason, SHORT level = 1);
    /// For a rule that alone owns its lock and weighs it anew on every
    /// pass: a later pass that finds no reason any more (another rule undid
    /// the conflicting change) clears what an earlier pass raised.
    void lockOrClear(SHORT reason);
    DWORD lockId() const { return fLockId; }

private:
    DWORD fLockId;
    DWORD fReasonId;
};

namespace rules {

/// The paper size `code` (0: the current 260) lies outside the printer's
/// largest and smallest media, at the orientation 265 and the smaller
/// resolution of group 249. Not outside when a media entry is missing.
bool paperOutsideLimits(GUIContext* context, SHORT code);

}  // namespace rules
