// The kit's files (RWFile) on the kernel layer's streams: installed while
// the runtime runs, so the kernel-mode library's files never touch the C
// library.
#pragma once

/// For the runtime: installs the file system and registers its removal for
/// runtime stop.
void KMFileSystemStart();
