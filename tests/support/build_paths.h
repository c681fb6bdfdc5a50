#pragma once

// Where the build put the programs, libraries and data files the tests load,
// and where the source tree's data lies. A test program defines the ones it
// uses in a small source the build writes for it (pd_build_paths), so that
// no other object holds a path of this tree and a clone elsewhere takes
// them from the compiler cache. Each is an absolute path.

extern const char* const kComparePrintedPagesPath;
extern const char* const kEscapeInputsDir;
extern const char* const kExitProbePath;
extern const char* const kExtensionDir;
extern const char* const kHalfDriverPath;
extern const char* const kHostPath;
extern const char* const kJobsDir;
extern const char* const kJobScriptsDir;
extern const char* const kModelFile;
extern const char* const kModelWriter;
extern const char* const kPclxlModelFile;
extern const char* const kPdaux32Path;
extern const char* const kPdcomm32Dir;
extern const char* const kPdcomm32PartialDir;
extern const char* const kPdfnt32File;
extern const char* const kPdgr5Path;
extern const char* const kPdgr6Path;
extern const char* const kPdlock32Path;
extern const char* const kPdsmallPath;
extern const char* const kPdui5Path;
extern const char* const kPdui5Resources;
extern const char* const kPdui6Path;
extern const char* const kPostscriptModelFile;
extern const char* const kRulesDataDir;
extern const char* const kSheetsDir;
extern const char* const kSheetDataDir;
extern const char* const kSourceDir;
extern const char* const kSpoolerPath;
extern const char* const kTestAddon;
extern const char* const kTestDriverDir;
extern const char* const kUiDataDir;
extern const char* const kUiResourceFile;
extern const char* const kWin32kPath;
extern const char* const kWin32Path;
extern const char* const kWritePagesPath;
