#include "pipeline/command_composite_on_disk.h"

#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "pipeline/render_device.h"
#include "pipeline/spooled_drawing_state.h"
#include "pipeline/spooling_lock.h"
#include "platform/toolsh/file_system.h"
#include "platform/toolsh/object_io.h"

#include <atomic>
#include <charconv>

namespace {

constexpr DWORD kCommandCompositeOnDiskVersion = 1;

std::atomic<GCommandCompositeOnDisk::FontTableLoader> gFontTableLoader{nullptr};

/// Walks the store's iterator, handing on each command as it was stored
/// (graphics with their whole drawing state), and closes the store when it
/// goes. A command that cannot be rebuilt ends the walk as a failed read.
/// A page held in memory is read with it once; one too large to hold is
/// walked with it every time, the changes written back.
class PageIterator final : public MPersistentIterator {
public:
    PageIterator(std::unique_ptr<MPersistentIterator> inner, MPersistentCompositeOnDisk& store)
        : fInner(std::move(inner)), fStore(store) {}
    ~PageIterator() override {
        fInner.reset();
        fStore.close();
    }

    MPersistent* current() const override { return fCurrent; }
    void replaceCurrent(MPersistent* object) override {
        if (!fCurrent || !object)
            return;
        const GCountedRef stored = fState.writeBack(object);
        fInner->replaceCurrent(stored.get());
        fCurrent = object;
    }
    bool advance() override {
        fCurrent = nullptr;
        if (!fInner->advance())
            return false;
        fCurrent = fState.take(fInner->current());
        if (!fCurrent)
            fStore.markDamaged();
        return fCurrent != nullptr;
    }
    void reset() override {
        fInner->reset();
        fCurrent = nullptr;
        fState = GSpooledStateReader();
    }

private:
    std::unique_ptr<MPersistentIterator> fInner;
    MPersistentCompositeOnDisk& fStore;  // the page's own store
    GSpooledStateReader fState;
    MPersistent* fCurrent = nullptr;  // held by the inner iterator
};

GDecodedPage::Match withId(DWORD id) {
    return [id](const MPersistent& command) { return command.objectId() == id; };
}

GDecodedPage::Match commandCompositeOnDiskOfClass(RWClassID classId) {
    return [classId](const MPersistent& command) { return command.isA() == classId; };
}

GDecodedPage::Match withStamp(DWORD stamp) {
    return [stamp](const MPersistent& command) { return command.stamp() == stamp; };
}

const RWCString* stringOf(const GAttributeComposite& bundle, DWORD id) {
    const auto* attribute = dynamic_cast<const GStringAttribute*>(bundle.findById(id));
    return attribute && !attribute->value().isNull() ? &attribute->value() : nullptr;
}

}  // namespace

GCommandCompositeOnDisk::FontTableLoader GCommandCompositeOnDisk::setFontTableLoader(FontTableLoader loader) {
    return gFontTableLoader.exchange(loader);
}

GCommandCompositeOnDisk::GCommandCompositeOnDisk(const std::u16string& fileName, const int deleteFile,
                                                 const DWORD& objectId)
    : GCommand(objectId), fStore(fileName, deleteFile, 0) {}

GCommandCompositeOnDisk::GCommandCompositeOnDisk(const std::u16string& fileName, GAttributeComposite* bundle,
                                                 const int deleteFile, const DWORD& objectId)
    : GCommand(bundle, objectId), fStore(fileName, deleteFile, 0) {}

GCommandCompositeOnDisk::GCommandCompositeOnDisk(const GCommandCompositeOnDisk& other)
    : GCommand(other), fLock(other.fLock), fStore(other.fStore), fPage(other.fPage),
      fFontFailure(other.fFontFailure) {}

std::uint32_t GCommandCompositeOnDisk::binaryStoreSize() const {
    return GCommand::binaryStoreSize() + 4 + rwStoreSize(&fStore);
}

void GCommandCompositeOnDisk::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kCommandCompositeOnDiskVersion;
    rwWriteObject(out, &fStore);
}

// The stored handle is read as an object of its own and copied into the
// embedded one; the object read never deletes the file.
void GCommandCompositeOnDisk::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (in.bad() || !restoreVersion(in, kCommandCompositeOnDiskVersion))
        return;
    MPersistentCompositeOnDisk* store = rwReadObjectAs<MPersistentCompositeOnDisk>(in);
    if (in.good() && !store)
        in.setBad();
    if (!store)
        return;
    if (in.good())
        fStore = *store;
    store->setDeleteFile(0);
    discardRestored(in, store);
}

bool GCommandCompositeOnDisk::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!GCommand::equalContents(other))
        return false;
    return fStore.equalContents(&static_cast<const GCommandCompositeOnDisk*>(other)->fStore);
}

// A graphic is stored with the change of its drawing state in place of
// its bundle, which it gets back once stored.
void GCommandCompositeOnDisk::addCounted(const GCountedRef& child) {
    if (!child || !child->isKindOf(GCommand::kClassNumber))
        return;
    if (fPage->isRead()) {
        fPage->add(child);
        return;
    }
    if (!spooledstate::keepsChanges(*child.get())) {
        fStore.addCounted(child);
        return;
    }
    auto* command = static_cast<GCommand*>(child.get());
    const GCountedRef own(command->peekAttributes());
    command->assignAttributes(fStateWriter.changeFor(command->peekAttributes()));
    fStore.addCounted(child);
    command->assignAttributes(own);
}

GCountedRef GCommandCompositeOnDisk::extract(const MPersistent* child) {
    if (fPage->isRead())
        return child ? fPage->extract(withStamp(child->stamp())) : GCountedRef();
    return fStore.extract(child);
}

