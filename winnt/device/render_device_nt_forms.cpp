// Variable-data forms on the printer's disk: with the PostScript writer an
// application stores a page fragment in a file on the printer once and
// places it on pages any number of times. The device writes the PostScript
// that stores, places and deletes each form and keeps the names it
// defined.
//
// A form's name becomes part of a file name and of PostScript names, so
// only names that are safe in both are kept; any other name, and a name
// already defined, is replaced by one of the device's own making, which the
// end of the definition hands back to the application.
#include "winnt/device/render_device_nt.h"

#include "framework/core/fixed_decimal.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/job_commands.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr WORD kRecordTag = 76;
constexpr size_t kNameOffset = 4;
constexpr size_t kNameArea = 33;
constexpr size_t kLongestName = 32;
constexpr size_t kMarkOffset = 36;
constexpr WORD kEndedMark = 0x0600;
constexpr size_t kIntentOffset = 38;
constexpr size_t kBoxOffset = 40;
constexpr size_t kMatrixOffset = 52;

// Stages that reorder, lay out or scale pages: a form drawn through them
// would land on the wrong sheet or at the wrong size.
constexpr DWORD kFeaturesAgainstForms = 0x4 | 0x10 | 0x20;
constexpr LONG kMaskUnknown = -1;
constexpr LONG kDownloadFormProcedures = 19;

constexpr std::string_view kFormDirectory = "%disk0%ZQ_VDP1.0/";
constexpr std::string_view kEndMarker = "%%VDP_ENDFORM\n";

// The capabilities of set 750 in the order of the mask's bits.
constexpr std::array<DWORD, 11> kMaskCapabilities = {1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10};

