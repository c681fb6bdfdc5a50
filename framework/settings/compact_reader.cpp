// The reader of the compact settings encoding. Every count and length is
// bounded by the bytes left; anything damaged makes the stream bad, and a
// bad stream answers no tree at all.
#include "framework/settings/compact_codec.h"

#include "framework/core/counted_ptr.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/services/stream_reader.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/compact_graphics_records.h"
#include "framework/settings/compact_records.h"
#include "framework/settings/display_string.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/toolsh/cstring.h"
#include "platform/toolsh/object_io.h"

#include <unordered_set>
#include <vector>

using namespace compact;

namespace {

// Nodes nest no deeper than the template; this bounds a stream that names
// one node inside itself over and over.
constexpr int kMaxDepth = 64;

/// The groups of node 360 that the 16-bit form never carries (installable
/// options, extension settings, lock levels): always the template's.
constexpr DWORD kTemplateOnlyIn16BitForm[] = {setting::installableGroup, setting::printerOptionsGroup,
                                             setting::extensionSectionGroup, setting::uiPrivateGroup};

using Owned = std::unique_ptr<MPersistent>;

/// Adds `child` to `parent`; what the parent refuses is deleted.
void addOrDrop(MPersistent& parent, Owned child) {
    const GCountedRef hold(child.release());
    parent.add(hold.get());
}

bool templateOnly(DWORD id) {
    for (DWORD only : kTemplateOnlyIn16BitForm) {
        if (id == only)
            return true;
    }
    return false;
}

/// A direct child of the template node, as the node reader tracks it.
struct TemplateChild {
    const MPersistent* child;
    RWClassID family;
    bool fromStream;  // may be taken from the stream
};

/// The merge of one node with its template node: which children the node
/// takes from the stream, and the template's copies of the rest.
class NodeMerge {
public:
    NodeMerge(const MPersistent& templateNode, DWORD nodeId, bool wide) : fNodeId(nodeId) {
        auto iterator = templateNode.createIterator();
        while (iterator->advance()) {
            const MPersistent* child = iterator->current();
            const bool fromStream = wide || nodeId != setting::defaultSettingsGroup || !templateOnly(child->objectId());
            fKnown.push_back({child, child->familyId(), fromStream});
        }
    }

    /// Whether the node takes `child`: one the template has with the same
    /// family, or one of the ids and groups that take any. An id names one
    /// setting, so it is taken once; only id 0 repeats, as the entries of a
    /// list (saved packages, extensions) do. Without that bound every repeat
    /// of a group's record would bring a whole copy of the template's group.
    bool takes(const MPersistent& child) const {
        const DWORD id = child.objectId();
        if (fNodeId == setting::uiModuleList || (id != 0 && taken(id)))
            return false;
        if (id == setting::quicksetPaperName || fNodeId == setting::importedValues || id == setting::importedValues ||
            (fNodeId == setting::reportedMediaNames && child.familyId() == GStringAttribute::kClassNumber))
            return true;
        for (const TemplateChild& entry : fKnown) {
            if (entry.fromStream && entry.child->objectId() == id && entry.family == child.familyId())
                return true;
        }
        return false;
    }

    void take(DWORD id) { fTaken.insert(id); }

    /// Adds copies of the template's children that the stream did not give,
    /// except the font selection and the default custom size, which a
    /// stream leaves out on purpose.
    void fillIn(MPersistent& node) const {
        for (const TemplateChild& entry : fKnown) {
            const DWORD id = entry.child->objectId();
            if (!(entry.fromStream && taken(id)) && id != setting::watermarkRecord && id != setting::workingPaperSize)
                addOrDrop(node, Owned(entry.child->deepCopy()));
        }
    }

private:
    bool taken(DWORD id) const { return fTaken.contains(id); }

    DWORD fNodeId;
    std::vector<TemplateChild> fKnown;
    std::unordered_set<DWORD> fTaken;
};

class CompactReader {
public:
    CompactReader(GStreamReader& source, bool wide)
        : fSource(source), fIn(source.stream()), fWide(wide), fRecords(GCompactGraphicsRecords::installed()) {}

    bool readHeader() {
        for (std::size_t i = 0; i < kHeaderLength; ++i) {
            if (readByte() != kHeaderByte)
                return fail();
        }
        return true;
    }

