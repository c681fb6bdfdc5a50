/*
 * Decides whether a paper can be fed and translates between user-defined sizes and the printer's
 * fixed paper numbers. Availability combines two parts of the device description: the paper list
 * of each tray and the pool of devices that shows which trays are installed. The translations go
 * through the names of the sizes in the context's custom paper model, matched against two constant
 * tables. A platform form code therefore passes through paperNameToId first, and only then through
 * the tray check. Nothing here changes the settings; the id helpers rewrite only the caller's
 * record.
 */
#include "ui/sheet/paper_availability.h"

#include "framework/device/custom_media_size.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/opt_media_composite.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_codes.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <string_view>

namespace {

constexpr SHORT kFirstUserPaper = 0x4000;
// Inclusive, so with 0x4000 = 16384 as the first code the range holds 1000 sizes.
constexpr DWORD kLastUserPaper = 17383;
constexpr LONG kInputDevice = 0;

struct NamedPaper {
    std::string_view name;
    SHORT paperId;
};

// In the order names are looked up; trailing blanks belong to the names.
constexpr NamedPaper kNamedPapers[] = {
    {"Executive (JIS)", 42}, {"8K", 44},
    {"16K", 43},             {"Double Post Card", 41},
    {"B5 (ISO)", 56},        {"A6", 57},
    {"A3+", 65},             {"A3 Nobi", 66},
    {"Super B", 62},         {"Envelope Japan #3 ", 59},
    {"Envelope A2 ", 50},    {"Envelope C6 ", 52},
    {"4.25x6", 63},          {"B5 ISO", 56},
    {"Double Postcard (JIS)", 71}, {"Double Japan Postcard Rotated ", 70},
    {"Japanese Postcard ", 69},    {"A6 Card", 51},
};

// The fixed ids that have a name a user-defined size can carry.
constexpr NamedPaper kReverseNames[] = {
    {"Double Post Card", 41}, {"Executive (JIS)", 42}, {"16K", 43}, {"8K", 44}, {"A6 Card", 51},
    {"B5 (ISO)", 56},         {"A6", 57},              {"Super B", 62}, {"A3+", 65}, {"A3 Nobi", 66},
    {"Japanese Postcard ", 69}, {"Double Japan Postcard Rotated ", 70}, {"Double Postcard (JIS)", 71},
};

bool isUserPaper(DWORD paperId) {
    return paperId >= static_cast<DWORD>(kFirstUserPaper) && paperId <= kLastUserPaper;
}

// The callback cannot end the walk from inside, so once a tray matches, the found flag turns the
// remaining calls into no-ops. Inactive devices are skipped together with their trays.
bool traysInstalled(const GAttributeComposite& pool, SHORT trayId) {
    bool found = false;
    pool.apply([&](const GCountedPtr& slot) {
        const auto* device = dynamic_cast<const GPaperHandlingDevice*>(slot.get());
        if (found || !device || !device->isActive() || device->deviceType() != kInputDevice)
            return;
        const auto trays = device->createIterator();
        while (!found && trays->advance()) {
            const auto* tray = dynamic_cast<const GTray*>(trays->current());
            found = tray && tray->trayId() == trayId;
        }
    });
    return found;
}

bool listsPaper(const GOptMediaComposite& entry, SHORT paperId) {
    // Must come before the user-size rule, or a tray that lists no paper would accept every
    // user-defined size.
    if (entry.count() == 0)
        return false;
    if (paperId >= kFirstUserPaper)
        return true;
    for (DWORD i = 0; i < entry.count(); ++i)
        if (entry.entryAt(static_cast<LONG>(i)) == paperId)
            return true;
    return false;
}

}  // namespace

