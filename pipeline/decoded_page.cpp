#include "pipeline/decoded_page.h"

#include "framework/core/counted_ptr_vector.h"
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

/// Calls `visit` on every attribute of `node` in tree order: a command's
/// bundle and, for a composite, its children's.
template <class Visit>
void visitAttributes(MPersistent& node, Visit& visit) {
    if (GAttribute* attribute = asAttribute(&node))
        visit(*attribute);
    if (node.isKindOf(GCommand::kClassNumber)) {
        if (GAttributeComposite* bundle = static_cast<GCommand&>(node).peekAttributes())
            visitAttributes(*bundle, visit);
    }
    if (const GCountedPtrVector* slots = node.childSlots()) {
        for (const GCountedPtr& child : *slots)
            visitAttributes(*child.get(), visit);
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

}  // namespace

class GDecodedPage::Walk final : public MPersistentIterator {
public:
    explicit Walk(std::shared_ptr<GDecodedPage> page) : fPage(std::move(page)) {}

    MPersistent* current() const override { return fStarted ? entry().command.get() : nullptr; }
    void replaceCurrent(MPersistent* object) override {
        if (fStarted && object)
            entry() = Entry(GCountedRef(object));
    }
    bool advance() override {
        fPosition = fStarted ? fPosition + 1 : 0;
        fStarted = fPosition < fPage->fEntries.size();
        if (!fStarted)
            fPosition = 0;
        else
            fPage->handOn(entry());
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

bool GDecodedPage::keep(const std::vector<GCountedRef>& commands, std::uint64_t fileBytes) {
    const std::uint64_t allowance = gAllowance.load(std::memory_order_relaxed);
    std::uint64_t held = gHeldBytes.load(std::memory_order_relaxed);
    do {
        if (fileBytes > allowance || held > allowance - fileBytes)
            return false;
    } while (!gHeldBytes.compare_exchange_weak(held, held + fileBytes, std::memory_order_relaxed));
    fCharged += fileBytes;
    for (const GCountedRef& command : commands)
        add(command);
    fRead = true;
    return true;
}

void GDecodedPage::add(const GCountedRef& command) {
    fEntries.emplace_back(command);
}

void GDecodedPage::handOn(Entry& entry) {
    Flags now;
    auto record = [&now](GAttribute& attribute) {
        if (now.count < Flags::kCapacity && attribute.modified())
            now.bits |= std::uint64_t{1} << now.count;
        ++now.count;
    };
    visitAttributes(*entry.command.get(), record);
    if (!entry.handedOn) {
        entry.handedOn = true;
        entry.flags = now;
        if (now.count > Flags::kCapacity)
            entry.asRead = restoredCopy(*entry.command.get());
        return;
    }
    if (now.count <= Flags::kCapacity && now == entry.flags)
        return;
    GCountedRef again = restoredCopy(entry.asRead ? *entry.asRead.get() : *entry.command.get());
    if (!again)
        return;
    if (!entry.asRead) {
        DWORD at = 0;
        auto restore = [&at, &entry](GAttribute& attribute) {
            attribute.setModified((entry.flags.bits >> at++) & 1);
        };
        visitAttributes(*again.get(), restore);
    }
    entry.command = std::move(again);
}

std::vector<GDecodedPage::Entry>::iterator GDecodedPage::position(const Match& match) {
    return std::find_if(fEntries.begin(), fEntries.end(),
                        [&match](const Entry& entry) { return match(*entry.command.get()); });
}

GCountedRef GDecodedPage::find(const Match& match) const {
    const auto found = const_cast<GDecodedPage*>(this)->position(match);
    return found == fEntries.end() ? GCountedRef() : found->command;
}

GCountedRef GDecodedPage::extract(const Match& match) {
    const auto found = position(match);
    if (found == fEntries.end())
        return {};
    GCountedRef taken = std::move(found->command);
    fEntries.erase(found);
    return taken;
}

int GDecodedPage::replace(const Match& match, const GCountedRef& replacement) {
    const auto found = position(match);
    if (found == fEntries.end() || !replacement)
        return 0;
    *found = Entry(replacement);
    return 1;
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