WORD renderDeviceNTFormsWordAt(const BYTE* record, size_t offset) {
    WORD value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

SHORT shortAt(const BYTE* record, size_t offset) {
    return static_cast<SHORT>(renderDeviceNTFormsWordAt(record, offset));
}

/// The bytes of the record's name area up to its NUL (all 33 without one).
std::string renderDeviceNTFormsNameOf(const BYTE* record) {
    const auto* area = reinterpret_cast<const char*>(record + kNameOffset);
    const void* end = std::memchr(area, 0, kNameArea);
    return std::string(area, end ? static_cast<const char*>(end) : area + kNameArea);
}

/// Printable ASCII without what ends a PostScript name or a file name
/// part: a name of these goes into the text as it is.
bool isNameCharacter(char c) {
    return c >= '!' && c <= '~' && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos;
}

bool isFitName(std::string_view name) {
    if (name.empty() || name.size() > kLongestName)
        return false;
    for (const char c : name) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

std::string formFile(std::string_view name) {
    return std::string(kFormDirectory) + std::string(name) + ".ps";
}

std::string removeText(std::string_view name) {
    return "(" + formFile(name) + ")" + " deletefile\n";
}

std::string defineText(std::string_view name, WORD intent, const std::array<SHORT, 4>& box) {
    std::string text =
        "            /STORE % <pathname> store -\n"
        "            {\n"
        "                /tempstr 2024 string def\n"
        "                /tmpfile exch (w)file def\n"
        "                /srcfile currentfile 0 (%%VDP_ENDFORM) /SubFileDecode filter def\n"
        "                {\n"
        "                    srcfile tempstr readstring\n"
        "                    {tmpfile exch writestring}\n"
        "                    {dup length 0 ne\n"
        "                        {tmpfile exch writestring}\n"
        "                        {pop}ifelse\n"
        "                        tmpfile flushfile tmpfile closefile\n"
        "                        srcfile closefile exit\n"
        "                    }ifelse\n"
        "                }loop\n"
        "            } bind def\n"
        "            \n"
        "            /nfexec { /Form findresource /ZQ_execform where {pop ZQ_execform}\n"
        "                {execform}ifelse } bind def\n"
        "            \n"
        "            /";
    text += name;
    text += "\n<<\n /FormType 1\n /Matrix [ 1 0 0 1 0 0 ]\n /FormIntent ";
    text += std::to_string(intent);
    text += "\n  /PaintProc\n {\n    begin\n     1 dict begin\n     gsave\n     (";
    text += formFile(name);
    text += ") run\n     grestore\n     end\n    end\n } bind\n /BBox [ ";
    for (const SHORT value : box)
        text += std::to_string(value) + " ";
    text += "]\n>> /Form defineresource pop\n(";
    text += formFile(name);
    text += ") STORE\n";
    text += "\n  /showpage {} def\n";
    return text;
}

}  // namespace

WORD GRenderDeviceNT::sendFormText(const std::string& text) {
    if (const WORD status = startPendingDocument())
        return status;
    const MPersistent* writer = pdlWriter();
    return sendDrawingCommand(std::make_unique<GPassThroughCommand>(
        reinterpret_cast<const BYTE*>(text.data()), static_cast<WORD>(text.size()), writer ? writer->isA() : 0, 0));
}

// The mask is computed once a job; a mask of 0 (the printer stores no
// forms, or pass-through is not allowed) leaves forms unavailable from the
// first call on, so no definition can begin that could not be ended.
WORD GRenderDeviceNT::formsAvailable() {
    fFormsAvailable = 0;
    if (!documentSettings())
        setDocumentSettings(createDocumentSettings().release());
    const MPersistent* group = settingsGroup(setting::documentSettingsGroup);
    const MPersistent* onDisk = group ? group->findById(setting::formsOnPrinterDisk) : nullptr;
    if (!onDisk || !onDisk->isKindOf(GValueAttribute::kClassNumber) ||
        static_cast<const GValueAttribute*>(onDisk)->value() == 0)
        return 0;
    if (chainFeatureFlags() & kFeaturesAgainstForms)
        return 0;
    if (fFormMask == kMaskUnknown) {
        fFormMask = 0;
        const MPersistent* root = configuration();
        const MPersistent* capabilities = root ? root->findById(setting::capabilitiesGroup) : nullptr;
        const MPersistent* set = capabilities ? capabilities->findById(setting::formStorageCapabilities) : nullptr;
        const bool allowed = isPostScriptWriter() || isPassThroughMode();
        if (allowed && set && set->isKindOf(GCapabilities::kClassNumber)) {
            // Capability 0: the printer has no disk to keep forms on.
            const auto* bits = static_cast<const GCapabilities*>(set);
            for (size_t i = 0; i < kMaskCapabilities.size() && !bits->isSet(0); ++i)
                fFormMask |= bits->isSet(kMaskCapabilities[i]) ? LONG{1} << i : 0;
        }
    }
    fFormsAvailable = fFormMask != 0 ? 1 : 0;
    return fFormsAvailable;
}

WORD GRenderDeviceNT::checkFormName(BYTE* name) {
    const auto* area = reinterpret_cast<const char*>(name);
    const void* end = std::memchr(area, 0, kNameArea);
    fRequestedForm.assign(area, end ? static_cast<const char*>(end) : area + kNameArea);
    if (isFitName(fRequestedForm) && !fForms.contains(fRequestedForm))
        return 1;
    const std::string made = fForms.nextGeneratedName();
    std::memcpy(name, made.c_str(), made.size() + 1);
    return 1;
}

// A new definition while one is open means the open one never ends: it is
// given up, and the new one refused, as no definition begins inside another.
WORD GRenderDeviceNT::defineForm(BYTE* record) {
    if (fFormOpen) {
        abandonForm();
        return 0;
    }
    if (!record || renderDeviceNTFormsWordAt(record, 0) != kRecordTag || !formsAvailable())
        return 0;
    std::array<BYTE, kNameArea> name{};
    std::memcpy(name.data(), record + kNameOffset, kNameArea);
    if (!checkFormName(name.data()))
        return 0;
    fPendingForm = reinterpret_cast<const char*>(name.data());
    fForms.add(fPendingForm);
    const WORD asked = renderDeviceNTFormsWordAt(record, kIntentOffset);
    const WORD intent = asked >= 1 && asked <= 3 ? asked : 0;
    const std::array<SHORT, 4> box = {shortAt(record, kBoxOffset), shortAt(record, kBoxOffset + 2),
                                      shortAt(record, kBoxOffset + 4), shortAt(record, kBoxOffset + 6)};
    WORD status = sendFormText(defineText(fPendingForm, intent, box));
    if (status == 0)
        status = sendDrawingCommand(std::make_unique<GDownloadHeaderCommand>(kDownloadFormProcedures, 0));
    if (status) {
        fForms.remove(fPendingForm);
        return 0;
    }
    fFormOpen = 1;
    return 1;
}

WORD GRenderDeviceNT::endForm(const BYTE* record, BYTE* output) {
    if (output && record && renderDeviceNTFormsWordAt(record, 0) == kRecordTag && fFormOpen && formsAvailable() &&
        renderDeviceNTFormsNameOf(record) == fRequestedForm && fForms.contains(fPendingForm) &&
        sendFormText(std::string(kEndMarker)) == 0) {
        std::memset(output + kNameOffset, 0, kNameArea);
        std::memcpy(output + kNameOffset, fPendingForm.c_str(), fPendingForm.size() + 1);
        const WORD mark = kEndedMark;
        std::memcpy(output + kMarkOffset, &mark, sizeof mark);
        std::memcpy(output, &kRecordTag, sizeof kRecordTag);
        fFormOpen = 0;
        return 1;
    }
    abandonForm();
    return 0;
}

// The printer goes on storing into the form's file until it reads the end
// marker: a form left open would swallow every later page. Its file holds
// only a part of what the application meant, so it goes too.
void GRenderDeviceNT::abandonForm() {
    if (!fFormOpen)
        return;
    fFormOpen = 0;
    fForms.remove(fPendingForm);
    if (fState != kFailed && sendFormText(std::string(kEndMarker)) == 0)
        sendFormText(removeText(fPendingForm));
}

WORD GRenderDeviceNT::placeForm(const BYTE* record) {
    if (!record || fFormOpen || renderDeviceNTFormsWordAt(record, 0) != kRecordTag || !formsAvailable())
        return 0;
    const std::string name = renderDeviceNTFormsNameOf(record);
    if (!fForms.contains(name))
        return 0;
    std::string text = "gsave\n[ ";
    for (size_t i = 0; i < 6; ++i) {
        float value = 0;
        std::memcpy(&value, record + kMatrixOffset + i * sizeof value, sizeof value);
        const std::string number = formatNumber(value);
        if (number.empty())
            return 0;
        text += number + " ";
    }
    text += " ] concat\n/" + name + " nfexec\ngrestore\n";
    return sendFormText(text) == 0 ? 1 : 0;
}

WORD GRenderDeviceNT::removeForm(const BYTE* record) {
    if (!record || renderDeviceNTFormsWordAt(record, 0) != kRecordTag || !formsAvailable())
        return 0;
    const std::string name = renderDeviceNTFormsNameOf(record);
    if (!fForms.contains(name) || sendFormText(removeText(name)) != 0)
        return 0;
    fForms.remove(name);
    return 1;
}

WORD GRenderDeviceNT::formCapabilities(WORD* mask) {
    if (!mask || !formsAvailable())
        return 0;
    *mask = static_cast<WORD>(fFormMask);
    return 1;
}

// Four decimals, truncated, as the printer's matrices were always given;
// a value beyond 32 bits has no integer part to print.
std::string GRenderDeviceNT::formatNumber(float value) {
    const std::optional<GFixedDecimal> number = fixedDecimal(value, GDecimalRounding::kTruncate);
    if (!number || number->whole >= 2147483648U)
        return {};
    std::string text(1, number->negative ? '-' : ' ');
    if (number->whole != 0 || number->fraction == 0)
        text += std::to_string(number->whole);
    if (number->fraction != 0) {
        const std::string digits = std::to_string(number->fraction);
        text += "." + std::string(4 - digits.size(), '0') + digits;
    }
    return text + " ";
}
