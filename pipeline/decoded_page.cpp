#include "pipeline/decoded_page.h"

#include "framework/core/counted_ptr_vector.h"
#include "framework/services/composite_on_disk.h"
#include "framework/settings/attribute.h"
#include "pipeline/command.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

std::atomic<std::uint64_t> gHeldBytes{0};
std::atomic<std::uint64_t> gAllowance{GDecodedPage::kAllowance};

// A page read holds at least one chunk of its arena, however small its
// file: a job of small pages would otherwise hold a chunk for each of
// thousands of them.
constexpr std::uint64_t kLeastCharge = 32 * 1024;

/// What a page of `fileBytes` takes of the allowance.
std::uint64_t chargeOf(std::uint64_t fileBytes) {
    return std::max(fileBytes, kLeastCharge);
}

/// Whether a page of `fileBytes` fits beside the `held` bytes of the pages
/// kept.
bool fitsBeside(std::uint64_t held, std::uint64_t fileBytes) {
    const std::uint64_t allowance = gAllowance.load(std::memory_order_relaxed);
    const std::uint64_t charge = chargeOf(fileBytes);
    return charge <= allowance && held <= allowance - charge;
}

/// Calls `visit` on every attribute of `node` in tree order: a command's
/// bundle and, for a composite, its children's. An attribute is never a
/// command: each walk of a page asks every node of it once, not twice.
template <class Visit>
void visitAttributes(MPersistent& node, Visit& visit) {
    if (GAttribute* attribute = asAttribute(&node)) {
        visit(*attribute);
    } else if (node.isKindOf(GCommand::kClassNumber)) {
        if (GAttributeComposite* bundle = static_cast<GCommand&>(node).peekAttributes())
            visitAttributes(*bundle, visit);
    }
    if (const GCountedPtrVector* slots = node.childSlots()) {
        for (const GCountedPtr& slot : *slots)
            visitAttributes(*slot.get(), visit);
    }
}

/// A copy of `command` as the file would give it back: parts of its own,
/// none shared with the original. Null when it cannot be stored.
GCountedRef restoredCopy(const MPersistent& command) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    rwWriteObject(out, &command);
    if (!out.good())
        return {};
    const std::vector<std::uint8_t> bytes = buffer.release();
    RWMemoryReader source(bytes);
    RWbistream in(source);
    GCountedRef copy(rwReadObjectAs<MPersistent>(in));
    return in.good() ? copy : GCountedRef();
}

/// Whether the file looks below `node`: a composite, unless it is a handle
/// on a store of its own, which the file keeps as one record.
bool searchesBelow(const MPersistent& node) {
    return node.asComposite() && !isStoreHandle(node.isA());
}

/// The commands the file counts for `node`: a composite counts those it
/// holds, anything else one.
DWORD countOf(const MPersistent& node) {
    if (!searchesBelow(node))
        return 1;
    DWORD count = 0;
    const std::unique_ptr<MPersistentIterator> children = node.createIterator();
    while (children->advance())
        count += countOf(*children->current());
    return count;
}

}  // namespace

class GDecodedPage::Walk final : public MPersistentIterator {
public:
    explicit Walk(std::shared_ptr<GDecodedPage> page) : fPage(std::move(page)) {}

    MPersistent* current() const override { return fStarted ? entry().command.get() : nullptr; }
    void replaceCurrent(MPersistent* object) override {
        if (fStarted && object) {
            entry() = Entry(GCountedRef(object));
            fPage->record(entry());
        }
    }
    bool advance() override {
        fPosition = fStarted ? fPosition + 1 : 0;
        fStarted = fPosition < fPage->fEntries.size() && fPage->handOn(entry());
        if (!fStarted)
            fPosition = 0;
        return fStarted;
    }
    void reset() override {
        fStarted = false;
        fPosition = 0;
    }

private:
    Entry& entry() const { return fPage->fEntries[fPosition]; }

    std::shared_ptr<GDecodedPage> fPage;
    size_t fPosition = 0;
    bool fStarted = false;
};

GDecodedPage::~GDecodedPage() {
    gHeldBytes.fetch_sub(fCharged, std::memory_order_relaxed);
}

bool GDecodedPage::fits(std::uint64_t fileBytes) {
    return fitsBeside(gHeldBytes.load(std::memory_order_relaxed), fileBytes);
}

bool GDecodedPage::keep(const std::vector<GCountedRef>& commands, std::uint64_t fileBytes) {
    std::uint64_t held = gHeldBytes.load(std::memory_order_relaxed);
    do {
        if (!fitsBeside(held, fileBytes))
            return false;
    } while (!gHeldBytes.compare_exchange_weak(held, held + chargeOf(fileBytes), std::memory_order_relaxed));
    fCharged += chargeOf(fileBytes);
    // Recorded as the first walk hands them on, as a walk of the file would
    // rebuild each from the one before it.
    for (const GCountedRef& command : commands)
        fEntries.emplace_back(command);
    fRead = true;
    return true;
}

