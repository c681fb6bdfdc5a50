// One exchange of settings with the configuration-management library: an
// import writes the library's installed options and document settings into
// the settings tree (the document settings also into the Quick Set
// "DMCQuickset", stored when the exchange ends), an export writes the tree
// back. The exchange owns its bridge and its collected values; it borrows
// the tree and the printer instance, which must outlive it. One thread.
#pragma once

#include "winnt40/dmc_bridge.h"

#include <functional>
#include <memory>
#include <string>

class GAttributeComposite;
class GPrinterInstance;
class GSettingsKeyAdaptor;
class MPersistent;

class GDMCSettingsExchange {
public:
    /// Loads the library from `libraryDirectory`, by default the
    /// user-interface library's own directory.
    GDMCSettingsExchange(MPersistent* root, GPrinterInstance* instance, const std::u16string& libraryDirectory = {});
    virtual ~GDMCSettingsExchange();
    GDMCSettingsExchange(const GDMCSettingsExchange&) = delete;
    GDMCSettingsExchange& operator=(const GDMCSettingsExchange&) = delete;

    /// The installed options ("physical"): 1 when the library listed them.
    virtual int importPhysical();
    /// The document settings ("printing"): 1 when the library listed them.
    virtual int importPrinting();
    /// Writes every feature the library lists under `context`: 1 when listed.
    virtual int exportContext(const std::u16string& context);
    virtual int runImport(const std::u16string& printerName, int mode) = 0;
    /// Non-zero when the printer's registry marks its settings stale or has
    /// no key for it; settles the name the library is handed.
    virtual int isStale();
    /// Splits "\\server\queue,port" into the names the library and the
    /// registry know the printer by.
    virtual void setPrinterName(const std::u16string& name);
    /// 1 when the last auto-configuration of the printer succeeded.
    virtual int isAutoConfigured();
    /// Stores `composite` as the printer's named object "DMCQuickset"; 1
    /// for null, else the store's answer.
    virtual int saveDMCQuickset(const MPersistent* composite);

    const std::u16string& exchangePrinterName() const { return fExchangePrinterName; }
    const std::u16string& shortName() const { return fShortName; }
    const std::u16string& fullName() const { return fFullName; }
    const std::u16string& connectionName() const { return fConnectionName; }
    int printingImported() const { return fPrintingImported; }
    const GAttributeComposite& importedValues() const { return *fImported; }

protected:
    using AdaptorCall = std::function<int(GSettingsKeyAdaptor&)>;
    /// Lists the features of `context` and calls `each` on an adaptor for
    /// every feature that has one, after `first` when the listing answered
    /// 1; answers what the listing answered.
    int32_t forEachFeature(const std::u16string& context, const AdaptorCall& each,
                           const std::function<void()>& first = {});
    /// After a document-settings import: 300 or 600 dots per inch by the
    /// quality and media, and the photo-media flag.
    void adjustResolutionForMedia();

    MPersistent* fRoot;  // borrowed
    std::u16string fExchangePrinterName;
    int fMode = 0;
    int fReserved = 0;
    std::unique_ptr<GDMCBridge> fBridge;
    const std::u16string fDriverContext = u"DMC_DRIVER";
    std::u16string fConnectionName;
    std::u16string fShortName;
    std::u16string fFullName;
    std::u16string fShortNameCopy;
    GPrinterInstance* fInstance;  // borrowed
    int fPrintingImported = 0;
    std::unique_ptr<GAttributeComposite> fImported;
};

/// The exchange the per-printer UI object runs for one import or export.
class GDMCPrinterExchange : public GDMCSettingsExchange {
public:
    using GDMCSettingsExchange::GDMCSettingsExchange;

    /// Mode 0 imports installed options, then document settings; mode 2
    /// only document settings. 0 when nothing could be imported.
    int runImport(const std::u16string& printerName, int mode) override;
    /// Writes the printer's settings under "factory/physical" and
    /// "factory/printing".
    int exportFactorySettings(const std::u16string& printerName);
};
