// The child interface of every in-memory composite, over one ordered vector
// of counted slots. `MPersistentComposite` and the attribute composite both
// build on it, so they search, remove and replace by the same rules.
//
// Search order (find, remove, replace): depth first, children in order, each
// child tested before its own children. The container never tests itself.
#pragma once

#include "framework/core/counted_ptr_vector.h"
#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "platform/toolsh/object_io.h"

#include <functional>

/// Iterates the slots of one child vector.
class MPersistentCompositeIterator final : public MPersistentIterator {
public:
    /// Told of each `replaceCurrent` before the slot changes: the child that
    /// leaves and the object that takes its place.
    using ReplaceHook = std::function<void(const MPersistent* old, MPersistent* replacement)>;

    explicit MPersistentCompositeIterator(GCountedPtrVector& children, ReplaceHook onReplace = {})
        : fChildren(children), fOnReplace(std::move(onReplace)) {}

    MPersistent* current() const override { return fChildren[static_cast<DWORD>(fPosition)].get(); }
    void replaceCurrent(MPersistent* object) override;
    bool advance() override;
    void reset() override { fPosition = -1; }

private:
    GCountedPtrVector& fChildren;  // borrowed from the composite being iterated
    ReplaceHook fOnReplace;
    LONG fPosition = -1;
};

/// A new container of type T (caller owns) holding what `collect` gathers
/// into it, or null when it gathers nothing.
template <class T, class Collect>
T* selectInto(Collect collect) {
    auto* selection = new T();
    collect(selection);
    if (selection->entries() == 0) {
        delete selection;
        return nullptr;
    }
    return selection;
}

template <class Base>
class MChildContainer : public Base {
public:
    /// An `add` beyond this many children is refused.
    static constexpr DWORD kMaxChildren = 536870847;

    MChildContainer() = default;
    explicit MChildContainer(const DWORD& objectId) : Base(objectId) {}
    MChildContainer(const MChildContainer& other) = default;

    /// Appends `child` and takes a reference. Past the limit, or when the
    /// child would make the container its own descendant, the child is
    /// refused and deleted, unless somebody else holds it.
    void add(MPersistent* child) override {
        if (!child || refusesAsCycle(child))
            return;
        if (fChildren.entries() >= kMaxChildren) {
            deleteIfUnheld(child);
            return;
        }
        fChildren.insert(child);
    }

    void prepend(MPersistent* child) override {
        if (child && !refusesAsCycle(child))
            fChildren.insertAt(0, child);
    }

    MPersistent* remove(const MPersistent* child) override {
        return removeFirst([&](const MPersistent* c) { return c == child; },
                           [&](MPersistent* c) { return c->remove(child); });
    }
    MPersistent* removeById(DWORD id) override {
        return removeFirst([&](const MPersistent* c) { return c->objectId() == id; },
                           [&](MPersistent* c) { return c->removeById(id); });
    }
    MPersistent* removeByClass(RWClassID classId) override {
        return removeFirst([&](const MPersistent* c) { return c->isA() == classId; },
                           [&](MPersistent* c) { return c->removeByClass(classId); });
    }

    int replaceById(DWORD id, const MPersistent* replacement) override {
        return replaceFirst(replacement, [&](const MPersistent* c) { return c->objectId() == id; },
                            [&](MPersistent* c) { return c->replaceById(id, replacement); });
    }
    int replaceByClass(RWClassID classId, const MPersistent* replacement) override {
        return replaceFirst(replacement, [&](const MPersistent* c) { return c->isA() == classId; },
                            [&](MPersistent* c) { return c->replaceByClass(classId, replacement); });
    }
    int replace(const MPersistent* old, const MPersistent* replacement) override {
        return replaceFirst(replacement, [&](const MPersistent* c) { return c == old; },
                            [&](MPersistent* c) { return c->replace(old, replacement); });
    }
    int replaceByKind(RWClassID classId, const MPersistent* replacement) override {
        return replaceFirst(replacement, [&](const MPersistent* c) { return c->isKindOf(classId); },
                            [&](MPersistent* c) { return c->replaceByKind(classId, replacement); });
    }

    void clear() override {
        fChildren.clear();
        fChildren.resize(GCountedPtrVector::kGrowth);
    }

    MPersistent* findById(DWORD id) const override {
        return findFirst([&](const MPersistent* c) { return c->objectId() == id; },
                         [&](const MPersistent* c) { return c->findById(id); });
    }
    MPersistent* findByClass(RWClassID classId) const override {
        return findFirst([&](const MPersistent* c) { return c->isA() == classId; },
                         [&](const MPersistent* c) { return c->findByClass(classId); });
    }
    MPersistent* findEqual(const MPersistent* model) const override {
        return findFirst([&](const MPersistent* c) { return c->equalContents(model); },
                         [&](const MPersistent* c) { return c->findEqual(model); });
    }
    MPersistent* findByKind(RWClassID classId) const override {
        return findFirst([&](const MPersistent* c) { return c->isKindOf(classId); },
                         [&](const MPersistent* c) { return c->findByKind(classId); });
    }

