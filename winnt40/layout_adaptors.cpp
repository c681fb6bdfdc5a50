/*
 * Carries page-layout choices between the driver's settings tree and the configuration bridge, and
 * decides which dependent choices travel with them. Each overriding method, apart from the check
 * that lets a booklet block n-up, first runs the table-driven base, then reads the setting back
 * from the tree and acts on the value found there. Dependent choices are handled by temporary
 * adaptors built on the same bridge, so a different first page leads on to the back cover, and
 * that to its own media and tray. The parent value must therefore be stored before the dependents
 * run.
 */
#include "winnt40/layout_adaptors.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/paper_adaptors.h"

namespace {

using Kind = GUniformKey::Kind;
using Quickset = GUniformKey::Quickset;
using Export = GUniformKey::Export;

// Indices into the media and tray tables of the paper adaptors, where 0 is the main choice. An
// index outside those tables falls back to 0, so a wrong number here would overwrite the main
// media or tray.
constexpr int kRestVariant = 1;
constexpr int kCoverVariant = 2;

constexpr GOptionRow kFirstPageOptions[] = {{0, u"SameFirstPage"}, {1, u"DifferentFirstPage"}};
constexpr GOptionRow kBackCoverOptions[] = {{0, u"NoBackPage"}, {1, u"UseFirstPage"}, {2, u"UseAlternateSource"}};
// The row value is the number of pages itself, not a position: "FourUp" stores 4.
constexpr GOptionRow kNUpOptions[] = {{1, u"OneUp"}, {2, u"TwoUp"}, {4, u"FourUp"}, {6, u"SixUp"}, {9, u"NineUp"},
                                      {16, u"SixteenUp"}};
constexpr GOptionRow kNUpPageOrderOptions[] = {{0, u"RightThenDown"}, {1, u"DownThenRight"}, {2, u"LeftThenDown"},
                                               {3, u"DownThenLeft"}};
constexpr GOptionRow kNUpBordersOptions[] = {{0, u"NoBorders"}, {1, u"PrintBorders"}};
constexpr GOptionRow kBookletOptions[] = {{0, u"OFF"}, {1, u"LeftEdge"}, {2, u"RightEdge"}};

// The value an import or export left in the setting of `key`, if any.
std::optional<SHORT> valueAfter(MPersistent* root, const GUniformKey& key) {
    // A null root, a missing group or setting, or one of another class gives nothing. Nothing
    // compares unequal to every number, so a test for 1 or 2 then fails, and a test for "not 1"
    // holds.
    MPersistent* group = root ? root->findById(key.group) : nullptr;
    MPersistent* item = group ? group->findById(key.setting) : nullptr;
    if (!item || !item->isKindOf(GValueAttribute::kClassNumber))
        return std::nullopt;
    return static_cast<GValueAttribute*>(item)->value();
}

}  // namespace

const GUniformKey GUseDiffFirstPageChoiceAdaptor::kKey = {
    u"printing/UseDiffFirstPageChoice", setting::jobSettingsGroup, setting::differentFirstPage, kFirstPageOptions, 254,
    Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/UseDiffFirstPageChoice"};

int GUseDiffFirstPageChoiceAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    const int answer = GUniformAdaptor::importValue(root, imported);
    // Both tests are needed: the base must have taken the option, and the stored value must be
    // DifferentFirstPage. Otherwise the dependent keys are not read. The dependents' answers are
    // dropped, so the caller learns only about the first-page choice.
    if (answer && valueAfter(root, kKey) == 1) {
        GMediaTypeAdaptor(fBridge, kRestVariant).importValue(root, imported);
        GInputBinAdaptor(fBridge, fInstance, kRestVariant).importValue(root, imported);
        GBackCoverChoiceAdaptor(fBridge, fInstance).importValue(root, imported);
    }
    return answer;
}

int GUseDiffFirstPageChoiceAdaptor::exportValue(MPersistent* root) {
    const int answer = GUniformAdaptor::exportValue(root);
    if (answer && valueAfter(root, kKey) == 1) {
        // Not null here: reading back 1 above already needed the root and this same group.
        MPersistent* job = root->findById(setting::jobSettingsGroup);
        GMediaTypeAdaptor(fBridge, kRestVariant).exportValue(job);
        GInputBinAdaptor(fBridge, fInstance, kRestVariant).exportValue(job);
        GBackCoverChoiceAdaptor(fBridge, fInstance).exportValue(root);
    }
    return answer;
}