GCountedRef GCommandCompositeOnDisk::extractById(DWORD id) {
    return fPage->isRead() ? fPage->extract(withId(id)) : fStore.extractById(id);
}

GCountedRef GCommandCompositeOnDisk::extractByClass(RWClassID classId) {
    return fPage->isRead() ? fPage->extract(commandCompositeOnDiskOfClass(classId)) : fStore.extractByClass(classId);
}

int GCommandCompositeOnDisk::replaceCountedById(DWORD id, const GCountedRef& replacement) {
    return fPage->isRead() ? fPage->replace(withId(id), replacement) : fStore.replaceCountedById(id, replacement);
}

int GCommandCompositeOnDisk::replaceCountedByClass(RWClassID classId, const GCountedRef& replacement) {
    if (fPage->isRead())
        return fPage->replace(commandCompositeOnDiskOfClass(classId), replacement);
    return fStore.replaceCountedByClass(classId, replacement);
}

int GCommandCompositeOnDisk::replaceCountedEqual(const GCountedRef& old, const GCountedRef& replacement) {
    if (fPage->isRead())
        return old ? fPage->replace(withStamp(old->stamp()), replacement) : 0;
    return fStore.replaceCountedEqual(old, replacement);
}

GCountedRef GCommandCompositeOnDisk::findCountedById(DWORD id) {
    return fPage->isRead() ? fPage->find(withId(id)) : fStore.findCountedById(id);
}

GCountedRef GCommandCompositeOnDisk::findCountedByClass(RWClassID classId) {
    return fPage->isRead() ? fPage->find(commandCompositeOnDiskOfClass(classId)) : fStore.findCountedByClass(classId);
}

GCountedRef GCommandCompositeOnDisk::findCountedEqual(const GCountedRef& model) {
    if (fPage->isRead())
        return model ? fPage->find(withStamp(model->stamp())) : GCountedRef();
    return fStore.findCountedEqual(model);
}

DWORD GCommandCompositeOnDisk::entries() const {
    return fPage->isRead() ? fPage->entries() : fStore.entries();
}

void GCommandCompositeOnDisk::reloadFontTable() const {
    const GAttributeComposite* bundle = peekAttributes();
    const FontTableLoader loader = gFontTableLoader.load();
    if (!bundle || !loader)
        return;
    const RWCString* path = stringOf(*bundle, setting::pageFontTableFile);
    const RWCString* device = stringOf(*bundle, setting::pageRenderDevice);
    if (!path || !device)
        return;
    DWORD handle = 0;
    const std::string_view digits = device->view();
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), handle, 16);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        return;
    GRenderDevice* found = renderDeviceForHandle(static_cast<LONG>(handle));
    if (!found || !found->downloadTable())
        return;
    std::u16string widePath;
    toWideString(path->str(), widePath);
    GSpoolingLockGuard spooling;
    // A font file that is gone leaves the page as it was; one that someone
    // else's stands in place of fails it, and so does one the process had
    // no descriptor left to open.
    if (!loader(*found->downloadTable(), widePath))
        *fFontFailure = RWCurrentFileSystem().lastOpenFailure();
}

WORD GCommandCompositeOnDisk::failureStatus() {
    if (!ioError())
        return 0;
    const RWOpenFailure font = *fFontFailure;
    const RWOpenFailure cause = font != RWOpenFailure::kOther ? font : fStore.openFailure();
    switch (cause) {
    case RWOpenFailure::kRefused: return kRefused;
    case RWOpenFailure::kNoDescriptors: return kNoDescriptors;
    case RWOpenFailure::kOther: break;
    }
    return kUnreadable;
}

// A page too large to hold is walked from its file without being read
// first: its size is known once the walk opened the store.
std::unique_ptr<MPersistentIterator> GCommandCompositeOnDisk::createIterator() const {
    reloadFontTable();
    if (fPage->isRead())
        return GDecodedPage::walk(fPage);
    std::unique_ptr<MPersistentIterator> walk = fileWalk();
    const std::uint64_t fileBytes = const_cast<MPersistentCompositeOnDisk&>(fStore).fileBytes();
    if (!GDecodedPage::fits(fileBytes))
        return walk;
    if (readIntoMemory(*walk, fileBytes))
        return GDecodedPage::walk(fPage);
    walk->reset();
    return walk;
}

std::unique_ptr<MPersistentIterator> GCommandCompositeOnDisk::fileWalk() const {
    auto& store = const_cast<MPersistentCompositeOnDisk&>(fStore);
    return std::make_unique<PageIterator>(store.createIterator(), store);
}

// A page that fails part way is held as far as it was read: every walk
// hands on that much, and the store's error fails the page after it.
bool GCommandCompositeOnDisk::readIntoMemory(MPersistentIterator& read, std::uint64_t fileBytes) const {
    const GPageArena::Scope arena(fPage->arena());
    std::vector<GCountedRef> commands;
    while (read.advance())
        commands.emplace_back(read.current());
    return fPage->keep(commands, fileBytes);
}

// The bundle is stored as a child of the page, found by its id.
void GCommandCompositeOnDisk::assignAttributes(const GCountedRef& bundle) {
    extractById(setting::storedBundle);
    if (!bundle)
        return;
    bundle->setObjectId(setting::storedBundle);
    if (fPage->isRead())
        fPage->add(bundle);
    else
        fStore.addCounted(bundle);
}

GCountedRef GCommandCompositeOnDisk::attributes() const {
    return const_cast<GCommandCompositeOnDisk*>(this)->extractById(setting::storedBundle);
}