    Owned readRoot(const MPersistent& templateRoot) {
        const BYTE type = readByte();
        if (fIn.bad())
            return nullptr;
        switch (type) {
        case kDeviceFontLists: return readFontLists();
        case kAssociationList: return readAssociationList();
        case kMappingList: return readMappingList();
        case kComposite:
        case kState:
        case kEnumeration: return readNode(type, templateRoot, nullptr);
        default: return nullptr;
        }
    }

    bool good() const { return fIn.good(); }

private:
    bool fail() {
        fIn.setBad();
        return false;
    }

    BYTE readByte() {
        BYTE value = 0;
        fIn >> value;
        return value;
    }
    SHORT readShort() {
        SHORT value = 0;
        fIn >> value;
        return value;
    }
    WORD readWord() {
        WORD value = 0;
        fIn >> value;
        return value;
    }
    LONG readLong() {
        LONG value = 0;
        fIn >> value;
        return value;
    }
    DWORD readDword() {
        DWORD value = 0;
        fIn >> value;
        return value;
    }
    /// A version or an id: two bytes in the 16-bit form, four in the other.
    DWORD readNumber() {
        return fWide ? readDword() : readWord();
    }
    RWCString readText() {
        RWCString text;
        fIn >> text;
        return text;
    }

    // ---- node lengths ----

    /// Reads a node's length and answers the offset of the byte after its
    /// terminator; a length that is too short or runs past the end makes the
    /// stream bad.
    std::uint64_t readNodeEnd() {
        const std::uint64_t start = fSource.position();
        const WORD length = readWord();
        if (fIn.good() && (length < kEmptyNodeLength || length - 3u > fIn.bytesLeft()))
            fail();
        return start + length - 1;
    }

    /// After a terminator: the node must end where its length says.
    bool endsAt(std::uint64_t end) { return fIn.good() && (fSource.position() == end || fail()); }

    /// Drops what is left of a node up to the byte after its terminator.
    void skipTo(std::uint64_t end) {
        const std::uint64_t at = fSource.position();
        if (fIn.bad() || end < at || end - at > fIn.bytesLeft()) {
            fail();
            return;
        }
        for (std::uint64_t i = at; i < end && fIn.good(); ++i)
            readByte();
    }

    // ---- nodes ----

    Owned newNode(BYTE type, DWORD id) const {
        switch (type) {
        case kComposite: return std::make_unique<GAttributeComposite>(id);
        case kEnumeration: return std::make_unique<GEnumAttribute>(id);
        default: return Owned(fRecords ? fRecords->newState(id) : nullptr);
        }
    }

    /// Types 1, 2 and 9, merged with the template node whose descendant (or,
    /// for the root, itself) has the record's id. A node its parent will
    /// not take is answered bare, its record skipped: the parent drops it
    /// anyway, and building it first would cost a copy of its template.
    Owned readNode(BYTE type, const MPersistent& enclosing, const NodeMerge* parent) {
        readNumber();  // the version: every writer wrote 1
        const DWORD id = readNumber();
        const std::uint64_t end = readNodeEnd();
        if (fIn.bad() || ++fDepth > kMaxDepth) {
            fail();
            return nullptr;
        }
        const MPersistent* found = !parent && enclosing.objectId() == id ? &enclosing : enclosing.findById(id);
        Owned node = found ? newNode(type, id) : nullptr;
        if (node && parent && !parent->takes(*node))
            skipTo(end);
        else if (node && !readMerged(*node, *found, end))
            node.reset();
        --fDepth;
        return node;
    }

    /// Reads a node's children and fills in the template's; false when the
    /// stream went bad.
    bool readMerged(MPersistent& node, const MPersistent& templateNode, std::uint64_t end) {
        NodeMerge merge(templateNode, node.objectId(), fWide);
        if (!readChildren(node, templateNode, merge, end))
            return false;
        merge.fillIn(node);
        return true;
    }