const GUniformKey GBackCoverChoiceAdaptor::kKey = {
    u"printing/UseDiffFirstPageChoice/BackCoverChoice", setting::documentSettingsGroup, setting::backCover,
    kBackCoverOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow,
    u"printing/UseDiffFirstPageChoice/BackCoverChoice"};

int GBackCoverChoiceAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    const int answer = GUniformAdaptor::importValue(root, imported);
    // Only UseAlternateSource (2) has its own media and tray. With NoBackPage or UseFirstPage the
    // cover keys are left unread.
    if (answer && valueAfter(root, kKey) == 2) {
        GMediaTypeAdaptor(fBridge, kCoverVariant).importValue(root, imported);
        GInputBinAdaptor(fBridge, fInstance, kCoverVariant).importValue(root, imported);
    }
    return answer;
}

int GBackCoverChoiceAdaptor::exportValue(MPersistent* root) {
    const int answer = GUniformAdaptor::exportValue(root);
    if (answer && valueAfter(root, kKey) == 2) {
        GMediaTypeAdaptor(fBridge, kCoverVariant).exportValue(root->findById(setting::documentSettingsGroup));
        GInputBinAdaptor(fBridge, fInstance, kCoverVariant).exportValue(root);
    }
    return answer;
}

const GUniformKey GNUpChoiceAdaptor::kKey = {
    u"printing/NUpChoice", setting::documentSettingsGroup, setting::pagesPerSheet, kNUpOptions, 127, Kind::kTable,
    Quickset::kCopy, Export::kFirstRow, u"printing/NUpChoice"};

// A booklet decides its own pages per sheet.
int GNUpChoiceAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    // A missing booklet setting reads as off. When a booklet is on, page order and borders are
    // skipped as well. Pages per sheet ends at 1 whichever of the two choices is imported first,
    // since the booklet's import also sets it to 1.
    if (valueAfter(root, GBookletPrintingChoiceAdaptor::kKey).value_or(0) != 0)
        return 0;
    const int answer = GUniformAdaptor::importValue(root, imported);
    // Runs whatever the base answered, so order and borders can be imported although the n-up key
    // itself was not.
    GNUpPageOrderChoiceAdaptor(fBridge).importValue(root, imported);
    GNUpBordersChoiceAdaptor(fBridge).importValue(root, imported);
    return answer;
}

int GNUpChoiceAdaptor::exportValue(MPersistent* root) {
    const int answer = GUniformAdaptor::exportValue(root);
    // Order and borders mean nothing at one page per sheet. The test looks at the stored value and
    // not at the answer, so they are also exported when the setting is missing.
    if (valueAfter(root, kKey) != 1) {
        GNUpPageOrderChoiceAdaptor(fBridge).exportValue(root);
        GNUpBordersChoiceAdaptor(fBridge).exportValue(root);
    }
    return answer;
}

const GUniformKey GNUpPageOrderChoiceAdaptor::kKey = {
    u"printing/NUpChoice/NUpPageOrderChoice", setting::documentSettingsGroup, setting::nupPageOrder,
    kNUpPageOrderOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow,
    u"printing/NUpChoice/NUpPageOrderChoice"};

const GUniformKey GNUpBordersChoiceAdaptor::kKey = {
    u"printing/NUpChoice/NUpBordersChoice", setting::documentSettingsGroup, setting::nupBorders, kNUpBordersOptions,
    127, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/NUpChoice/NUpBordersChoice"};

const GUniformKey GBookletPrintingChoiceAdaptor::kKey = {
    u"printing/BookletPrintingChoice", setting::documentSettingsGroup, setting::booklet, kBookletOptions, 254,
    Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/BookletPrintingChoice"};

int GBookletPrintingChoiceAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    const int answer = GUniformAdaptor::importValue(root, imported);
    // Tests the stored value, not the answer: a booklet that was already on still forces one page
    // per sheet when this import brings nothing.
    if (valueAfter(root, kKey).value_or(0) == 0)
        return answer;
    if (GValueAttribute* pages = findValue(root, setting::documentSettingsGroup, setting::pagesPerSheet);
        pages && pages->value() != 1)
        pages->setValue(1);
    // An n-up import that ran earlier may have recorded its value in `imported`; left alone, that
    // entry would contradict the tree. With FourUp and LeftEdge both the setting and the entry go
    // from 4 to 1. No entry is added when there is none.
    if (GValueAttribute* entry = imported ? valueOf(imported->findById(setting::pagesPerSheet)) : nullptr)
        entry->setValue(1);
    return answer;
}
