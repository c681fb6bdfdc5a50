/*
 * Moves settings between the settings tree and the configuration-management library. Both
 * directions follow one path: a session is opened on the bridge, forEachFeature splits the
 * library's feature list into names, and the adaptor made for a name imports or exports its value.
 * An import first works out the printer's names and checks the registry for staleness, because
 * that check also picks the name the session is opened with. Imported values also go to fImported,
 * which the destructor may store.
 */
#include "winnt40/dmc_settings_exchange.h"

#include "framework/services/os_factory.h"
#include "framework/services/os_version.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "framework/settings/string_attribute.h"
#include "winnt40/dmc_buffer.h"
#include "winnt40/finishing_adaptors.h"
#include "winnt40/paper_adaptors.h"
#include "winnt40/settings_key_adaptor.h"
#include "winnt40/settings_key_adaptor_factory.h"

namespace {

constexpr SHORT kAutoConfigured = 2;
// GDMCBuffer adds the final 0, so these two rooms give buffers of 1024 and 255 characters.
constexpr size_t kListRoom = 1023;
constexpr size_t kTokenRoom = 254;
constexpr int kNTFamily = 4;
constexpr const char16_t* kPrintersKey = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr const char16_t* kConnectionsKey = u"Printers\\Connections\\";
// These are indexes into mediaOptions(), so a change in that table's order must be followed here.
constexpr size_t kPhotoMediaRows[] = {30, 31, 32, 35, 36};
constexpr SHORT kFineDots = 600;
constexpr SHORT kPlainDots = 300;

std::u16string libraryDirectoryOr(const std::u16string& directory) {
    if (!directory.empty())
        return directory;
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->moduleDirectory() : std::u16string();
}

}  // namespace

GDMCSettingsExchange::GDMCSettingsExchange(MPersistent* root, GPrinterInstance* instance,
                                           const std::u16string& libraryDirectory)
    : fRoot(root),
      fBridge(std::make_unique<GDMCBridge>(libraryDirectoryOr(libraryDirectory))),
      fInstance(instance),
      fImported(std::make_unique<GAttributeComposite>(setting::importedValues)) {}

GDMCSettingsExchange::~GDMCSettingsExchange() {
    // Stored only when a document-settings adaptor reported an import. A virtual call from a
    // destructor would not reach a derived override, and the qualified name makes that plain.
    if (fPrintingImported == 1)
        GDMCSettingsExchange::saveDMCQuickset(fImported.get());
}

int32_t GDMCSettingsExchange::forEachFeature(const std::u16string& context, const AdaptorCall& each,
                                             const std::function<void()>& first) {
    GDMCBuffer list(kListRoom);
    const int32_t listed = fBridge->enumFeatures(context.c_str(), list.data());
    if (!listed)
        return listed;
    // `first` needs an answer of exactly 1; other non-zero answers still walk the list below.
    if (first && listed == 1)
        first();
    GDMCBuffer token(kTokenRoom);
    // Each round passes the same list, so moving on to the next name is left to the library, and
    // its first 0 ends the loop. A feature without an adaptor is skipped, but the token is blanked
    // all the same, since the library learns its room from it.
    while (fBridge->enumListToken(token.data(), list.data())) {
        if (const std::unique_ptr<GSettingsKeyAdaptor> adaptor =
                createSettingsKeyAdaptor(token.text(), fBridge.get(), fInstance))
            each(*adaptor);
        token.prepare();
    }
    return listed;
}

int GDMCSettingsExchange::importPhysical() {
    if (!fBridge->ready())
        return 0;
    const int32_t listed = forEachFeature(
        u"physical", [this](GSettingsKeyAdaptor& adaptor) { return adaptor.importValue(fRoot, fImported.get()); },
        [this] { GBundlesAdaptor(fBridge.get(), fInstance).importValue(fRoot, fImported.get()); });
    return listed == 1 ? 1 : 0;
}

// Any non-zero listing counts as success here, while importPhysical insists on 1. Without a
// library the bridge answers 0, which ends the import early.
int GDMCSettingsExchange::importPrinting() {
    const int32_t listed = forEachFeature(u"printing", [this](GSettingsKeyAdaptor& adaptor) {
        const int imported = adaptor.importValue(fRoot, fImported.get());
        if (imported)
            fPrintingImported = 1;
        return imported;
    });
    if (!listed)
        return 0;
    // Must follow the last feature, as it reads the quality and media the import left in the tree.
    adjustResolutionForMedia();
    return 1;
}

namespace {

// Null passes through, so nested lookups need only one check at the end.
MPersistent* itemIn(MPersistent* group, DWORD id) {
    return group ? group->findById(id) : nullptr;
}

}  // namespace

