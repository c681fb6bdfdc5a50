// What the extension manager's installation and job operations share:
// the ids of the extension lists in the document settings, reading their
// entries, and the description's text fields. The lists are item 987 of
// section 368 (one entry per installed extension: its seven strings, its
// flags and its index) and item 997 of section 367 (one entry per
// extension with private data: the bytes and the index). A list whose only
// entry has index 100 counts as empty.
#pragma once

#include "framework/device/extension_records.h"
#include "framework/settings/setting_ids.h"
#include "platform/toolsh/collectable.h"
#include "platform/toolsh/cstring.h"
#include "platform/win32/windows_types.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GAttributeComposite;
class MPersistent;

namespace extension {

constexpr const char* kEntryPoint = "ZQExt_QueryInterface";
constexpr SHORT kPlaceholderIndex = 100;

/// A text field read no further than its end, terminated or not.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

/// Whether the description's required strings are all there: every one
/// but the job module, which only an extension with a job module needs.
bool hasRequiredStrings(const ExtensionDescription& description);

std::optional<SHORT> valueOf(const MPersistent* item);
const RWCString* textOf(const MPersistent* item);
bool textEquals(const MPersistent* item, const std::string& text);
/// Item `id` of `group` (null allowed), or null.
MPersistent* itemOf(const MPersistent* group, DWORD id);
/// The index an entry belongs to, or none.
std::optional<SHORT> indexOf(const MPersistent* entry);
/// What a module is told of the printer's writer: 12 for PCL XL, 11 for
/// PCL 5e, none for any other (or none).
std::optional<SHORT> writerKindOf(const MPersistent* writer);
/// The direct children of a list, in order.
std::vector<MPersistent*> entriesOf(const MPersistent& list);

/// Adds `entry` to list `listId` of `section` (taking it over) and stores
/// the list in the section again. A list that holds only the placeholder,
/// or none, starts anew.
void addToList(MPersistent& section, DWORD listId, MPersistent* entry);
/// The number of entries a list counts, the placeholder counting none.
DWORD countedEntries(const MPersistent* list);
/// Removes the entries of `index` from `list` and moves each later one down.
void removeIndex(MPersistent& list, SHORT index);
/// A new entry of list 987 for `description` (the caller owns it).
GAttributeComposite* newListEntry(const ExtensionDescription& description, SHORT index);
/// The description an entry of list 987 keeps; a string longer than its
/// field is cut to fit, terminated.
std::unique_ptr<ExtensionDescription> descriptionOf(const MPersistent& entry);

/// The path of module `file` in the driver's directory.
std::u16string modulePath(const std::string& file);

}  // namespace extension
