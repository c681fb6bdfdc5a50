/*
 * Moves values between the controls of the watermark dialog and the record under edit. A control's
 * message enters handleMessage, which calls setters on the list model; the list, size and angle
 * binders then mostly call showValue(1) to write the accepted value back. showValue(0) refreshes
 * only what the model reports as changed. The model's edit state steers much of this: 1 and 2
 * stand for a new record, 4 for a changed stored one, 0 and 3 for nothing to commit. initialize
 * must run before a binder's lists are read, since it ties them to their controls.
 */
#include "ui/pages/wm_details_wrappers.h"

#include "framework/core/iterator.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/pages/wm_names.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr WORD kWmDetailsWrappersNoneText = 11060;
constexpr WORD kWmDetailsWrappersUntitled = 11029;
constexpr WORD kWmDetailsWrappersDeleteQuestion = 13600;
constexpr WORD kWarning = 13601;
constexpr WORD kReservedName = 13602;
constexpr WORD kShades[] = {11089, 11090, 11091, 11092, 11093, 11094, 11095, 11096, 11097};
constexpr WORD kColours[] = {11083, 11084, 11085, 11086, 11087, 11088};
constexpr WORD kStyles[] = {11061, 11062, 11063, 11064};
constexpr int kMessageChars = 256;
constexpr int kSizeChars = 15;
constexpr double kDegreesPerRadian = 57.29577951308232;

/// The item's text, read as the platform reads it: at most `chars` - 1.
std::u16string itemText(HWND dialog, WORD id, int chars) {
    std::vector<WCHAR> buffer(static_cast<size_t>(chars), u'\0');
    const UINT length = GetDlgItemTextW(dialog, id, buffer.data(), chars);
    return std::u16string(buffer.data(), std::min<size_t>(length, buffer.size()));
}

/// A decimal number of digits only, or -1.
long long decimal(const std::u16string& typed) {
    // Nine digits at most keep the sum far from overflow. "0012" gives 12, while "-5", "12a" and "
    // 12" give -1, so a caller needs just one test for bad input.
    if (typed.empty() || typed.size() > 9)
        return -1;
    long long number = 0;
    for (const char16_t c : typed) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

}  // namespace

// ---- face, shading, style and colour ----

GWMFontWrapper::GWMFontWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fList(static_cast<GWMListFeature*>(GWrapper::model())) {}

// Receives the binder through `data`, since a static callback has no object of its own. Raster and
// other non-TrueType fonts are passed over.
int GWMFontWrapper::EnumMethodWrapper(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM data) {
    auto* binder = reinterpret_cast<GWMFontWrapper*>(data);
    if (binder && font && (fontType & TRUETYPE_FONTTYPE))
        binder->fFace.addItem(font->lfFaceName, font->lfCharSet);
    // A nonzero answer keeps the enumeration going, so a font passed over does not end it.
    return 1;
}

void GWMFontWrapper::initialize() {
    fFace.bind(window(), controlId(0));
    fFace.clear();
    // A DC compatible with the screen knows the screen's fonts.
    const HDC screen = CreateCompatibleDC(nullptr);
    // A null family name yields one font of each family. The callbacks run before the call
    // returns, so the face list is full when the DC is deleted.
    EnumFontFamiliesW(screen, nullptr, EnumMethodWrapper, reinterpret_cast<LPARAM>(this));
    DeleteDC(screen);
    fShade.bind(window(), controlId(1));
    fillShades();
    fColour.bind(window(), controlId(3));
    fillColors();
    fStyle.bind(window(), controlId(2));
    fillStyles();
}

// Each item carries its string identifier as data. showValue selects by that identifier and
// onSelect hands it to the model, so neither depends on an item's position or translated text.
void GWMFontWrapper::fillShades() {
    fShade.clear();
    for (const WORD id : kShades)
        fShade.addItem(resourceString(id), id);
}

// Grey has to be the first item, because showValue selects index 0 on a device without colour,
// where it is also the only item.
void GWMFontWrapper::fillColors() {
    fColour.clear();
    fColour.addItem(resourceString(wmname::kGray), wmname::kGray);
    if (!fList->colorAllowed())
        return;
    for (const WORD id : kColours)
        fColour.addItem(resourceString(id), id);
}