    /// Reads children up to the terminator; a child that yields nothing ends
    /// the node early, skipping to its end. False when the stream went bad.
    bool readChildren(MPersistent& node, const MPersistent& templateNode, NodeMerge& merge, std::uint64_t end) {
        for (;;) {
            const BYTE type = readByte();
            if (fIn.bad())
                return false;
            if (type == kEnd)
                return endsAt(end);
            Owned child = readChild(type, templateNode, merge);
            if (fIn.bad())
                return false;
            if (!child) {
                skipTo(end);
                return fIn.good();
            }
            if (merge.takes(*child)) {
                merge.take(child->objectId());
                addOrDrop(node, std::move(child));
            }
        }
    }

    Owned readChild(BYTE type, const MPersistent& templateNode, const NodeMerge& merge) {
        if (type >= kShortValueFirst && type <= kShortValueLast) {
            const DWORD id = readNumber();
            return std::make_unique<GValueAttribute>(static_cast<SHORT>(type - kShortValueFirst), id);
        }
        switch (type) {
        case kComposite:
        case kState:
        case kEnumeration: return readNode(type, templateNode, &merge);
        case kLongValue: {
            const DWORD id = readNumber();
            return std::make_unique<GValueAttribute>(readShort(), id);
        }
        case kHuewise: return readHuewise(GCompactGraphicsRecords::kHuewiseChoices);
        case kHuewiseEnhanced: return readHuewise(GCompactGraphicsRecords::kEnhancedChoices);
        case kRange: return readRange();
        case kDisplayString: return readDisplayString();
        case kString: return readString();
        case kFormToTrayDatabase: return readDatabase();
        case kCustomMediaSize: return readCustomSize();
        default: return nullptr;
        }
    }

    // ---- leaves ----

    /// Reads a record's version and id; false when the version is not 1.
    bool readHead(DWORD& id) {
        const DWORD version = readNumber();
        id = readNumber();
        return fIn.good() && version == kRecordVersion;
    }

    Owned readHuewise(std::size_t count) {
        DWORD id = 0;
        if (!readHead(id))
            return nullptr;
        GCompactGraphicsRecords::Choices choices{};
        for (std::size_t i = 0; i < count; ++i)
            choices[i] = readByte();
        if (fIn.bad() || !fRecords)
            return nullptr;
        return Owned(count == GCompactGraphicsRecords::kHuewiseChoices ? fRecords->newHuewise(id, choices)
                                                                       : fRecords->newHuewiseEnhanced(id, choices));
    }

    Owned readRange() {
        DWORD id = 0;
        if (!readHead(id))
            return nullptr;
        const SHORT minimum = readShort();
        const SHORT maximum = readShort();
        const SHORT step = readShort();
        const SHORT value = readShort();
        return std::make_unique<GRangeAttribute>(minimum, maximum, step, value, id);
    }

    Owned readDisplayString() {
        DWORD id = 0;
        if (!readHead(id))
            return nullptr;
        const RWCString text = readText();
        const WORD resourceId = readWord();
        const RWCString module = readText();
        return std::make_unique<GDisplayStringAttribute>(id, resourceId, text, module);
    }

    Owned readString() {
        const DWORD id = readNumber();
        const WORD length = readWord();
        if (fIn.bad() || length > fIn.bytesLeft()) {
            fail();
            return nullptr;
        }
        std::string text;
        for (WORD i = 0; i < length; ++i) {
            const char c = static_cast<char>(readByte());
            if (i + 1 < length)
                text += c;
        }
        return std::make_unique<GStringAttribute>(RWCString(text.data(), text.size()), id);
    }

    Owned readDatabase() {
        DWORD id = 0;
        if (!readHead(id))
            return nullptr;
        // The database's defaults are fixed (form 0, media type 11913); the
        // stored ones are read past.
        readShort();
        readShort();
        auto database = std::make_unique<GFormToTrayDatabase>(id);
        for (BYTE type = readByte(); fIn.good() && type != kEnd; type = readByte()) {
            DWORD entryId = 0;
            if (type != kFormToTrayAssociation || !readHead(entryId))
                return nullptr;
            const SHORT tray = readShort();
            const SHORT mediaType = readShort();
            const SHORT form = readShort();
            database->assign(tray, form, mediaType);
        }
        return fIn.good() ? std::move(database) : nullptr;
    }

