// The names a page spool takes in a shared temporary directory, and the
// files that jobs gone left there.
//
// A job claims a stem of its own: the device handle, the process and a
// number drawn from the system's generator, joined ("2a-4d2-9f3c01e27a"),
// by taking the stem's lock file (the stem with the lock extension) alone;
// no other user can foresee the name and make it first. Beside the lock it
// makes its folder (the stem with the folder extension), exclusively, its
// user's alone, and holds it open: every file of the job is made, opened
// and removed in that folder through the held directory, so no other user
// can put anything at a name the job opens again. The job holds the lock
// and the folder for as long as a file of the job lives, whatever the
// number of its pages; the folder goes first, empty. Each page's two files
// are named in the folder with the page count ("1.rpg"), and with a retry
// number where something the job may not remove stands at the name
// ("1-1.rpg"). A stem whose lock file no one holds, or that has none, and
// whose folder no one holds, belongs to a job that ended without removing
// its files: whoever takes its lock and its folder removes them. The hold on
// the folder decides: in a directory without the sticky bit any user may
// remove the lock file's name of a job that runs, but no other user can
// open the folder, let alone take or undo its hold. A document start does so for the user's own
// folders of every kind of spool the directory lists (the filters' kinds
// differ in their extensions), a bounded number of names at a time; and
// where a directory cannot be listed, the job that draws a gone job's stem
// again takes its folder over and clears it of that job's pages by their
// numbers, and of the leftovers at every name the job meets.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <string>
#include <vector>

class RWFileLock;

/// The extensions of one kind of spool's names, as narrow literals: page
/// commands, font state, the job's lock, the job's folder.
struct GSpoolExtensions {
    const char* page;
    const char* font;
    const char* lock;
    const char* folder;
};

/// The kinds of spool the driver keeps: one for each reordering filter,
/// and the writer's open sheet (pipeline/held_sheet.h), which claims a font
/// file's name with its page and leaves it.
namespace spoolkind {
inline constexpr GSpoolExtensions kCopies{".cpg", ".cft", ".clk", ".cdr"};
inline constexpr GSpoolExtensions kReverse{".rpg", ".rft", ".rlk", ".rdr"};
inline constexpr GSpoolExtensions kManualDuplex{".dpg", ".dft", ".dlk", ".ddr"};
inline constexpr GSpoolExtensions kBooklet{".pg", ".fnt", ".blk", ".bdr"};
inline constexpr GSpoolExtensions kSheet{".spg", ".sft", ".slk", ".sdr"};
inline constexpr GSpoolExtensions kAll[] = {kCopies, kReverse, kManualDuplex, kBooklet, kSheet};
}  // namespace spoolkind

class GSpoolFiles {
public:
    explicit GSpoolFiles(const GSpoolExtensions& extensions);

    /// Takes the first of `directories` that can take files (and is short
    /// enough for a page path); false when none can, `status` saying why
    /// the first cannot (`GPageSpool::kNoDirectory`, `kDirectoryRefused`).
    bool chooseDirectory(const std::vector<std::u16string>& directories, WORD& status);

    /// Removes the user's own folders (and their files) and lock files of
    /// the stems of every kind of spool the directory lists whose lock and
    /// folder no one holds; a name that is not the user's own is looked at once and
    /// left. At most a bounded number of names is acted on: the rest waits
    /// for the next start.
    void reclaimLeftovers() const;
    /// The same in the first of `directories` that can take files: what a
    /// job start does, whether or not the job spools.
    static void reclaimLeftoversIn(const std::vector<std::u16string>& directories);

    /// Claims a stem for a job of the device `handle` and holds its lock and
    /// its folder; answers 0, `GPageSpool::kNoFreeName` or `failureStatus()`.
    WORD claimJob(DWORD handle);
    /// The hold on the lock and the folder, for every file of the job to
    /// share; null when none.
    const std::shared_ptr<RWFileLock>& jobLock() const { return fJobLock; }
    /// Lets go of this spool's hold on the lock.
    void releaseJob() { fJobLock.reset(); }

    /// Claims the two files of the page `count` in the held folder and
    /// gives their host paths; answers 0, `GPageSpool::kNoFreeName` or
    /// `failureStatus()`.
    WORD claimPage(DWORD count, std::string& pagePath, std::string& fontPath) const;

    /// The status of a file that could not be opened, made or written: no
    /// descriptor left, the user refused, else a spool failure.
    static WORD failureStatus();

private:
    /// The host form of the path of `name` in the directory.
    std::string pathOf(const std::u16string& name) const;
    /// The host form of the path of `name` in the job's folder.
    std::string pagePathOf(const std::u16string& name) const;
    /// Removes the files of a gone job's folder whose lock was just taken,
    /// and the folder; answers how many files it found there.
    size_t removeFolder(const std::string& name) const;
    /// Removes the pages left in the folder just taken over, from the first
    /// number on until one has no file that goes.
    void removeGonePages() const;

    std::u16string fDirectory;
    std::u16string fPageExtension;
    std::u16string fFontExtension;
    std::u16string fLockExtension;
    std::u16string fFolderExtension;
    std::u16string fJobFolder;
    std::shared_ptr<RWFileLock> fJobLock;
};