void GDecodedPage::add(const GCountedRef& command) {
    fEntries.emplace_back(command);
    record(fEntries.back());
}

GDecodedPage::Flags GDecodedPage::flagsOf(MPersistent& command) {
    Flags now;
    auto take = [&now](GAttribute& attribute) {
        if (now.count < Flags::kCapacity && attribute.modified())
            now.bits |= std::uint64_t{1} << now.count;
        ++now.count;
    };
    visitAttributes(command, take);
    return now;
}

void GDecodedPage::record(Entry& entry) {
    entry.flags = flagsOf(*entry.command.get());
    entry.asRead = entry.flags.count > Flags::kCapacity ? restoredCopy(*entry.command.get()) : GCountedRef();
    entry.recorded = true;
    if (entry.flags.count > Flags::kCapacity && !entry.asRead)
        fFailed = true;
}

// A copy that cannot be made would leave the command with the flags a stage
// gave it, and a page printed again would lose the parts still to be sent.
bool GDecodedPage::handOn(Entry& entry) {
    if (fFailed)
        return false;
    if (!entry.recorded) {
        record(entry);
        return !fFailed;
    }
    const Flags now = flagsOf(*entry.command.get());
    if (now.count <= Flags::kCapacity && now == entry.flags)
        return true;
    GCountedRef again = restoredCopy(entry.asRead ? *entry.asRead.get() : *entry.command.get());
    if (!again) {
        fFailed = true;
        return false;
    }
    if (!entry.asRead) {
        // A part the record did not count (a stage added it since) goes as
        // sent.
        DWORD at = 0;
        auto restore = [&at, &entry](GAttribute& attribute) {
            attribute.setModified(at < Flags::kCapacity ? (entry.flags.bits >> at) & 1 : 0);
            ++at;
        };
        visitAttributes(*again.get(), restore);
    }
    entry.command = std::move(again);
    return true;
}

// The file's search order: each command before the commands it holds.
bool GDecodedPage::below(MPersistent& node, const Match& match, const AtMatch& at) {
    if (!searchesBelow(node))
        return false;
    const std::unique_ptr<MPersistentIterator> children = node.createIterator();
    while (children->advance()) {
        MPersistent& child = *children->current();
        if (match(child)) {
            at(node, *children);
            return true;
        }
        if (below(child, match, at))
            return true;
    }
    return false;
}

GDecodedPage::Entry* GDecodedPage::holderOf(const Match& match) {
    const AtMatch nothing = [](MPersistent&, MPersistentIterator&) {};
    for (Entry& entry : fEntries) {
        if (match(*entry.command.get()) || below(*entry.command.get(), match, nothing))
            return handOn(entry) ? &entry : nullptr;
    }
    return nullptr;
}

GCountedRef GDecodedPage::find(const Match& match) {
    Entry* holder = holderOf(match);
    if (!holder)
        return {};
    if (match(*holder->command.get()))
        return holder->command;
    GCountedRef found;
    below(*holder->command.get(), match, [&found](MPersistent&, MPersistentIterator& at) { found.reset(at.current()); });
    return found;
}

// A command taken from inside a composite leaves the composite in the page,
// as the file keeps it.
GCountedRef GDecodedPage::extract(const Match& match) {
    Entry* holder = holderOf(match);
    if (!holder)
        return {};
    if (match(*holder->command.get())) {
        GCountedRef taken = std::move(holder->command);
        fEntries.erase(fEntries.begin() + (holder - fEntries.data()));
        return taken;
    }
    GCountedRef taken;
    below(*holder->command.get(), match,
          [&taken](MPersistent& parent, MPersistentIterator& at) { taken.reset(parent.remove(at.current())); });
    record(*holder);
    return taken;
}

int GDecodedPage::replace(const Match& match, const GCountedRef& replacement) {
    Entry* holder = replacement ? holderOf(match) : nullptr;
    if (!holder)
        return 0;
    if (match(*holder->command.get()))
        *holder = Entry(replacement);
    else
        below(*holder->command.get(), match,
              [&replacement](MPersistent&, MPersistentIterator& at) { at.replaceCurrent(replacement.get()); });
    record(*holder);
    return 1;
}

DWORD GDecodedPage::entries() const {
    DWORD count = 0;
    for (const Entry& entry : fEntries)
        count += countOf(*entry.command.get());
    return count;
}

std::unique_ptr<MPersistentIterator> GDecodedPage::walk(std::shared_ptr<GDecodedPage> page) {
    return std::make_unique<Walk>(std::move(page));
}

std::uint64_t GDecodedPage::heldBytes() {
    return gHeldBytes.load(std::memory_order_relaxed);
}

void GDecodedPage::setAllowanceForTesting(std::optional<std::uint64_t> bytes) {
    gAllowance.store(bytes.value_or(kAllowance), std::memory_order_relaxed);
}
