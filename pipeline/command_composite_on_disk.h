// A page kept in a file: a command whose children are the page's commands,
// held in an on-disk record store. The spooling filters build one per page,
// close it at the page end and send it down the chain as often as they need;
// every walk first reloads the device's table of downloaded fonts from the
// file its bundle names (attribute 407), for the device its bundle names
// (attribute 408, the handle in hexadecimal).
//
// A graphic's drawing state is stored as the change from the graphic stored
// before it (pipeline/spooled_drawing_state.h) and rebuilt when the page is
// read. The first walk reads the page into memory (pipeline/decoded_page.h)
// and the later walks, finds and changes work there; until then, and for a
// page too large to hold, the finds and extractions answer the stored form.
//
// Only counted commands enter and leave; anything else offered is left with
// the caller. Failed file operations, and a held page that cannot hand a
// command on as stored, are not answered by the operations: `ioError`
// tells, and the filters stop using the page.
#pragma once

#include "framework/services/composite_on_disk.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/command.h"
#include "pipeline/decoded_page.h"
#include "pipeline/spooled_drawing_state.h"
#include "platform/toolsh/file_system.h"

#include <atomic>
#include <memory>
#include <string>

class GDownloadTable;
class RWFileLock;

class GCommandCompositeOnDisk : public GCommand {
    PD_PERSISTENT_CLASS(GCommandCompositeOnDisk, GCommand, 606)

public:
    /// How a device's font table is loaded from a file, answering whether
    /// it was; installed by the fonts layer, which owns the table's file
    /// format.
    using FontTableLoader = bool (*)(GDownloadTable& table, const std::u16string& path);
    /// Installs the loader (null: tables are not reloaded); answers the old one.
    static FontTableLoader setFontTableLoader(FontTableLoader loader);

    /// Closed, on no file.
    GCommandCompositeOnDisk() = default;
    /// Opens (or shares) the store on `fileName`.
    GCommandCompositeOnDisk(const std::u16string& fileName, const int deleteFile, const DWORD& objectId);
    GCommandCompositeOnDisk(const std::u16string& fileName, GAttributeComposite* bundle, const int deleteFile,
                            const DWORD& objectId);
    /// Shares the bundle and the page as read; the store shares the file
    /// and opens it.
    GCommandCompositeOnDisk(const GCommandCompositeOnDisk& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    void close() { fStore.close(); }
    /// Keeps `lock`, the lock of the job the file belongs to, for as long
    /// as this command or a copy of it lives; it goes after the file is
    /// deleted.
    void holdLock(std::shared_ptr<RWFileLock> lock) { fLock = std::move(lock); }
    /// The statuses of a page that cannot be read back (the page spool's):
    /// a spool failure; its file or font file refused to the user (what
    /// stands at its name is not the file the job made there); no
    /// descriptor left to open it.
    static constexpr WORD kUnreadable = 2;
    static constexpr WORD kRefused = 106;
    static constexpr WORD kNoDescriptors = 107;

    /// The store's error, else 1 when the page held in memory failed or
    /// its font file could not be opened for a cause other than its being
    /// gone.
    LONG ioError() {
        const LONG error = fStore.hasError();
        return error != 0 ? error : fPage->failed() || *fFontFailure != RWOpenFailure::kOther ? 1 : 0;
    }
    /// The status of the page's failure (`ioError`), by its cause.
    WORD failureStatus();
    MPersistentCompositeOnDisk& store() { return fStore; }

    /// Stores commands only.
    void addCounted(const GCountedRef& child) override;
    GCountedRef extract(const MPersistent* child) override;
    GCountedRef extractById(DWORD id) override;
    GCountedRef extractByClass(RWClassID classId) override;
    int replaceCountedById(DWORD id, const GCountedRef& replacement) override;
    int replaceCountedByClass(RWClassID classId, const GCountedRef& replacement) override;
    virtual int replaceCountedEqual(const GCountedRef& old, const GCountedRef& replacement);
    GCountedRef findCountedById(DWORD id) override;
    GCountedRef findCountedByClass(RWClassID classId) override;
    GCountedRef findCountedEqual(const GCountedRef& model) override;
    using MPersistent::asComposite;
    MPersistent* asComposite() override { return this; }
    DWORD entries() const override;
    DWORD treeSize() const override { return entries(); }
    /// Reloads the font table, then walks the page: the first walk reads it
    /// into memory (closing the store again), later ones walk what it holds.
    std::unique_ptr<MPersistentIterator> createIterator() const override;

    /// Stores `bundle` inside the store as object 406, replacing one there.
    void assignAttributes(const GCountedRef& bundle) override;
    /// Takes the bundle stored as object 406 out of the store (none when
    /// there is none); the command's own bundle is `peekAttributes`.
    GCountedRef attributes() const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

private:
    void reloadFontTable() const;
    /// Reads the page into memory with `read`, a walk of its file of
    /// `fileBytes`; false when the allowance left is too small to hold it.
    bool readIntoMemory(MPersistentIterator& read, std::uint64_t fileBytes) const;
    std::unique_ptr<MPersistentIterator> fileWalk() const;

    std::shared_ptr<RWFileLock> fLock;  // before the store, so released after it
    MPersistentCompositeOnDisk fStore;
    GSpooledStateWriter fStateWriter;  // what this handle stored last
    std::shared_ptr<GDecodedPage> fPage = std::make_shared<GDecodedPage>();
    // Shared by the copies, as the page read is, which other threads may walk.
    // Why the font file did not open (kOther: it opened, or it is gone).
    std::shared_ptr<std::atomic<RWOpenFailure>> fFontFailure =
        std::make_shared<std::atomic<RWOpenFailure>>(RWOpenFailure::kOther);
};
