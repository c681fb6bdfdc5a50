// The process-wide state of the user-interface library, made by its attach
// and taken down by its detach: the platform services, the memory reserve,
// the driver server, the document-event table with its lock, the runtime
// locale and the application flags that the sibling library `pdaux32`
// reports for the calling program.
#pragma once

#include "platform/win32/module_loader.h"

#include <cstddef>

/// The attach steps in order; a step that fails undoes the earlier ones
/// and answers false.
bool attachUIModule(HMODULE module);
/// Empties the document-event table and releases what the attach made.
void detachUIModule();

/// The flags "GetAppFlags" of `pdaux32` answered at attach; 0 without it.
DWORD uiApplicationFlags();

// ---- the document-event table: printer handle to session handle ----
// A session in the table is in use by each event running on it; one that
// a DELETEDC or a repeated CREATEDCPRE ends is given back by whichever
// event lets go of it last, so no event ever works on a freed session.

/// Records `session` for `printer`, in use once by the caller; a session
/// recorded earlier for `printer` ends. Answers that earlier session when
/// nothing uses it any more (the caller closes it), else 0.
DWORD recordDocumentSession(HANDLE printer, DWORD session);
/// 1 and the session recorded for `printer`, now in use once more by the
/// caller; 0 when there is none.
int useDocumentSession(HANDLE printer, DWORD& session);
/// Lets go of one use of `session`; with `end` the session also leaves the
/// table. True when the caller must close the session now.
bool releaseDocumentSession(HANDLE printer, DWORD session, bool end);
/// The printer handles in the table.
size_t documentSessionCount();