void GWMFontWrapper::fillStyles() {
    fStyle.clear();
    for (const WORD id : kStyles)
        fStyle.addItem(resourceString(id), id);
}

void GWMFontWrapper::showValue(int force) {
    if (!force && !fList->recordChanged())
        return;
    showFace();
    fStyle.selectByData(fList->styleName());
    fShade.selectByData(fList->shadeName());
    // Without colour the record's own colour bytes are neither shown nor altered; onSelect skips
    // the colour box under the same condition.
    if (fList->colorAllowed())
        fColour.selectByData(fList->colorName());
    else
        fColour.select(0);
}

// A face the screen lacks is replaced by Arial, or by the first face there
// is, and the record takes the one shown; a screen without faces leaves the
// record's face alone.
void GWMFontWrapper::showFace() {
    if (fFace.selectByText(fList->face()) >= 0 || fFace.count() == 0)
        return;
    if (fFace.selectByText("Arial") < 0)
        fFace.select(0);
    std::string shown;
    fFace.selectedText(shown);
    // setFace also moves edit state 3 to 4, so a face replaced here counts as an edit and is
    // committed with the record.
    fList->setFace(shown);
    const LPARAM data = fFace.selectedData();
    // A negative answer carries no character set, so 1, the platform's DEFAULT_CHARSET, is stored,
    // the same value charset() falls back to.
    fList->setCharset(data < 0 ? 1 : static_cast<SHORT>(data));
}

