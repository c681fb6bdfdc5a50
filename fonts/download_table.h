// The font bodies a rendering device's commands refer to, each under its
// process-wide font id. A persisted font handle enters its body here; a
// restored handle finds it again by font id, provided the body has at least
// the glyphs (the generation) the handle was stored with. The table holds
// one use of every body it keeps.
//
// One table per device, used on the device's thread. Font ids come from one
// process-wide counter that any thread may draw from.
#pragma once

#include "fonts/keyed_collection.h"

class GFontImp;
class GRenderDevice;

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
    /// At the end of a job: gives up the table's use of every body.
    void releaseAll() { dropEntries(); }

    /// The next font id: 0 first, one more each call, from any thread.
    static DWORD nextFontId();
    /// The lock around the font-id counter lives from driver enable to
    /// driver disable; a failure to take or release it is critical.
    static void createLock();
    static void destroyLock();

private:
    /// Drops every entry, giving up the table's use of each.
    void dropEntries();

    GKeyedCollection fCollection;
    GRenderDevice* fOwner;  // borrowed: the device owns the table
};

/// How the table's entries merge and go (GKeyedCollection's policy): an
/// entry only the table uses may be purged; a restored body takes the
/// table's use; of two copies of one font the one with more glyphs stays,
/// and a present body that handles still use keeps its place and takes the
/// newer copy's resources instead.
int downloadTablePolicy(MPersistent* first, MPersistent* second, int event);