int GPaperAvailability::isSizeAvailable(SHORT paperId) {
    if (!fContext)
        return 1;
    const GSettingsView device = fContext->deviceView();
    const GAttributeComposite* entries = device.findComposite(setting::trayPaperList);
    if (!entries)
        return 1;
    // The two missing collections answer differently: without paper lists nothing restricts the
    // size, but without a pool no tray can count as installed.
    const GAttributeComposite* pool = device.findComposite(setting::paperHandlingPool);
    if (!pool)
        return 0;
    bool available = false;
    entries->apply([&](const GCountedPtr& slot) {
        const auto* entry = dynamic_cast<const GOptMediaComposite*>(slot.get());
        // Testing the flag first keeps a later tray that lacks the paper from overwriting a match.
        if (!available && entry && traysInstalled(*pool, entry->trayId()))
            available = listsPaper(*entry, paperId);
    });
    return available ? 1 : 0;
}

// Widening through WORD avoids sign extension, and both sides of the comparison must do it alike:
// code -1 becomes 65535 on each. An unchanged id means an ordinary form or a user size without a
// known name, and is checked as it came. A size named "A6" becomes 57 instead, which paperForm
// must turn back into a form id, because the tray lists hold form ids.
int GPaperAvailability::isFormAvailable(SHORT code) {
    GPaperIdRecord paper{static_cast<DWORD>(static_cast<WORD>(code))};
    paperNameToId(paper, fContext);
    if (paper.paperId == static_cast<DWORD>(static_cast<WORD>(code)))
        return isSizeAvailable(code);
    const SHORT form = printercode::paperForm(static_cast<SHORT>(paper.paperId));
    return form != 0 ? isSizeAvailable(form) : 0;
}

SHORT printerPaperOf(SHORT code, GUIContext* context) {
    GPaperIdRecord paper{static_cast<DWORD>(static_cast<WORD>(code))};
    // The two numberings overlap in small values, so the branch is taken on the original code;
    // after paperNameToId the id is already a printer number and must not be translated again.
    if (!isUserPaper(paper.paperId))
        return printercode::printerPaper(code);
    paperNameToId(paper, context);
    return static_cast<SHORT>(paper.paperId);
}

void paperNameToId(GPaperIdRecord& paper, GUIContext* context) {
    const GCustomPaperModel* model = context ? context->customPaperModel() : nullptr;
    if (!model || !isUserPaper(paper.paperId))
        return;
    const GCustomMediaSize* size = model->sizeFor(static_cast<SHORT>(paper.paperId));
    if (!size)
        return;
    const std::string_view name = size->name().view();
    // The comparison is exact, trailing blank included: "Envelope C6 " gives 52, while the same
    // name without the blank leaves the id alone. Two spellings, "B5 (ISO)" and "B5 ISO", both
    // lead to 56.
    for (const NamedPaper& named : kNamedPapers) {
        if (named.name == name) {
            paper.paperId = static_cast<DWORD>(named.paperId);
            return;
        }
    }
}

// Not a full inverse of paperNameToId. Id 56 is looked up only as "B5 (ISO)", and 50, 52, 59 and
// 63 have no entry here and give 0. The ids in the table are distinct, so at most one lookup runs
// although the loop does not stop at a match. Without a context or model the id also becomes 0,
// whereas paperNameToId leaves it unchanged.
void paperIdToCustomId(GPaperIdRecord& paper, GUIContext* context) {
    const GCustomPaperModel* model = context ? context->customPaperModel() : nullptr;
    const GCustomMediaSize* size = nullptr;
    for (const NamedPaper& named : kReverseNames)
        if (model && static_cast<DWORD>(named.paperId) == paper.paperId)
            size = model->sizeNamed(named.name);
    paper.paperId = size ? static_cast<DWORD>(static_cast<WORD>(size->code())) : 0;
}

int isEnvelopePaper(SHORT paperId) {
    return (paperId >= 8 && paperId <= 16) || paperId == 50 || paperId == 52 || paperId == 59 ? 1 : 0;
}

int noFormTrayAssignments(GUIContext* context) {
    const auto* database = context ? dynamic_cast<const GFormToTrayDatabase*>(
                                         context->settingsView().findOfClass(setting::formToTrayDatabase, 1012))
                                   : nullptr;
    // Equal first and default form ids count as no assignment, and so does a missing context or
    // database.
    return database && database->firstAssignedFormId() != database->defaultFormId() ? 0 : 1;
}
