// A spooled page's commands as the first walk of the page read them from its
// file, held in memory for the walks after it: each stage gets the commands
// the stage before it left, and what a stage puts in a command's place stays
// here instead of going back into the file. Once a page is read, its finds,
// extractions and replacements work on these commands too, as they would on
// the file: through the composites a stage put in a command's place, each
// command tested before the commands it holds.
//
// A stage that applies a command's bundle shares its parts into its own
// state and marks them sent; a stage that changes a command otherwise hands
// on the change. So every walk or find that comes back to a command gets it
// as the file would give it: with the flags its parts had when it was put
// here (or, read from the file, when the first walk handed it on), once
// those flags changed (a page printed twice). The flags of the stage's own
// state are never touched.
//
// A command of more parts than its flags are kept for is kept as a copy
// restored from its stored form, and handed on as a new such copy. A copy
// that cannot be made fails the page: the walk that needs it ends there,
// and every later walk and find answers nothing (`failed`), as a page whose
// file cannot be read.
//
// The pages held so share one process-wide allowance (`kAllowance` bytes of
// their files); a page that would overrun it is not kept, and its walks
// read the file and write their changes back as before. A page read takes
// some four times its file's bytes, and a booklet or reversed job reads
// every page before it lets go of any: the allowance bounds what such a job
// holds, whatever its length. It is not smaller because a page walked from
// its file costs each of its walks a read and a write back: a booklet of a
// hundred pages of vectors took six times as long with 1 MB.
//
// Shared by every handle on the page (a copy of a handle sees what walks of
// the original changed, as it would in the file); one job's thread walks it.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/iterator.h"
#include "framework/core/page_arena.h"
#include "platform/win32/windows_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class GDecodedPage {
public:
    static constexpr std::uint64_t kAllowance = std::uint64_t{8} << 20;

    using Match = std::function<bool(const MPersistent&)>;

    GDecodedPage() = default;
    /// Gives back the page's share of the allowance.
    ~GDecodedPage();
    GDecodedPage(const GDecodedPage&) = delete;
    GDecodedPage& operator=(const GDecodedPage&) = delete;

    bool isRead() const { return fRead; }
    /// Whether a command could not be handed on as stored.
    bool failed() const { return fFailed; }
    /// Whether a page read from a file of `fileBytes` fits what is left of
    /// the allowance now (`keep` charges it).
    static bool fits(std::uint64_t fileBytes);
    /// Keeps `commands`, the page as read from a file of `fileBytes`,
    /// charging those to the allowance; false (nothing kept) when they do
    /// not fit what is left.
    bool keep(const std::vector<GCountedRef>& commands, std::uint64_t fileBytes);

    /// What the page's commands are read into: they are made together and
    /// dropped together, so they are cut from an arena of the page's own
    /// rather than taken from the heap and given back one by one.
    GPageArena& arena() { return fArena; }

    /// Appends a command put into the page after it was read.
    void add(const GCountedRef& command);
    /// The first command that matches (the page's own), or none.
    GCountedRef find(const Match& match);
    /// Takes the first command that matches out of the page.
    GCountedRef extract(const Match& match);
    /// Puts `replacement` in the place of the first match; 1 when replaced.
    int replace(const Match& match, const GCountedRef& replacement);
    /// The commands the file would count: those inside a composite instead
    /// of the composite.
    DWORD entries() const;

    /// Walks the commands of `page` (kept alive by the walk); a replaced
    /// command is replaced in the page.
    static std::unique_ptr<MPersistentIterator> walk(std::shared_ptr<GDecodedPage> page);

    /// The file bytes all pages held now keep of the allowance.
    static std::uint64_t heldBytes();
    /// Test hook: the allowance in place of `kAllowance`; `std::nullopt`
    /// puts it back.
    static void setAllowanceForTesting(std::optional<std::uint64_t> bytes);

private:
    class Walk;

    /// The modified flags of a command's attributes, in tree order; up to
    /// 64 of them.
    struct Flags {
        static constexpr std::uint32_t kCapacity = 64;
        std::uint64_t bits = 0;
        std::uint32_t count = 0;
        bool operator==(const Flags&) const = default;
    };
    struct Entry {
        explicit Entry(GCountedRef stored) : command(std::move(stored)) {}

        GCountedRef command;
        Flags flags;
        // As recorded, for a command with more attributes than `Flags` holds.
        GCountedRef asRead;
        bool recorded = false;
    };
    /// What a search calls at the first match below an entry's command: the
    /// composite that holds it and an iterator standing on it.
    using AtMatch = std::function<void(MPersistent& parent, MPersistentIterator& at)>;

    static Flags flagsOf(MPersistent& command);
    /// Takes the command's flags as those every later walk must get; fails
    /// the page when they cannot be kept.
    void record(Entry& entry);
    /// Makes the entry's command what the next walk or find must get,
    /// recording it the first time; false, failing the page, when it
    /// cannot.
    bool handOn(Entry& entry);
    /// The first entry whose command, or a command below it, matches; the
    /// entry is handed on first.
    Entry* holderOf(const Match& match);
    static bool below(MPersistent& node, const Match& match, const AtMatch& at);

    GPageArena fArena;  // before the entries, which go first
    std::vector<Entry> fEntries;
    std::uint64_t fCharged = 0;
    bool fRead = false;
    bool fFailed = false;
};
