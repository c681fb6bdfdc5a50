// Small rules about paper sizes that several pages share: whether a size
// can be fed from the installed trays, the user-defined sizes whose names
// stand for fixed paper ids, which ids are envelopes, and whether the user
// assigned forms to trays.
//
// Paper ids 0x4000 to 17383 are user-defined sizes, looked up through the
// custom paper model the context holds; smaller ids are the device's own
// form ids. The fixed ids of the name tables are the printer's numbers.
#pragma once

#include "platform/win32/windows_types.h"

class GUIContext;

class GPaperAvailability {
public:
    /// `context` is borrowed and outlives the record.
    void bind(GUIContext* context) { fContext = context; }
    /// 1 when some installed input tray takes the paper (any user-defined
    /// size fits a tray that lists paper at all); 1 as well when the
    /// device lists no tray papers.
    int isSizeAvailable(SHORT paperId);
    /// `isSizeAvailable` for a paper code as the platform lists its forms: a
    /// user-defined size whose name stands for a fixed paper is that paper,
    /// unavailable when this printer has no form for it.
    int isFormAvailable(SHORT code);

private:
    GUIContext* fContext = nullptr;  // borrowed
};

/// A paper id and nothing else: what the paper-id helpers rewrite.
struct GPaperIdRecord {
    DWORD paperId;
};

/// A user-defined size whose name stands for a fixed paper id becomes that
/// id; any other id stays.
void paperNameToId(GPaperIdRecord& paper, GUIContext* context);
/// A fixed paper id with a name becomes the id of the user-defined size of
/// that name; any other id, or a name no size carries, becomes 0.
void paperIdToCustomId(GPaperIdRecord& paper, GUIContext* context);
/// The printer's own number of the paper with `code` (the numbering
/// `paperNameToId` and `isEnvelopePaper` use): a form id through the one
/// translation, a user-defined size through its name; a user-defined size
/// without a known name keeps its code, a form the printer has no number for
/// gives 0.
SHORT printerPaperOf(SHORT code, GUIContext* context);
/// 1 for the envelope sizes, by the printer's numbers: 8 to 16, 50, 52 and
/// 59.
int isEnvelopePaper(SHORT paperId);
/// 1 when the edited settings hold no form-to-tray database (510) or it
/// assigns no form to any tray.
int noFormTrayAssignments(GUIContext* context);
