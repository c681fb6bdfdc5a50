// The font bodies a rendering device's commands refer to, each under its
// process-wide font id. A persisted font handle enters its body here; a
// restored handle finds it again by font id, provided the body has at least
// the glyphs (the generation) the handle was stored with. The table holds
// one use of every body it keeps.
//
// A spooled page's bodies go into a font spool file: first the TrueType
// pool's part for the device (its readers), then an unsigned 32-bit count
// and, in ascending id order, each body's signed 32-bit id and the body in
// the kit's object form. A save writes only the bodies marked stored since
// the last save; a load merges by the table's policy.
//
// One table per device, used on the device's thread. Font ids come from one
// process-wide counter that any thread may draw from.
#pragma once

#include "fonts/keyed_collection.h"

#include <memory>
#include <string>
#include <vector>

class GFontImp;
class GRenderDevice;
class RWFileLock;

class GDownloadTable {
public:
    /// `owner` (borrowed) is the device the table belongs to.
    explicit GDownloadTable(GRenderDevice* owner);
    GDownloadTable(const GDownloadTable&) = delete;
    GDownloadTable& operator=(const GDownloadTable&) = delete;
    /// Lets go of every body it holds.
    ~GDownloadTable();

    /// Enters `font` under its font id; a body entered anew gains the
    /// table's use. Answers 1.
    int add(GFontImp* font);
    /// The body under `fontId` when its generation is at least
    /// `minimumGeneration`, with one more use taken for the caller; else null.
    GFontImp* find(DWORD fontId, DWORD minimumGeneration);
    /// Takes the body out and gives up the table's use, deleting the body
    /// when that was the last. Answers 1 when the id was there, else 0.
    int release(DWORD fontId);
    bool contains(DWORD fontId) const;
    DWORD entries() const { return fCollection.entries(); }
    GRenderDevice* owner() const { return fOwner; }
    /// At the end of a job: gives up the table's use of every body and the
    /// device's claims in the TrueType pool, and deletes every spool file a
    /// save opened.
    void releaseAll();

    /// Writes the marked bodies into the spool file at `path`, then drops
    /// the bodies only the table holds. `path` is the caller's own file
    /// (made here when missing; never a link or another's file) and is
    /// written in place. Answers 1; 0 when the file cannot be opened or a
    /// write fails, which removes the file and leaves the bodies marked and
    /// in the table. Either way the path joins the files `releaseAll`
    /// deletes.
    int saveToFile(const std::string& path);
    /// Keeps `lock`, which the files it saves are named under, until
    /// `releaseAll` deleted them.
    void holdLock(const std::shared_ptr<RWFileLock>& lock);
    /// Merges the bodies of the spool file at `path`, the caller's own file
    /// (`RWOwnOpen::kExisting`), into the table (after dropping those only
    /// the table holds). Answers 1 at once when `path` was the last file
    /// loaded and nothing was dropped since. Answers 0 when the file cannot
    /// be opened (nothing changes) or is damaged (what was read before the
    /// damage stays; the path is not remembered).
    int loadFromFile(const std::string& path);
    /// The pool's part, then the marked bodies. The file form drops the
    /// unshared bodies after a successful save; both answer 1 or 0.
    int saveEntries(RWFile& file);
    int saveEntries(RWvostream& out);
    /// Drops the unshared bodies, then reads the pool's part and the bodies.
    int restoreEntries(RWFile& file);
    int restoreEntries(RWvistream& in);
    /// Drops the bodies only the table holds and the device's claims on
    /// restored TrueType readers. What was dropped is no longer in memory,
    /// so the last file loaded is forgotten: loading it again reads it.
    void dropUnshared();

    const std::string& rememberedPath() const { return fRememberedPath; }
    const std::vector<std::string>& writtenFiles() const { return fWrittenFiles; }

    /// The next font id: 0 first, one more each call, from any thread.
    static DWORD nextFontId();
    /// The lock around the font-id counter lives from driver enable to
    /// driver disable; a failure to take or release it is critical.
    static void createLock();
    static void destroyLock();

private:
    /// Drops every entry, giving up the table's use of each.
    void dropEntries();
    /// The owner's device id, remembered for the release.
    DWORD ownerDeviceId();
    /// The bodies the next save writes.
    std::vector<GFontImp*> markedBodies() const;
    /// Marks the bodies again after a failed save.
    void remark(const std::vector<GFontImp*>& bodies);

    GKeyedCollection fCollection;
    GRenderDevice* fOwner;  // borrowed: the device owns the table
    DWORD fKnownDeviceId = 0;
    std::string fRememberedPath;
    std::vector<std::string> fWrittenFiles;
    std::vector<std::shared_ptr<RWFileLock>> fFileLocks;  // released after the files
};

/// How the table's entries merge and go (GKeyedCollection's policy): an
/// entry only the table uses may be purged; a restored body takes the
/// table's use; of two copies of one font the one with more glyphs stays,
/// and a present body that handles still use keeps its place and takes the
/// newer copy's resources instead.
int downloadTablePolicy(MPersistent* first, MPersistent* second, int event);
/// A save writes the bodies marked stored and clears the mark of each
/// written (GKeyedCollection's save filter).
int downloadTableSaveFilter(MPersistent* value, int event, void* caller);
/// Reloads a device's table from a spooled page's font spool file,
/// answering whether it did; the disk-backed page calls it through the
/// loader it is given at start-up.
bool loadDownloadTableFromFile(GDownloadTable& table, const std::u16string& path);