    /// Only matching leaves are collected; a composite never adds itself.
    MPersistent* collectByClass(RWClassID classId, MPersistent* into) override {
        for (const GCountedPtr& slot : fChildren)
            slot->collectByClass(classId, into);
        return into;
    }
    MPersistent* collectById(DWORD id, MPersistent* into) override {
        for (const GCountedPtr& slot : fChildren)
            slot->collectById(id, into);
        return into;
    }
    MPersistent* collectByKind(RWClassID classId, MPersistent* into) override {
        for (const GCountedPtr& slot : fChildren)
            slot->collectByKind(classId, into);
        return into;
    }

    using Base::asComposite;
    MPersistent* asComposite() override { return this; }
    DWORD entries() const override { return fChildren.entries(); }
    DWORD treeSize() const override {
        DWORD size = 1;
        for (const GCountedPtr& slot : fChildren)
            size += slot->treeSize();
        return size;
    }
    std::unique_ptr<MPersistentIterator> createIterator() const override {
        return std::make_unique<MPersistentCompositeIterator>(const_cast<GCountedPtrVector&>(fChildren));
    }

    /// Calls `function` with each direct child's slot, in order.
    void apply(const std::function<void(const GCountedPtr&)>& function) const {
        for (const GCountedPtr& slot : fChildren)
            function(slot);
    }
    /// The first direct child for which `predicate` holds, or null.
    MPersistent* detect(const std::function<bool(const MPersistent*)>& predicate) const {
        for (const GCountedPtr& slot : fChildren) {
            if (predicate(slot.get()))
                return slot.get();
        }
        return nullptr;
    }

    const GCountedPtrVector& children() const { return fChildren; }

protected:
    /// A child that is this container, or holds it somewhere below, would
    /// make the tree a cycle that no release ever frees and every walk
    /// recurses into: it is refused (and deleted unless held).
    /// A container nobody holds is no one's child, so nothing below the
    /// child can hold it and the walk is spared: a drawing call fills a new
    /// bundle this way with every part.
    bool refusesAsCycle(MPersistent* child) {
        if (child != this && (this->referenceCount() < 0 || !holdsBelow(*child, this)))
            return false;
        if (child != this) {
            // The refused child may hold the last reference to this container.
            this->take();
            deleteIfUnheld(child);
            this->release();
        }
        return true;
    }

    /// Same children, in the same order, each with equal contents.
    bool equalChildren(const MChildContainer& other) const {
        if (fChildren.entries() != other.fChildren.entries())
            return false;
        for (DWORD i = 0; i < fChildren.entries(); ++i) {
            if (fChildren[i]->differs(other.fChildren[i].get()))
                return false;
        }
        return true;
    }

    /// The child count, then each child through the kit's object writer.
    void saveChildren(RWvostream& out) const {
        out << fChildren.entries();
        for (const GCountedPtr& slot : fChildren)
            rwWriteObject(out, slot.get());
    }

    std::uint32_t childrenStoreSize() const {
        std::uint32_t size = 4;
        for (const GCountedPtr& slot : fChildren)
            size += rwStoreSize(slot.get());
        return size;
    }

    /// Replaces the children by the stored ones, appended directly so that no
    /// class-specific `add` rule applies. A count larger than the bytes left
    /// or a nil child is corrupt data.
    void restoreChildren(RWvistream& in) {
        DWORD count = 0;
        in >> count;
        if (in.bad() || count > in.bytesLeft()) {
            in.setBad();
            return;
        }
        fChildren.clear();
        fChildren.resize(GCountedPtrVector::kGrowth);
        for (DWORD i = 0; i < count && in.good(); ++i) {
            MPersistent* child = rwReadObjectAs<MPersistent>(in);
            if (in.good() && !child)
                in.setBad();
            if (in.good())
                fChildren.insert(child);
        }
    }

    GCountedPtrVector fChildren;

private:
    template <class Match, class Recurse>
    MPersistent* findFirst(Match match, Recurse recurse) const {
        for (const GCountedPtr& slot : fChildren) {
            if (match(slot.get()))
                return slot.get();
            if (MPersistent* found = recurse(slot.get()))
                return found;
        }
        return nullptr;
    }

    template <class Match, class Recurse>
    MPersistent* removeFirst(Match match, Recurse recurse) {
        for (DWORD i = 0; i < fChildren.entries(); ++i) {
            if (match(fChildren[i].get()))
                return fChildren.removeAt(i).handOver();
            if (MPersistent* removed = recurse(fChildren[i].get()))
                return removed;
        }
        return nullptr;
    }

    /// A null replacement replaces nothing: a null child would be met by
    /// every later search.
    template <class Match, class Recurse>
    int replaceFirst(const MPersistent* replacement, Match match, Recurse recurse) {
        if (!replacement)
            return 0;
        for (DWORD i = 0; i < fChildren.entries(); ++i) {
            if (match(fChildren[i].get())) {
                fChildren[i].reset(replacement->deepCopy());
                return 1;
            }
            if (recurse(fChildren[i].get()))
                return 1;
        }
        return 0;
    }
};
