// The configuration-management library as the tests and the host stand it
// up: what it answers comes from a text file, and every call is logged.
//
// The file (named by PD_DMC_FILE, else pdcomm32.txt in the state directory)
// holds one statement a line; '#' starts a comment line:
//   KEY=OPTION        the feature KEY ("printing/Orientation") and its
//                     option; the features of a context are listed in file
//                     order (only keys with one slash are listed)
//   lock KEY=VALUE    the feature attribute "lock" of KEY
//   refuse KEY        DMCSetExport refuses KEY
//   refuse start      DMCStartConfig and DMCStartExport answer 0
// A line that is none of these is passed over (dmc_statements.h).
#pragma once

#include <string>
#include <vector>

/// One line per call ("DMCSetContext printing/Orientation"); a buffer that
/// did not arrive filled with 0x2020 and ending in 0 adds a line starting
/// with "unprepared".
using DMCCallLog = std::vector<std::string>;

/// The exports a test reaches with GetProcAddress.
using DMCCallLogFunction = DMCCallLog* (*)();
/// The (key, option) pairs written by DMCSetExport and accepted, in order.
using DMCExportsFunction = std::vector<std::pair<std::string, std::string>>* (*)();
/// A non-zero seed makes every answer a pseudo-random one (within the
/// buffers handed in); 0 answers from the file again.
using DMCMutateFunction = void (*)(unsigned seed);
