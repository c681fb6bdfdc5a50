// The stage at the head of a device's pipeline. It holds the PJL stage (id
// 106) and the page-description writer (id 101) as children, binds the
// output channel at document start, and routes each command: a document
// start to the PJL stage and then the writer, a page end, document end or
// job abort to the writer and then the PJL stage, anything else to the
// writer alone. Before it routes a command, the command passes once through
// the filter chain (the child composite with id 109), and what the filters
// answer is routed, a composite's children one by one, without passing
// through the filters again. All its stages share one working and one
// initial attribute set.
#pragma once

#include "framework/settings/setting_ids.h"
#include "pipeline/peripheral_composite.h"

class GPrinter : public GPeripheralComposite {
    PD_PERSISTENT_CLASS(GPrinter, GPeripheralComposite, 761)

public:
    GPrinter();
    explicit GPrinter(const DWORD& attributeId);
    GPrinter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId);
    GPrinter(const GPrinter& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// A writer gets its stage name as attribute 373 before it joins.
    void add(MPersistent* child) override;
    /// Removing a writer takes its attribute 373 out of the shared set.
    MPersistent* remove(const MPersistent* child) override;

    GCommand* process(GCommand* command) override;
    GCommand* transform(GCommand* command) override;
    /// The printer stage never dispatches attributes to itself.
    void applyAttributes(DWORD) override {}
    void configurationChanged(GPeripheral* stage) override;

    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) override { return 0; }
    WORD handlePageEnd(GPageEnd* end) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handleLynxel(GPeripheral* writer) override { return installStage(writer, setting::writerStage); }
    WORD handlePcl5e(GPeripheral* writer) override { return installStage(writer, setting::writerStage); }
    WORD handlePostScript(GPeripheral* writer) override { return installStage(writer, setting::writerStage); }
    WORD handlePjl(GPeripheral* pjl) override { return installStage(pjl, setting::pjlStage); }

    virtual int isPrinterModeOne() const { return fPrinterMode == 1; }
    GPeripheral* pjlStage() const { return fPjlStage; }
    GPeripheral* writerStage() const { return fWriterStage; }
    GPeripheral* filterChain() const { return fFilterChain; }

private:
    GPeripheral* childWithId(DWORD id) const;
    void findStages();
    void shareAttributeSets();
    WORD installStage(GPeripheral* stage, DWORD stageId);
    /// Has `stage` apply the command's bundle and then process the command.
    GCommand* applyAndProcess(GPeripheral* stage, GCommand* command);
    GCommand* routeDocumentStart(GCommand* command);
    GCommand* routeToWriterThenPjl(GCommand* command, bool applyBundle);
    GCommand* routeToWriter(GCommand* command);
    /// Turns a handler's nonzero status into an error command.
    static GCommand* failed(WORD status, GCommand* command);

    LONG fPrinterMode = 2;
    GPeripheral* fPjlStage = nullptr;     // one of the children
    GPeripheral* fWriterStage = nullptr;  // one of the children
    GPeripheral* fFilterChain = nullptr;  // one of the children
    /// Set while the filters' answer is being routed, so that the
    /// composite's children are not filtered a second time.
    bool fRouting = false;
};