void GDMCSettingsExchange::adjustResolutionForMedia() {
    MPersistent* document = itemIn(fRoot, setting::documentSettingsGroup);
    MPersistent* job = itemIn(fRoot, setting::jobSettingsGroup);
    MPersistent* resolution = itemIn(document, setting::resolutionGroup);
    auto* quality = dynamic_cast<GValueAttribute*>(itemIn(document, setting::printQuality));
    auto* dotsX = dynamic_cast<GValueAttribute*>(itemIn(resolution, setting::xResolution));
    auto* dotsY = dynamic_cast<GValueAttribute*>(itemIn(resolution, setting::yResolution));
    auto* media = dynamic_cast<GStringAttribute*>(itemIn(job, setting::mediaType));
    auto* different = dynamic_cast<GValueAttribute*>(itemIn(job, setting::differentFirstPage));
    if (!quality || !dotsX || !dotsY || !media || !different)
        return;
    const std::string name(media->value().data(), media->value().length());
    // 300 dots need all three conditions. Quality 2 on "Plain" with the first-page flag at 0 gives
    // 300 on both axes; quality 1 gives 600.
    const bool draft = different->value() != 1 && quality->value() != 0 && quality->value() != 1 && name == "Plain";
    for (const size_t row : kPhotoMediaRows) {
        auto* photo = dynamic_cast<GValueAttribute*>(itemIn(document, setting::photoMedia));
        if (photo && name == mediaOptions()[row].name) {
            photo->setValue(1);
            fImported->add(photo->deepCopy());
        }
    }
    for (GValueAttribute* dots : {dotsX, dotsY}) {
        dots->setValue(draft ? kPlainDots : kFineDots);
        fImported->add(dots->deepCopy());
    }
}

int GDMCSettingsExchange::exportContext(const std::u16string& context) {
    if (!fBridge->ready())
        return 0;
    const int32_t listed = forEachFeature(
        context, [this](GSettingsKeyAdaptor& adaptor) { return adaptor.exportValue(fRoot); },
        [&] {
            if (context == u"factory/physical")
                GBundlesAdaptor(fBridge.get(), fInstance).exportValue(fRoot);
        });
    return listed == 1 ? 1 : 0;
}

int GDMCSettingsExchange::isStale() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return 1;
    // The short name is tried first, then the name with commas, and the first key that exists
    // decides alone. A missing "Stale" value reads as "FALSE". Besides its answer, this sets the
    // name startConfig receives, so it must run before it.
    if (fMode == 0 || fMode == 1) {
        for (const bool byShortName : {true, false}) {
            const std::u16string key = kPrintersKey + (byShortName ? fShortName : fConnectionName);
            if (!factory->machineRegistryKeyExists(key))
                continue;
            fExchangePrinterName = byShortName ? fShortName : fFullName;
            return factory->machineRegistryString(key + u"\\PrinterDriverData", u"Stale", u"FALSE") == u"TRUE";
        }
        return 1;
    }
    if (fMode == 2) {
        const std::u16string key = kConnectionsKey + fConnectionName;
        if (!factory->userRegistryKeyExists(key))
            return 1;
        fExchangePrinterName = fFullName;
        return factory->userRegistryString(key, u"Stale", u"FALSE") == u"TRUE";
    }
    return 0;
}

void GDMCSettingsExchange::setPrinterName(const std::u16string& name) {
    // "\\srv\laser,lpt1" is cut to "\\srv\laser"; the connection name becomes ",,srv,laser", as a
    // registry key name cannot hold a backslash, and the short name "laser". Without a comma the
    // whole name is kept.
    const std::u16string cut = name.substr(0, name.rfind(u','));
    fFullName = cut;
    fConnectionName = cut;
    for (char16_t& character : fConnectionName) {
        if (character == u'\\')
            character = u',';
    }
    const size_t backslash = cut.rfind(u'\\');
    fShortName = backslash == std::u16string::npos ? cut : cut.substr(backslash + 1);
    fShortNameCopy = fShortName;
    fExchangePrinterName = cut;
}

int GDMCSettingsExchange::isAutoConfigured() {
    MPersistent* status = fRoot ? fRoot->findById(setting::autoConfigurationStatus) : nullptr;
    return status && status->isKindOf(GValueAttribute::kClassNumber) &&
                   static_cast<GValueAttribute*>(status)->value() == kAutoConfigured
               ? 1
               : 0;
}

int GDMCSettingsExchange::saveDMCQuickset(const MPersistent* composite) {
    if (!composite)
        return 1;
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->storeObject(fInstance, u"DMCQuickset", composite) : 0;
}

// The order matters: isStale reads fMode and the names setPrinterName made, and startConfig uses
// the name isStale chose. Once startConfig has succeeded, every way out must pass endConfig.
int GDMCPrinterExchange::runImport(const std::u16string& printerName, int mode) {
    fMode = mode;
    if (!fBridge->ready())
        return 0;
    setPrinterName(printerName);
    if (isStale())
        return 0;
    if (!fBridge->startConfig(fExchangePrinterName.c_str(), fMode, fDriverContext.c_str(), fReserved))
        return 0;
    int answer = 0;
    if (mode == 0) {
        // An auto-configured printer skips the installed options and answers 1 whatever
        // importPrinting says. Otherwise the document settings are read only after importPhysical
        // answered 1.
        if (isAutoConfigured()) {
            importPrinting();
            answer = 1;
        } else {
            answer = importPhysical() ? importPrinting() : 0;
        }
    } else if (mode == 2) {
        GOSFactory* factory = GOSFactory::instance();
        const bool nt = factory && GOSVersion::family(factory->osVersion().platformCode) == kNTFamily;
        answer = nt ? 0 : importPrinting();
    }
    fBridge->endConfig();
    return answer;
}

int GDMCPrinterExchange::exportFactorySettings(const std::u16string& printerName) {
    if (!fBridge->startExport(printerName.c_str(), fDriverContext.c_str(), 1))
        return 0;
    int answer = exportContext(u"factory/physical");
    // The document settings follow only when the installed options were listed, but endExport
    // closes the session in either case.
    if (answer == 1)
        answer = exportContext(u"factory/printing");
    fBridge->endExport();
    return answer;
}
