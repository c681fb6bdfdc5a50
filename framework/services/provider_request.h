// An object a provider makes for a printer instance above the channels (the
// request of automatic configuration): it remembers the provider that made
// it, the printer instance and the printer's name, and carries two narrow
// strings, the second of which names the printer's model. It is run once over
// a settings tree and deleted by whoever asked the provider for it.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class GPrinterInstance;
class GProvider;
class MPersistent;

class GProviderRequest {
public:
    /// Borrows the provider and the printer instance (either may be null).
    GProviderRequest(GProvider* provider, GPrinterInstance* instance, const std::u16string& printerName)
        : fProvider(provider), fInstance(instance), fPrinterName(printerName) {}
    virtual ~GProviderRequest() = default;
    GProviderRequest(const GProviderRequest&) = delete;
    GProviderRequest& operator=(const GProviderRequest&) = delete;

    virtual bool isValid() const = 0;
    virtual const std::string& firstString() const { return fFirst; }
    virtual const std::string& modelName() const { return fModelName; }
    /// Applies the request to `settings`; a 16-bit status, 0 on success.
    virtual WORD run(MPersistent* settings, int checkModel) = 0;

    GProvider* provider() const { return fProvider; }
    GPrinterInstance* instance() const { return fInstance; }
    const std::u16string& printerName() const { return fPrinterName; }

protected:
    void setModelName(const std::string& name) { fModelName = name; }

private:
    GProvider* fProvider;
    GPrinterInstance* fInstance;
    std::u16string fPrinterName;
    std::string fFirst;
    std::string fModelName;
};
