#pragma once

// The libraries and data files `host install` sets a printer up with when
// the command names none: where this build put them, as absolute paths.
// The build writes them into a small source of their own (pd_build_paths),
// so that no other object holds a path of this tree and a clone elsewhere
// takes them from the compiler cache.

extern const char* const kDefaultLibrary;
extern const char* const kKernelLibrary;
extern const char* const kDefaultUiLibrary;
extern const char* const kPclxlUiLibrary;
extern const char* const kDefaultDataFile;
extern const char* const kPclxlDataFile;
extern const char* const kPostscriptDataFile;
