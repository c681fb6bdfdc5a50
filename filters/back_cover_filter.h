// Ends a document with one empty page on the back-cover paper: the paper of
// the first page ("UseFirstPage") or another source with a media type of its
// own ("UseAlternateSource"), as document setting 920 asks. When the job
// prints on both sides and the cover would otherwise land on the back of
// the last sheet, an empty page goes in front of it first.
//
// The filter keeps a deep copy of the latest page state, since the stages
// after it may change the one that travels on; the cover and the empty page
// are made from that copy. A document without pages gets no cover.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

class GState;

class GBackCoverFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GBackCoverFilter, GPeripheral, 1111)

public:
    enum CoverMode : WORD { kNoBackPage = 0, kUseFirstPage = 1, kUseAlternateSource = 2 };

    GBackCoverFilter() : GBackCoverFilter(0) {}
    explicit GBackCoverFilter(const DWORD& objectId) : WithVersionOnly(objectId) {}
    /// The stage part; no page state, no per-job values.
    GBackCoverFilter(const GBackCoverFilter& other) : WithVersionOnly(other) {}

    bool equalContents(const MPersistent* other) const override;
    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    bool transformsByKindAlone() const override { return true; }
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    DWORD featureFlags() const override { return 0; }
    /// Reads the cover settings and decides whether the stage works for
    /// the job; answers 0.
    WORD handleDocumentStart(GDocumentStart* start) override;

private:
    void notePage(GCommand* pageStart);
    /// The commands in front of the document end, then the end itself.
    GCommand* finishDocument(GCommand* end);
    GState* copyOfLastPage() const;

    GCountedRef fLastPageState;
    LONG fPageCount = 0;
    WORD fCoverMode = kNoBackPage;
    WORD fDuplex = 0;
    WORD fCoverSource = 0;
    RWCString fCoverMediaName;
    SHORT fCurrentMediaId = 0;
    WORD fCurrentSource = 0;
    RWCString fCurrentMediaType;
    LONG fManualDuplexPrinter = 0;
};