// Answers 1 for drawing the colour box and for a combo box's changed selection, 0 otherwise. In
// WM_COMMAND the low word of wParam names the control and the high word the notification.
LRESULT GWMFontWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM && lParam && LOWORD(wParam) == controlId(3)) {
        drawColour(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    onSelect(LOWORD(wParam));
    return 1;
}

// The face and its character set come from one enumerated font and are stored together. The other
// three boxes hand over string identifiers, which the model turns into stored values.
void GWMFontWrapper::onSelect(WORD id) {
    if (id == controlId(0)) {
        std::string face;
        fFace.selectedText(face);
        fList->setFace(face);
        fList->setCharset(static_cast<SHORT>(fFace.selectedData()));
    } else if (id == controlId(1)) {
        fList->setShade(static_cast<WORD>(fShade.selectedData()));
    } else if (id == controlId(3)) {
        if (fList->colorAllowed())
            fList->setColor(static_cast<WORD>(fColour.selectedData()));
    } else if (id == controlId(2)) {
        fList->setStyle(static_cast<WORD>(fStyle.selectedData()));
    }
}

// The left quarter of the item holds the swatch, the rest the name. For an item from 0 to 100
// across, q is 25, the swatch runs from 2 to 23 and the text starts at 37.
void GWMFontWrapper::drawColour(const DRAWITEMSTRUCT& item) {
    const auto nameId = static_cast<WORD>(item.itemData);
    const COLORREF swatch = wmname::swatchColour(nameId);
    // An identifier whose swatch is the middle grey is labelled with grey's name, whatever its own
    // text is.
    const std::u16string name = resourceString(wmname::swatchColour(nameId) == 0x7F7F7F ? wmname::kGray : nameId);
    const RECT& r = item.rcItem;
    const LONG width = r.right - r.left;
    const LONG q = r.left + width / 4;
    RECT box{r.left + 2, r.top + 3, q - 2, r.bottom - 3};
    const HBRUSH fill = CreateSolidBrush(swatch);
    FillRect(item.hDC, &box, fill);
    DeleteObject(fill);
    // The frame goes one pixel outside the filled box, so the border does not eat into the swatch.
    box = RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
    FrameRect(item.hDC, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const RECT label{q, r.top, r.right, r.bottom};
    const HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(item.hDC, &label, back);
    DeleteObject(back);
    // The font must be selected before the text is measured, as the extent depends on it. The DC
    // is only lent for the drawing, so the earlier font is put back at the end; stock objects,
    // unlike the brushes made above, are not deleted.
    const HGDIOBJ oldFont = SelectObject(item.hDC, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SIZE extent{};
    GetTextExtentPoint32W(item.hDC, name.c_str(), static_cast<int>(name.size()), &extent);
    TextOutW(item.hDC, q + width / 8, r.top + (r.bottom - r.top - extent.cy) / 2, name.c_str(),
             static_cast<int>(name.size()));
    SelectObject(item.hDC, oldFont);
}

// ---- the list, New, Delete and the message ----

GWMListWrapper::GWMListWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fList(static_cast<GWMListFeature*>(GWrapper::model())) {}

void GWMListWrapper::initialize() {
    fEntries.bind(window(), controlId(0));
}

// Shows the stored records in list order, then the record under edit as if it were committed
// already. If "Draft" is selected and its text becomes "Final" in state 4, "Draft" leaves the box
// and "Final" is added at the end, while the stored list still holds "Draft".
void GWMListWrapper::fillList() {
    fEntries.clear();
    const std::u16string none = resourceString(kWmDetailsWrappersNoneText);
    const MPersistent* records = fList->list();
    const auto entries = records ? records->createIterator() : nullptr;
    SHORT data = 0;
    while (entries && entries->advance()) {
        std::string name;
        if (entries->current())
            GSettingsView(entries->current(), fList->context(), true).getString(setting::watermarkName, name);
        fEntries.addItem(name.empty() ? none : toWideString(name), data++);
    }
    const SHORT state = fList->editState();
    // The old name must go before the current one is added: when only the size or the colour
    // changed, both names are the same.
    if (state == 4)
        fEntries.removeByText(toWideString(fList->selectedName()));
    const std::string current = fList->name();
    if ((state == 1 || state == 2 || state == 4) && !current.empty())
        fEntries.addItem(toWideString(current), data);
}

void GWMListWrapper::showValue(int force) {
    if (force || fList->listChanged())
        fillList();
    if (force || fList->selectionChanged()) {
        selectCurrentName();
        // Setting the text is heard as a change of it: only a new text is set.
        const std::u16string message = toWideString(fList->text());
        if (itemText(window(), controlId(3), kMessageChars) != message)
            SetDlgItemTextW(window(), controlId(3), message.c_str());
    }
    // Selecting the text also takes the focus, so it is left out while an edit is under way;
    // otherwise the next key would replace what was typed so far.
    const SHORT state = fList->editState();
    if (!fList->recordChanged() && state != 1 && state != 2 && state != 4)
        selectWholeText();
}

void GWMListWrapper::selectCurrentName() {
    const std::string name = fList->name();
    fEntries.selectByText(name.empty() ? resourceString(kWmDetailsWrappersNoneText) : toWideString(name));
}

void GWMListWrapper::selectWholeText() {
    // The range 0 to -1 selects the whole text of an edit control, and with the focus there the
    // next key replaces it.
    SendDlgItemMessageW(window(), controlId(3), EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(window(), controlId(3)));
}

// For the message edit the answer tells whether the record took the text, so the echo of a text
// set by showValue answers 0. Every other handled notification answers 1.
LRESULT GWMListWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND)
        return 0;
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == controlId(0) && code == LBN_SELCHANGE)
        onChoose();
    else if (id == controlId(1) && code == BN_CLICKED)
        onNew();
    else if (id == controlId(2) && code == BN_CLICKED)
        onDelete();
    else if (id == controlId(3) && code == EN_CHANGE)
        return onTextChange() ? 1 : 0;
    else
        return 0;
    return 1;
}

std::string GWMListWrapper::typedText() {
    return toNarrowString(itemText(window(), controlId(3), kMessageChars));
}

// Commits a pending edit before moving to the chosen record; with an empty message the edit is
// given up, as beginEdit drops the copy. The box is not refilled until showValue, so its selection
// still names the choice after the commit, and a pending entry can itself be chosen because the
// commit has stored it.
void GWMListWrapper::onChoose() {
    const SHORT state = fList->editState();
    if ((state == 1 || state == 2 || state == 4) && !typedText().empty())
        fList->commitCurrent();
    std::u16string chosen;
    fEntries.selectedText(chosen);
    fList->selectByName(toNarrowString(chosen));
    fList->beginEdit();
    showValue(1);
}

// The state is set after the commit, which would leave it at 3. startNew rewrites only the text
// and name of the copy at hand, so a new record takes over the face, size, angle and colours of
// the one shown before.
void GWMListWrapper::onNew() {
    fList->commitCurrent();
    fList->setEditState(1);
    fList->startNew(toNarrowString(resourceString(kWmDetailsWrappersUntitled)));
    showValue(1);
}