    Owned readCustomSize() {
        DWORD id = 0;
        if (!readHead(id))
            return nullptr;
        const SHORT code = readShort();
        const RWCString name = readText();
        const WORD unit = readWord();
        const LONG width = readLong();
        const LONG height = readLong();
        return std::make_unique<GCustomMediaSize>(code, name, unit, static_cast<DWORD>(width),
                                                  static_cast<DWORD>(height), id);
    }

    // ---- lists (top level only) ----

    /// Reads a list's version (which must be 1), id and length.
    bool readListHead(DWORD& id, std::uint64_t& end) {
        const DWORD version = readNumber();
        id = readNumber();
        end = readNodeEnd();
        return fIn.good() && (version == kRecordVersion || fail());
    }

    /// Reads entries of `entryType` up to the terminator with `readEntry`,
    /// which answers false for an entry it cannot read: that fails the list.
    template <class ReadEntry>
    bool readEntries(BYTE entryType, std::uint64_t end, ReadEntry readEntry) {
        for (BYTE type = readByte(); fIn.good() && type != kEnd; type = readByte()) {
            if (type != entryType || !readEntry())
                return fail();
        }
        return endsAt(end);
    }

    Owned readFontLists() {
        DWORD id = 0;
        std::uint64_t end = 0;
        if (!readListHead(id, end))
            return nullptr;
        auto lists = std::make_unique<GDeviceFontListComposite>();
        const bool read = readEntries(kDeviceFontList, end, [&] {
            if (readNumber() != kFontListVersion)
                return false;
            GDeviceFontList* list = rwReadObjectAs<GDeviceFontList>(fIn);
            if (list)
                addOrDrop(*lists, Owned(list));
            return fIn.good();
        });
        return read ? std::move(lists) : nullptr;
    }

    Owned readAssociationList() {
        DWORD id = 0;
        std::uint64_t end = 0;
        if (!readListHead(id, end))
            return nullptr;
        auto list = std::make_unique<MAssociationList>(id);
        const bool read = readEntries(kAssociation, end, [&] {
            DWORD entryId = 0;
            if (!readHead(entryId))
                return false;
            const SHORT key = readShort();
            Owned value = readAssociationValue(key);
            if (fIn.bad())
                return false;
            list->insert(new MPersistentAssociation(new GValueAttribute(key, 0), value.release(), 0));
            return true;
        });
        return read ? std::move(list) : nullptr;
    }

    Owned readAssociationValue(SHORT key) {
        const SHORT kind = readShort();
        switch (fIn.good() ? kind : -1) {
        case kStringValue: return std::make_unique<GStringAttribute>(readText(), 0);
        case kNumberValue: return std::make_unique<GValueAttribute>(readShort(), 0);
        case kSelectionValue: return std::make_unique<GSelectionString>(readText(), key, 0);
        case kObjectValue: return Owned(rwReadObjectAs<MPersistent>(fIn));
        default: fail(); return nullptr;
        }
    }

    Owned readMappingList() {
        DWORD id = 0;
        std::uint64_t end = 0;
        if (!readListHead(id, end))
            return nullptr;
        auto list = std::make_unique<GResourceMappingList>(id);
        const bool read = readEntries(kMapping, end, [&] {
            DWORD entryId = 0;
            if (!readHead(entryId))
                return false;
            const WORD code = readWord();
            const SHORT itemId = readShort();
            const DWORD resourceId = readDword();
            if (fIn.bad())
                return false;
            auto mapping = std::make_unique<GResourceMapping>(resourceId, code, itemId, 0);
            if (list->insert(mapping.get()))
                mapping.release();
            return true;
        });
        return read ? std::move(list) : nullptr;
    }

    GStreamReader& fSource;
    RWvistream& fIn;
    bool fWide;
    const GCompactGraphicsRecords* fRecords;
    int fDepth = 0;
};

}  // namespace

std::unique_ptr<MPersistent> GCompactCodec::decode(GStreamReader& in, const GPrinterInstance& instance,
                                                   int format) const {
    if (format != k16BitForm && format != k32BitForm)
        return nullptr;
    CompactReader reader(in, format == k32BitForm);
    if (!reader.readHeader())
        return nullptr;
    const Owned templateRoot = buildTemplate(instance);
    Owned root = reader.readRoot(*templateRoot);
    return reader.good() ? std::move(root) : nullptr;
}
