// The adaptors of the page layout whose keys drive others: a different
// first page brings the rest of the document's media and tray and the back
// cover, the back cover its own media and tray; n-up brings its page order
// and borders, and booklet printing holds n-up at one page per sheet.
#pragma once

#include "winnt40/uniform_adaptor.h"

class GPrinterInstance;

class GUseDiffFirstPageChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    GUseDiffFirstPageChoiceAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GUniformAdaptor(bridge, kKey), fInstance(instance) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    GPrinterInstance* fInstance;  // borrowed
};

class GBackCoverChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    GBackCoverChoiceAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GUniformAdaptor(bridge, kKey), fInstance(instance) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    GPrinterInstance* fInstance;  // borrowed
};

class GNUpChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GNUpChoiceAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
};

class GNUpPageOrderChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GNUpPageOrderChoiceAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}
};

class GNUpBordersChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GNUpBordersChoiceAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}
};

class GBookletPrintingChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GBookletPrintingChoiceAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
};