void GWMListWrapper::onDelete() {
    if (messageBox(window(), resourceString(kWmDetailsWrappersDeleteQuestion).c_str(), resourceString(kWarning).c_str(), MB_ICONWARNING | MB_OKCANCEL) !=
        IDOK)
        return;
    // removeSelected reads the edit state, so the state is reset only afterwards. A new record in
    // state 1 or 2 is not in the list yet; it vanishes when beginEdit replaces the copy.
    fList->removeSelected();
    fList->setEditState(0);
    fList->beginEdit();
    showValue(1);
}

bool GWMListWrapper::onTextChange() {
    const std::string typed = typedText();
    const SHORT state = fList->editState();
    // Equal text is the echo of showValue setting the edit, not typing. For a record just begun it
    // is the moment to select the starting text, so that typing replaces it.
    if (typed == fList->text()) {
        if (state == 1)
            selectWholeText();
        return false;
    }
    // selectByName takes this text to mean no watermark, so no record may bear it; the record
    // keeps its earlier text.
    if (typed == wmString(kWmDetailsWrappersNoneText)) {
        messageBox(window(), resourceString(kReservedName).c_str(), resourceString(kWarning).c_str(), MB_ICONWARNING);
        return false;
    }
    fList->setText(typed);
    // The name is derived from the text, so setText has to come first.
    fList->setName();
    // Typing with no watermark selected starts a new record, 0 to 2, and the first change to a
    // stored one gives 4. States 2 and 4 stay. fillList reads the state, so this comes before it.
    if (state == 0 || state == 1)
        fList->setEditState(2);
    else if (state == 3)
        fList->setEditState(4);
    fillList();
    selectCurrentName();
    return true;
}

// Delete needs a selected or new record. When the list is full, New is disabled, and with no
// watermark selected the message edit is too, because typing there would start another record.
void GWMListWrapper::showState() {
    setState(0);
    enableControl(2, fList->editState() != 0);
    if (!fList->updateNewLock()) {
        enableControl(1, 1);
        return;
    }
    enableControl(1, 0);
    enableControl(3, fList->editState() != 0);
}

// ---- size ----

GWMSizeWrapper::GWMSizeWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fList(static_cast<GWMListFeature*>(GWrapper::model())),
      fMaximum(fList->sizeMaximum()), fMinimum(fList->sizeMinimum()) {}

void GWMSizeWrapper::initialize() {
    showValue(1);
    // The low word is the upper limit, so the range is 0 to 1 and holds no font size. The arrows
    // give only a direction, and step() applies the device's limits.
    SendDlgItemMessageW(window(), controlId(1), UDM_SETRANGE, 0, MAKELPARAM(1, 0));
}

void GWMSizeWrapper::showValue(int force) {
    if (force || fList->recordChanged())
        SetDlgItemInt(window(), controlId(0), static_cast<WORD>(fList->size()), FALSE);
}

LRESULT GWMSizeWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The typed size is judged when the edit loses the focus, not at each key. showValue then puts
    // the accepted size back, which replaces a rejected entry.
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(0) && HIWORD(wParam) == EN_KILLFOCUS) {
        takeTyped();
        showValue(1);
        return 1;
    }
    if (message == WM_VSCROLL && (LOWORD(wParam) == SB_LINEUP || LOWORD(wParam) == SB_LINEDOWN)) {
        step(LOWORD(wParam) == SB_LINEUP ? 1 : -1);
        return 1;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (change->hdr.idFrom != controlId(1) || change->hdr.code != UDN_DELTAPOS)
            return 0;
        // Only the sign of the change counts, so accelerated arrows still move one size at a time.
        step(change->iDelta > 0 ? 1 : -1);
        return 1;
    }
    return 0;
}

// With a range of 8 to 300, a typed 5 becomes 8, while 0, 301 or letters leave the size as it was.
void GWMSizeWrapper::takeTyped() {
    const long long typed = decimal(itemText(window(), controlId(0), kSizeChars));
    if (typed >= 1 && typed <= fMaximum)
        fList->setSize(static_cast<SHORT>(std::max<long long>(typed, fMinimum)));
}

