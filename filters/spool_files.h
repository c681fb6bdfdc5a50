// The names a page spool takes in a shared temporary directory, and the
// files that jobs gone left there.
//
// A job claims a stem of its own: the device handle, the process and a
// number drawn from the system's generator, joined ("2a-4d2-9f3c01e27a"),
// by taking the stem's lock file (the stem with the lock extension) alone;
// no other user can foresee the name and make it first. The job holds that
// one file for as long as a file of the job lives, whatever the number of
// its pages. Each page's two files are named under the stem with the page
// count ("2a-4d2-9f3c01e27a-1.rpg"), and with a retry number where
// something the job may not remove stands at the name
// ("2a-4d2-9f3c01e27a-1-1.rpg"). A stem whose lock file no one holds, or
// that has none, belongs to a job that ended without removing its files:
// whoever takes its lock removes them. A document start does so for the
// user's own files of every kind of spool the directory lists (the filters'
// kinds differ in their extensions), a bounded number at a time; and where
// a directory cannot be listed, the
// stem a job claims, taking a gone job's lock over or making a new one, is
// cleared of that job's pages by their numbers, and of the leftovers at
// every name the job meets.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <string>
#include <vector>

class RWFileLock;

/// The extensions of one kind of spool's files, as narrow literals: page
/// commands, font state, the job's lock.
struct GSpoolExtensions {
    const char* page;
    const char* font;
    const char* lock;
};

/// The kinds of spool the driver keeps: one for each reordering filter,
/// and the writer's open sheet (pipeline/held_sheet.h), which claims a font
/// file's name with its page and leaves it.
namespace spoolkind {
inline constexpr GSpoolExtensions kCopies{".cpg", ".cft", ".clk"};
inline constexpr GSpoolExtensions kReverse{".rpg", ".rft", ".rlk"};
inline constexpr GSpoolExtensions kManualDuplex{".dpg", ".dft", ".dlk"};
inline constexpr GSpoolExtensions kBooklet{".pg", ".fnt", ".blk"};
inline constexpr GSpoolExtensions kSheet{".spg", ".sft", ".slk"};
inline constexpr GSpoolExtensions kAll[] = {kCopies, kReverse, kManualDuplex, kBooklet, kSheet};
}  // namespace spoolkind

class GSpoolFiles {
public:
    explicit GSpoolFiles(const GSpoolExtensions& extensions);

    /// Takes the first of `directories` that can take files (and is short
    /// enough for a page path); false when none can, `status` saying why
    /// the first cannot (`GPageSpool::kNoDirectory`, `kDirectoryRefused`).
    bool chooseDirectory(const std::vector<std::u16string>& directories, WORD& status);

    /// Removes the user's own files of the stems of every kind of spool the
    /// directory lists whose lock no one holds; a name that is not the
    /// user's own file is looked at once and left. At most a bounded number
    /// of names is acted on: the rest waits for the next start.
    void reclaimLeftovers() const;
    /// The same in the first of `directories` that can take files: what a
    /// job start does, whether or not the job spools.
    static void reclaimLeftoversIn(const std::vector<std::u16string>& directories);

    /// Claims a stem for a job of the device `handle` and holds its lock;
    /// answers 0, `GPageSpool::kNoFreeName` or `failureStatus()`.
    WORD claimJob(DWORD handle);
    /// The held lock, for every file of the job to share; null when none.
    const std::shared_ptr<RWFileLock>& jobLock() const { return fJobLock; }
    /// Lets go of this spool's hold on the lock.
    void releaseJob() { fJobLock.reset(); }

    /// Claims the two files of the page `count` under the held stem and
    /// gives their host paths; answers 0, `GPageSpool::kNoFreeName` or
    /// `failureStatus()`.
    WORD claimPage(DWORD count, std::string& pagePath, std::string& fontPath) const;

    /// The status of a file that could not be opened, made or written: no
    /// descriptor left, the user refused, else a spool failure.
    static WORD failureStatus();

private:
    /// The host form of the path of `name` in the directory.
    std::string pathOf(const std::u16string& name) const;
    /// Removes the pages left under the stem just claimed, from the first
    /// number on until one has no file.
    void removeGonePages() const;

    std::u16string fDirectory;
    std::u16string fPageExtension;
    std::u16string fFontExtension;
    std::u16string fLockExtension;
    std::u16string fJobStem;
    std::shared_ptr<RWFileLock> fJobLock;
};
