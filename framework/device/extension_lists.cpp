/*
 * Converts extension descriptions to setting entries and back, and maintains the lists that hold
 * those entries. One table of text fields drives writing, reading and the completeness check, so
 * the three agree on which fields exist and under which ids. Entries are identified by a stored
 * index rather than by position, and removal renumbers the later ones. The typed readers answer
 * nothing for a null item or one of another class, which lets lookups be chained without checks in
 * between.
 */
#include "framework/device/extension_lists.h"

#include "framework/core/writer_classes.h"
#include "framework/device/extension_context.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

#include <algorithm>
#include <cstddef>

namespace extension {

namespace {

/// A text field of the description and the setting that keeps it.
struct DescriptionField {
    DWORD id;
    // Counted in bytes from the start of ExtensionDescription; fieldOf and fieldText add it to the
    // record's address.
    size_t offset;
    size_t size;
};

// A field added here is at once stored, read back and required to be nonempty. The flags and the
// index are not text and are handled separately.
constexpr DescriptionField kStringFields[] = {
    {setting::extensionName, offsetof(ExtensionDescription, string1), sizeof ExtensionDescription::string1},
    {setting::extensionKey, offsetof(ExtensionDescription, key), sizeof ExtensionDescription::key},
    {setting::extensionVersion, offsetof(ExtensionDescription, string3), sizeof ExtensionDescription::string3},
    {setting::extensionFileName, offsetof(ExtensionDescription, string4), sizeof ExtensionDescription::string4},
    {setting::extensionJobModule, offsetof(ExtensionDescription, jobModule), sizeof ExtensionDescription::jobModule},
    {setting::extensionSupport, offsetof(ExtensionDescription, string6), sizeof ExtensionDescription::string6},
    {setting::extensionNote, offsetof(ExtensionDescription, string7), sizeof ExtensionDescription::string7},
};

char* fieldOf(ExtensionDescription& description, const DescriptionField& field) {
    return reinterpret_cast<char*>(&description) + field.offset;
}

std::string fieldText(const ExtensionDescription& description, const DescriptionField& field) {
    const char* text = reinterpret_cast<const char*>(&description) + field.offset;
    // The scan is bounded by the field's size because a full field may lack a terminator.
    return std::string(text, strnlen(text, field.size));
}

}  // namespace

// An empty result keeps a missing value apart from a stored 0.
std::optional<SHORT> valueOf(const MPersistent* item) {
    if (item && item->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(item)->value();
    return std::nullopt;
}

// The pointer refers to the string inside the item, so it must not be used after the item is gone
// or replaced.
const RWCString* textOf(const MPersistent* item) {
    return item && item->isKindOf(GStringAttribute::kClassNumber) ? &static_cast<const GStringAttribute*>(item)->value()
                                                                   : nullptr;
}

bool textEquals(const MPersistent* item, const std::string& text) {
    const RWCString* value = textOf(item);
    return value && std::string_view(value->data(), value->length()) == text;
}

MPersistent* itemOf(const MPersistent* group, DWORD id) {
    return group ? group->findById(id) : nullptr;
}

std::optional<SHORT> indexOf(const MPersistent* entry) {
    return valueOf(itemOf(entry, setting::extensionIndex));
}

std::optional<SHORT> writerKindOf(const MPersistent* writer) {
    if (writer && writer->isKindOf(writerclass::kLynxel))
        return 12;
    if (writer && writer->isKindOf(writerclass::kPcl5e))
        return 11;
    return std::nullopt;
}

// Collects the pointers first, so that callers such as removeIndex can take entries out of the
// list while walking the result. The entries themselves are not copied.
std::vector<MPersistent*> entriesOf(const MPersistent& list) {
    std::vector<MPersistent*> entries;
    const auto children = list.createIterator();
    while (children->advance())
        entries.push_back(children->current());
    return entries;
}

namespace {

/// Whether the list counts as empty although it holds the placeholder.
bool holdsOnlyPlaceholder(const MPersistent& list) {
    const std::vector<MPersistent*> entries = entriesOf(list);
    return entries.size() == 1 && indexOf(entries.front()) == kPlaceholderIndex;
}

}  // namespace

// Appends to a list that has real entries, or starts a fresh one when the list is missing, is no
// composite or holds only the placeholder, which thereby disappears.
void addToList(MPersistent& section, DWORD listId, MPersistent* entry) {
    MPersistent* list = section.findById(listId);
    if (list && list->asComposite() && !holdsOnlyPlaceholder(*list)) {
        // The entry is added to a deep copy that then replaces the list under its id; the list
        // found in the section is not changed in place.
        std::unique_ptr<MPersistent> copy(list->deepCopy());
        copy->add(entry);
        section.replaceById(listId, copy.get());
        return;
    }
    auto* fresh = new GAttributeComposite(listId);
    fresh->add(entry);
    if (list) {
        section.replaceById(listId, fresh);
        // replaceById does not take over the object it is given, so the list is deleted here,
        // while `add` below keeps it.
        delete fresh;
    } else {
        section.add(fresh);
    }
}

// A list with just the placeholder counts as 0, not 1.
DWORD countedEntries(const MPersistent* list) {
    if (!list || !list->asComposite() || holdsOnlyPlaceholder(*list))
        return 0;
    return list->entries();
}

// Removes every entry with this index and closes the gap: removing 1 from 0, 1, 2, 3 leaves 0, 1,
// 2. Entries without an index, or with one of kSlots or more, stay as they are.
void removeIndex(MPersistent& list, SHORT index) {
    for (MPersistent* entry : entriesOf(list)) {
        const std::optional<SHORT> entryIndex = indexOf(entry);
        if (entryIndex == index) {
            deleteIfUnheld(list.remove(entry));
        } else if (entryIndex && *entryIndex > index && *entryIndex < static_cast<SHORT>(ExtensionContext::kSlots)) {
            const GValueAttribute lowered(static_cast<SHORT>(*entryIndex - 1), setting::extensionIndex);
            entry->replaceById(setting::extensionIndex, &lowered);
        }
    }
}

// The caller receives a new entry with id 0 and has to place or delete it.
GAttributeComposite* newListEntry(const ExtensionDescription& description, SHORT index) {
    auto* entry = new GAttributeComposite(0);
    for (const DescriptionField& field : kStringFields)
        entry->add(new GStringAttribute(RWCString(fieldText(description, field)), field.id));
    // The flags are kept as a signed value and cast back to WORD in descriptionOf, so 0x8000 is
    // held as -32768 and returns unchanged.
    entry->add(new GValueAttribute(static_cast<SHORT>(description.flags), setting::extensionFlags));
    entry->add(new GValueAttribute(index, setting::extensionIndex));
    return entry;
}

// The record starts zeroed, so a missing setting leaves its field empty. The stored index is not
// part of the record; callers read it with indexOf.
std::unique_ptr<ExtensionDescription> descriptionOf(const MPersistent& entry) {
    auto description = std::make_unique<ExtensionDescription>();
    for (const DescriptionField& field : kStringFields) {
        // A stored string longer than its field is cut to fit, terminated.
        const RWCString* text = textOf(entry.findById(field.id));
        // One byte is kept for the terminator: a 16-byte field takes at most 15 characters.
        const size_t length = text ? std::min(text->length(), field.size - 1) : 0;
        if (length > 0)
            std::memcpy(fieldOf(*description, field), text->data(), length);
    }
    description->flags = static_cast<WORD>(valueOf(entry.findById(setting::extensionFlags)).value_or(0));
    return description;
}

// The job module's name may be empty unless the flags say there is a job module; every other text
// field must be filled.
bool hasRequiredStrings(const ExtensionDescription& description) {
    return std::ranges::all_of(kStringFields, [&](const DescriptionField& field) {
        const bool required = field.id != setting::extensionJobModule || (description.flags & ExtensionDescription::kJobModule);
        return !required || !fieldText(description, field).empty();
    });
}

// Puts the driver's module directory and a separator before the name. Without a factory the bare
// name is returned.
std::u16string modulePath(const std::string& file) {
    GOSFactory* factory = GOSFactory::instance();
    std::u16string name;
    toWideString(file, name);
    if (!factory)
        return name;
    return factory->moduleDirectory() + factory->pathSeparator() + name;
}

}  // namespace extension