// Takes the typed number first, so that 20 typed over an old 12 steps up to 21 and not 13.
// std::clamp requires the minimum to be no greater than the maximum.
void GWMSizeWrapper::step(int delta) {
    takeTyped();
    const int next = std::clamp(fList->size() + delta, static_cast<int>(fMinimum), static_cast<int>(fMaximum));
    fList->setSize(static_cast<SHORT>(next));
    showValue(1);
}

// ---- angle ----

GWMAngleWrapper::GWMAngleWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table),
      fList(static_cast<GWMListFeature*>(GWrapper::model())),
      fPaper(fList->context()) {}

void GWMAngleWrapper::initialize() {
    // Here the range is the real one, 0 to 360, and the arrows' position is the angle itself.
    SendDlgItemMessageW(window(), controlId(4), UDM_SETRANGE, 0, MAKELPARAM(kMaximum, 0));
    SendDlgItemMessageW(window(), controlId(4), UDM_SETBUDDY,
                        reinterpret_cast<WPARAM>(GetDlgItem(window(), controlId(3))), 0);
}

int GWMAngleWrapper::paperWidth() {
    const auto size = fPaper.paperSize();
    return size ? size->width : 0;
}

SHORT GWMAngleWrapper::diagonalAngle() {
    const auto size = fPaper.paperSize();
    if (!size || size->width <= 0)
        return 0;
    // Paper 210 wide and 297 high gives 54.7 degrees, which the cast cuts to 54. The double cast
    // keeps the quotient from being an integer division.
    return static_cast<SHORT>(std::atan(static_cast<double>(size->height) / size->width) * kDegreesPerRadian);
}

void GWMAngleWrapper::showValue(int force) {
    if (!force && !fList->recordChanged())
        return;
    const SHORT mode = fList->orientation();
    const int checkedIndex = mode == 1 ? 0 : mode == 0 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        setChecked(i, i == checkedIndex);
    const bool typed = checkedIndex == 2;
    enableControl(3, typed);
    enableControl(4, typed);
    // The diagonal is worked out from the present paper, so the number shown follows a change of
    // paper even if the record holds an older angle. Nothing is stored here.
    SHORT shown = fList->angle();
    if (mode == 1)
        shown = diagonalAngle();
    else if (mode == 0 && paperWidth() > 0)
        shown = 0;
    if (typed)
        SendDlgItemMessageW(window(), controlId(4), UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(shown), 0));
    SetDlgItemInt(window(), controlId(3), static_cast<WORD>(shown), FALSE);
}

// Reads the three buttons in order and stores mode and angle together. For a typed angle, 400 is
// cut to 360, and text that is no unsigned number keeps the angle the record had.
void GWMAngleWrapper::onCommand() {
    if (isChecked(0)) {
        fList->setOrientation(1);
        fList->setAngle(diagonalAngle());
        return;
    }
    if (isChecked(1)) {
        fList->setOrientation(0);
        fList->setAngle(0);
        return;
    }
    BOOL typed = FALSE;
    const UINT number = GetDlgItemInt(window(), controlId(3), &typed, FALSE);
    fList->setOrientation(4);
    fList->setAngle(typed ? static_cast<SHORT>(std::min<UINT>(number, kMaximum)) : fList->angle());
}

LRESULT GWMAngleWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) {
        SendDlgItemMessageW(window(), controlId(3), EM_SETSEL, 0, 0);
        fList->setOrientation(4);
        // The high word of the scroll message carries the arrows' position.
        fList->setAngle(std::min<SHORT>(static_cast<SHORT>(HIWORD(wParam)), kMaximum));
        showValue(1);
        return 1;
    }
    // showValue rewrites this edit, which sends change notifications of its own; taking them would
    // run the handler again and overwrite a half-typed number. Only the loss of focus takes the
    // text.
    if (message == WM_COMMAND && LOWORD(wParam) == controlId(3) && HIWORD(wParam) != EN_KILLFOCUS)
        return 0;
    if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->idFrom == controlId(3))
        return 0;
    if (message != WM_COMMAND && message != WM_NOTIFY)
        return 0;
    onCommand();
    showValue(1);
    return 1;
}
