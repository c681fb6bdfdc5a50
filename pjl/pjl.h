// The PJL stage: it frames every job of either writer in PJL. At document
// start it writes the universal exit, the JOB line, the job's PJL settings
// and ENTER LANGUAGE straight to the job's output channel, ahead of the
// writer's bytes; at document end the extension lines, the EOJ line and a
// closing universal exit. Only document starts, document ends and job
// aborts concern it; with document attribute 579 set to 0 it lets even
// those through untouched.
//
// The channel is the one the document start carries (borrowed), or one the
// stage makes itself (owned, closed at document end). The clock and the OS
// record come from the platform services, so tests can pin both.
#pragma once

#include "graphics/state.h"
#include "pipeline/peripheral_composite.h"

#include <string>

class GDocumentCommand;
class GOutputChannel;

class GPJL : public GPeripheralComposite {
    PD_PERSISTENT_CLASS(GPJL, GPeripheralComposite, 769)

public:
    GPJL();
    explicit GPJL(const DWORD& attributeId);
    GPJL(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
         const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    GPJL(const GPJL& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    GCommand* process(GCommand* command) override;

    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handleMedia(GMedia* media) override;

    /// The job name of the current document, as the JOB line sent it.
    const std::string& jobName() const { return fJobName; }
    const GState& mediaList() const { return fMediaList; }
    /// The object with `id` in the stage's configuration, or in that of a
    /// stage holding it; null when none has it.
    MPersistent* configurationObject(DWORD id) const;
    /// Empties the media list.
    void forgetMedia() { fMediaList.clear(); }

private:
    void addBundleStates(bool onlyMissing);
    /// Whether the command is one the stage frames, with framing on.
    bool frames(GCommand* command);
    /// The attached stages see the command; answers the status of an error
    /// one of them made of it.
    WORD passToAttachedStages(GDocumentCommand* command);
    /// Writes the job language's end of the job: the universal exit, the
    /// end-of-job line and, unless the printer wants none, the closing exit.
    WORD writeFooter(GOutputChannel& channel);

    GState fMediaList;
    std::string fJobName;
};
