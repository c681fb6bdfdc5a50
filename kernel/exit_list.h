// The exit list: functions run at runtime stop, the last registered first.
// The table lives in the engine's pool and grows by 32 entries at a time.
#pragma once

using KMExitFunction = void (*)();

/// Registers `function`: 0, or -1 when the table cannot grow or the runtime
/// is not started (the function is then not registered).
int KMAtExit(KMExitFunction function);

// For the runtime: start empties the table under a new semaphore (false
// when the engine refuses one); run calls the functions; stop frees the
// table and the semaphore.
bool KMExitListStart();
void KMExitListRun();
void KMExitListStop();
