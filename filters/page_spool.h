// What the reordering filters share: every page of a document held on disk
// (one `GCommandCompositeOnDisk` per page, its downloaded-font state in a
// second file) and handed down the chain as one replay composite at the
// end. A filter owns one spool and decides the order; the spool makes the
// files, records the page's commands, swallows what it holds and cleans up.
//
// The temporary directories are tried in their order; the first that can
// take files serves the document. There the spool claims its job's names
// and holds their one lock and the job's folder (filters/spool_files.h)
// until the last file of the document is gone; each page creates its two
// files afresh in the folder.
// A page that cannot be read back at the replay fails the job where the
// later stages read it (they answer a spool failure), so the pages are read
// once. The spool takes the process-wide spooling lock for its filter and
// gives back exactly the takes it made, never another thread's.
#pragma once

#include "framework/core/counted_ptr.h"
#include "filters/spool_files.h"
#include "pipeline/command_composite.h"
#include "pipeline/command_composite_on_disk.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GDocumentStart;
class GPageEnd;
class GPageStart;
class GPeripheral;
class GRenderDevice;
class GState;

class GPageSpool {
public:
    /// Status of a handler that could not spool.
    static constexpr WORD kSpoolFailed = 2;
    /// Every name a page could take is held by a job that runs.
    static constexpr WORD kNoFreeName = 104;
    /// No temporary directory can take files: the first is missing (or no
    /// directory), or refuses the user. The refusal is also the status of
    /// a spool file refused to the user: what stands at its name is not the
    /// file the job made there (pipeline/peripheral.cpp answers it too).
    static constexpr WORD kNoDirectory = 105;
    static constexpr WORD kDirectoryRefused = 106;
    /// A file could not be opened: the process may open no more.
    static constexpr WORD kNoDescriptors = 107;

    /// `owner` is the filter (borrowed); `extensions` name its kind of spool.
    GPageSpool(GPeripheral& owner, const GSpoolExtensions& extensions);
    ~GPageSpool();
    GPageSpool(const GPageSpool&) = delete;
    GPageSpool& operator=(const GPageSpool&) = delete;

    /// The common document start: activates the owner and keeps `start`
    /// for the replay. A document without a device deactivates the owner;
    /// so does one none of whose temporary directories can take files (or
    /// is short enough for a page path), answering why the first cannot,
    /// and one whose job can claim no names, answering why.
    WORD begin(GDocumentStart* start);
    bool isSpooling() const { return fSpooling; }
    GRenderDevice* renderDevice() const { return fRenderDevice; }

    /// Makes the page's files for page number `count` and stores the page
    /// start and a null command; answers 0, or after a discard
    /// `kNoFreeName` or `failureStatus()`.
    WORD openPage(GPageStart* start, DWORD count);
    bool hasOpenPage() const { return fPageFile != nullptr; }
    GCommandCompositeOnDisk* openPageFile() const { return fPageFile.get(); }
    /// Stores the page end and closes the file; false on an I/O error
    /// (the caller discards).
    bool closePage(GPageEnd* end);
    /// The closed page, now the caller's (the page list's) to hold.
    GCountedRef takePage();
    /// Moves the device's downloaded-font state into the page's font file;
    /// false when it could not be saved.
    bool saveFontState();
    /// The status of a page or font file that failed.
    static WORD failureStatus() { return GSpoolFiles::failureStatus(); }

    std::vector<GCountedRef>& pages() { return fPages; }
    void append(const GCountedRef& page) { fPages.push_back(page); }
    /// Appends a page with nothing on it, started with `state` (taken).
    void appendBlankPage(GState* state) { fPages.push_back(blankPage(state)); }
    /// A page with nothing on it, started with `state` (taken).
    static GCountedRef blankPage(GState* state);

    /// Runs `edit` on the page start of a list entry and writes it back: a
    /// page file's start is read and replaced (the file closed again); in a
    /// composite the first child composite, page file or page start is
    /// taken. False when the entry holds no page start with settings.
    static bool editPageStart(GCommand* entry, const std::function<void(GAttributeComposite&)>& edit);

    /// The recording and swallowing of the owner's `transform`: recorded
    /// kinds go into the page file, others to the owner's handlers; while
    /// the owner is active, the ending command is answered by the replay
    /// (when there is one) and everything else by a no-command.
    GCommand* transform(GCommand* command);
    /// Adds `pages()` from `first` on (or backwards from the last) and then
    /// `ending` to the replay; forgets the device and the page list.
    void finishReplay(GCommand* ending, size_t first, bool backwards);
    /// The replay being built (borrowed), or null.
    GCommandComposite* replay() const { return fReplay.get(); }
    /// Forgets the device and the page list and stops spooling; the replay
    /// keeps what it holds.
    void endSpooling();
    bool hasReplay() const { return fReplay != nullptr; }
    /// Adds one command (a page of the list, an ending) to the replay.
    void replayEntry(const GCountedRef& entry) {
        if (fReplay)
            fReplay->add(entry.get());
    }
    /// Whether `command` is the document start this spool began with.
    bool beganWith(const GCommand* command) const {
        return fReplay && command && fReplay->findByClass(command->isA()) == command;
    }
    /// Starts an empty replay, for a second half after the first was sent.
    void renewReplay() { fReplay = std::make_unique<GCommandComposite>(0); }

    /// Drops every page (deleting files no one else holds), the replay and
    /// the open page, deactivates the owner and gives back this spool's
    /// takes of the lock.
    void discard();

    void enterLock();
    void leaveLock();

private:
    void releaseFontClaim();
    bool records(const GCommand* command) const;

    // The steps of `transform`, one decision each.
    /// Where a command goes on arriving: into the open page file, nowhere,
    /// or to the owner's handler.
    enum class Intake { kRecord, kDrop, kHandle };
    Intake intakeOf(const GCommand* command) const;
    /// Takes a command in as its intake says; the status of a handler or of
    /// a failed recording (after the spool was discarded), else 0.
    WORD take(GCommand* command);
    /// Stores a command in the open page file; discards the spool and
    /// answers `failureStatus()` when the file fails.
    WORD record(GCommand* command);
    /// What goes on down the chain once a command was taken in: the command
    /// itself while the owner passes, the replay in place of an ending, a
    /// no-command for anything swallowed.
    GCommand* answerFor(GCommand* command);
    /// Whether `command` ends the spooling (the document end, a first half).
    static bool endsSpooling(const GCommand* command);
    /// Gives up the replay in place of `ending`; without one, `ending`.
    GCommand* handOver(GCommand* ending);

    GPeripheral& fOwner;
    GSpoolFiles fFiles;
    std::string fFontPath;  // host form
    std::vector<GCountedRef> fPages;
    std::unique_ptr<GCommandComposite> fReplay;
    std::unique_ptr<GCommandCompositeOnDisk> fPageFile;
    GRenderDevice* fRenderDevice = nullptr;  // borrowed, the document's
    bool fSpooling = false;
    // The font file of the open page is claimed but holds no state yet.
    bool fFontClaimed = false;
    int fLockTakes = 0;
};
