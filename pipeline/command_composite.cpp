/*
 * Makes one command out of a list of child commands, passing each operation on to fChildren.
 * Children given to add, prepend or a replace call must be commands, which makeSelfContained
 * relies on when it casts them without a test. Storing, restoring and comparing run the GCommand
 * part first and the children after it. Removals and replacements set the modified flag only when
 * the list reports an effect.
 */
#include "pipeline/command_composite.h"

#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kCommandCompositeVersion = 1;

bool isCommand(const MPersistent* object) {
    return object && object->isKindOf(GCommand::kClassNumber);
}
}  // namespace

std::uint32_t GCommandComposite::binaryStoreSize() const {
    // GCommand's size already covers the bundle; the 4 is this class's own version DWORD.
    return GCommand::binaryStoreSize() + 4 + embeddedChildrenStoreSize();
}

void GCommandComposite::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kCommandCompositeVersion;
    saveEmbeddedChildren(out);
}

void GCommandComposite::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    // The children are read only after a good version, and the flag is cleared only when both
    // steps succeed.
    if (restoreVersion(in, kCommandCompositeVersion) && restoreEmbeddedChildren(in, GCommand::kClassNumber))
        setModified(0);
}

bool GCommandComposite::equalContents(const MPersistent* other) const {
    // The order of the && matters: GCommand::equalContents has to confirm the same class before
    // the cast is valid.
    return GCommand::equalContents(other) &&
           fChildren.equalContents(&static_cast<const GCommandComposite*>(other)->fChildren);
}

void GCommandComposite::makeSelfContained() {
    fChildren.apply([](const GCountedPtr& child) { static_cast<GCommand*>(child.get())->makeSelfContained(); });
}

// Runs a change of the children and sets the modified flag when it changed
// something.
template <class Change>
auto GCommandComposite::flaggingChange(Change change) {
    auto result = change();
    // Serves both result types: a non-null removed object or a nonzero replace result counts as a
    // change.
    if (result)
        setModified(1);
    return result;
}

void GCommandComposite::add(MPersistent* child) {
    if (!child)
        return;
    if (!isCommand(child)) {
        deleteIfUnheld(child);
        return;
    }
    const DWORD before = fChildren.entries();
    fChildren.add(child);
    // Comparing the counts catches an add that left the number of children as it was; the flag
    // then stays untouched.
    if (fChildren.entries() != before)
        setModified(1);
}

void GCommandComposite::prepend(MPersistent* child) {
    if (!child)
        return;
    if (!isCommand(child)) {
        deleteIfUnheld(child);
        return;
    }
    fChildren.prepend(child);
    setModified(1);
}

MPersistent* GCommandComposite::remove(const MPersistent* child) {
    return flaggingChange([&] { return fChildren.remove(child); });
}

MPersistent* GCommandComposite::removeById(DWORD id) {
    return flaggingChange([&] { return fChildren.removeById(id); });
}

MPersistent* GCommandComposite::removeByClass(RWClassID classId) {
    return flaggingChange([&] { return fChildren.removeByClass(classId); });
}

int GCommandComposite::replaceById(DWORD id, const MPersistent* replacement) {
    // Null fails this test too. A refused replacement is left to the caller, not deleted as in
    // add.
    if (!isCommand(replacement))
        return 0;
    return flaggingChange([&] { return fChildren.replaceById(id, replacement); });
}

int GCommandComposite::replaceByClass(RWClassID classId, const MPersistent* replacement) {
    if (!isCommand(replacement))
        return 0;
    return flaggingChange([&] { return fChildren.replaceByClass(classId, replacement); });
}

int GCommandComposite::replace(const MPersistent* old, const MPersistent* replacement) {
    if (!isCommand(replacement))
        return 0;
    return flaggingChange([&] { return fChildren.replace(old, replacement); });
}

int GCommandComposite::replaceByKind(RWClassID classId, const MPersistent* replacement) {
    if (!isCommand(replacement))
        return 0;
    return flaggingChange([&] { return fChildren.replaceByKind(classId, replacement); });
}

void GCommandComposite::clear() {
    fChildren.clear();
}
