// The writer of the compact settings encoding.
#include "framework/settings/compact_codec.h"

#include "framework/core/iterator.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/compact_graphics_records.h"
#include "framework/settings/compact_records.h"
#include "framework/settings/display_string.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/toolsh/cstring.h"
#include "platform/toolsh/object_io.h"

#include <limits>

using namespace compact;

namespace {

// The largest id the 16-bit form can carry: 65535 fits, 65536 does not.
constexpr DWORD kMaxShortId = 0xFFFF;

/// The node record type of a family, or kEnd for a family that is no node.
RecordType nodeType(RWClassID family) {
    // Only the families listed here hold a counted run of child records. The result also picks how
    // the children are written, since writeNode switches on it again.
    switch (family) {
    case GAttributeComposite::kClassNumber: return kComposite;
    case kStateFamily: return kState;
    case GEnumAttribute::kClassNumber: return kEnumeration;
    case GDeviceFontListComposite::kClassNumber: return kDeviceFontLists;
    case MAssociationList::kClassNumber: return kAssociationList;
    case GResourceMappingList::kClassNumber: return kMappingList;
    default: return kEnd;
    }
}

// Walks a settings tree depth first and writes one record per object. The write methods that
// return bool answer true when the object was written or deliberately left out for its id, and
// false when it cannot be encoded; a false stops the loops above it and reaches encode. Bytes
// already written stay in the stream.
class CompactWriter {
public:
    CompactWriter(GStreamWriter& out, bool wide)
        : fWriter(out), fOut(out.stream()), fWide(wide), fRecords(GCompactGraphicsRecords::installed()) {}

    // The header is the same in both forms, so nothing in it tells a reader which number width
    // follows.
    void writeHeader() {
        for (std::size_t i = 0; i < kHeaderLength; ++i)
            fOut << kHeaderByte;
    }

    // The root must itself be a node. An id too large for the 16-bit form fails here, whereas a
    // child with such an id is skipped.
    bool writeRoot(const MPersistent& root) {
        const RecordType type = nodeType(root.familyId());
        // Most write methods return true without looking at the stream, so this last test is what
        // reports a failed output.
        return type != kEnd && fits(root.objectId()) && writeNode(root, type) && fOut.good();
    }

private:
    bool fits(DWORD id) const { return fWide || id <= kMaxShortId; }

    // Versions and ids change width with the form, four bytes or two. The narrow cast drops high
    // bits silently, so an id must pass fits before it gets here.
    void writeNumber(DWORD value) {
        if (fWide)
            fOut << value;
        else
            fOut << static_cast<WORD>(value);
    }

    // The common start of most records: 5 bytes in the 16-bit form, 9 in the 32-bit form. Value,
    // string and font list records do not use it, because they leave out the version or the id.
    void writeHead(RecordType type, const MPersistent& object) {
        fOut << static_cast<BYTE>(type);
        writeNumber(kRecordVersion);
        writeNumber(object.objectId());
    }

    void writeText(const RWCString& text) { fOut << text; }

    /// Writes the children with `writeChild`, stopping at the first that
    /// fails; the length and the terminator are written either way.
    template <class WriteChild>
    bool writeNodeBody(const MPersistent& node, WriteChild writeChild) {
        // The length is unknown until the children are out, so a zero word holds its place and
        // this position is kept for patching it.
        const std::uint64_t lengthAt = fWriter.position();
        fOut << WORD{0};
        bool written = true;
        auto children = node.createIterator();
        while (written && children->advance())
            written = writeChild(*children->current());
        // patchLength stands first so that it runs even after a child has failed; the other order
        // would skip it.
        written = patchLength(lengthAt) && written;
        fOut << static_cast<BYTE>(kEnd);
        return written;
    }

    // Fills in the length word at lengthAt and returns to the end of the children. The terminator
    // is not written yet, so the 2 added stands for that byte plus the extra one the format
    // counts. With the word at 25 and one 3-byte child, end is 30 and the length is 7; with no
    // children it is 4.
    bool patchLength(std::uint64_t lengthAt) {
        const std::uint64_t end = fWriter.position();
        const std::uint64_t length = end - lengthAt + 2;
        // A nested node counts towards its parent's length too, so the 65535 limit applies to the
        // whole subtree.
        if (!fOut.good() || length > std::numeric_limits<WORD>::max() || !fWriter.seek(lengthAt))
            return false;
        fOut << static_cast<WORD>(length);
        // Without this seek the terminator would land just after the length word, over the first
        // child.
        return fWriter.seek(end);
    }

    // Recurses through writeNodeBody and writeChild for nested nodes. The three list types take
    // one fixed kind of entry each, so their children bypass writeChild.
    bool writeNode(const MPersistent& node, RecordType type) {
        writeHead(type, node);
        switch (type) {
        case kDeviceFontLists:
            return writeNodeBody(node, [this](const MPersistent& list) { return writeFontList(list); });
        case kAssociationList:
            return writeNodeBody(node, [this](const MPersistent& entry) { return writeAssociation(entry); });
        case kMappingList:
            return writeNodeBody(node, [this](const MPersistent& entry) { return writeMapping(entry); });
        // Composites, states and enumerations put out nothing of their own beyond the id and their
        // children.
        default:
            return writeNodeBody(node, [this](const MPersistent& child) { return writeChild(child); });
        }
    }

    bool writeChild(const MPersistent& child) {
        // In the 16-bit form an id that does not fit is left out rather than
        // cut, which would graft the setting onto another one.
        if (!fits(child.objectId()))
            return true;
        const RWClassID family = child.familyId();
        // The casts below rely on the family number, so the object must really be of that class or
        // derived from it.
        if (!child.isKindOf(family))
            return false;
        if (const RecordType type = nodeType(family); type != kEnd)
            return writeNode(child, type);
        switch (family) {
        case GValueAttribute::kClassNumber: return writeValue(static_cast<const GValueAttribute&>(child));
        case kHuewiseFamily:
        case kHuewiseEnhancedFamily: return writeHuewise(child);
        case GRangeAttribute::kClassNumber: return writeRange(static_cast<const GRangeAttribute&>(child));
        case GDisplayStringAttribute::kClassNumber:
            return writeDisplayString(static_cast<const GDisplayStringAttribute&>(child));
        case GStringAttribute::kClassNumber: return writeString(static_cast<const GStringAttribute&>(child));
        case GFormToTrayDatabase::kClassNumber:
            return writeDatabase(static_cast<const GFormToTrayDatabase&>(child));
        case GCustomMediaSize::kClassNumber: return writeCustomSize(static_cast<const GCustomMediaSize&>(child));
        // An unknown family fails the whole encode instead of being dropped quietly.
        default: return false;
        }
    }

    // Small values are folded into the type byte: 5 is written as type 115 and the id, with no
    // value field. 21 or -1 needs the long record, which adds a SHORT after the id.
    bool writeValue(const GValueAttribute& attribute) {
        const SHORT value = attribute.value();
        if (value >= 0 && value <= kShortValueMaximum) {
            fOut << static_cast<BYTE>(kShortValueFirst + value);
            writeNumber(attribute.objectId());
        } else {
            fOut << static_cast<BYTE>(kLongValue);
            writeNumber(attribute.objectId());
            fOut << value;
        }
        return true;
    }

    bool writeHuewise(const MPersistent& attribute) {
        GCompactGraphicsRecords::Choices choices{};
        const std::size_t count = fRecords ? fRecords->huewiseChoices(attribute, choices) : 0;
        // Zero covers both a missing fRecords and an attribute that yields no choices. It is
        // tested before the head is written, so no partial record results.
        if (count == 0)
            return false;
        writeHead(count == GCompactGraphicsRecords::kHuewiseChoices ? kHuewise : kHuewiseEnhanced, attribute);
        for (std::size_t i = 0; i < count; ++i)
            fOut << choices[i];
        return true;
    }

    bool writeRange(const GRangeAttribute& range) {
        writeHead(kRange, range);
        // The operand types set the field widths here and in the other records, so changing an
        // accessor's return type changes the format.
        fOut << range.minimum() << range.maximum() << range.step() << range.value();
        return true;
    }

    bool writeDisplayString(const GDisplayStringAttribute& attribute) {
        const GDisplayString& text = attribute.displayString();
        writeHead(kDisplayString, attribute);
        writeText(text.text());
        fOut << text.resourceId();
        writeText(text.module());
        return true;
    }

    bool writeString(const GStringAttribute& attribute) {
        const RWCString& text = attribute.value();
        // The stored length includes the closing zero byte and must fit a WORD, so 65534
        // characters is the longest text. An empty text is stored as length 1 and a single zero.
        if (text.length() >= std::numeric_limits<WORD>::max())
            return false;
        fOut << static_cast<BYTE>(kString);
        writeNumber(attribute.objectId());
        fOut << static_cast<WORD>(text.length() + 1);
        for (std::size_t i = 0; i < text.length(); ++i)
            fOut << static_cast<BYTE>(text.data()[i]);
        fOut << BYTE{0};
        return true;
    }

    // The associations follow the two defaults as records of their own and end with a terminator,
    // but unlike a node there is no length word.
    bool writeDatabase(const GFormToTrayDatabase& database) {
        writeHead(kFormToTrayDatabase, database);
        fOut << database.defaultMediaType() << database.defaultFormId();
        bool written = true;
        auto entries = database.associations().createIterator();
        while (written && entries->advance()) {
            const MPersistent& entry = *entries->current();
            // The exact class is checked before the cast; an entry of another class ends the loop
            // and fails the encode.
            written = entry.isA() == GFormToTrayAssociation::kClassNumber;
            if (written && fits(entry.objectId())) {
                const auto& association = static_cast<const GFormToTrayAssociation&>(entry);
                writeHead(kFormToTrayAssociation, association);
                fOut << association.trayId() << association.mediaTypeId() << association.formId();
            }
        }
        fOut << static_cast<BYTE>(kEnd);
        return written;
    }

    bool writeCustomSize(const GCustomMediaSize& size) {
        // The unit is stored as a WORD, so one outside 0 to 65535 is refused before any byte goes
        // out.
        if (size.unit() < 0 || size.unit() > std::numeric_limits<WORD>::max())
            return false;
        writeHead(kCustomMediaSize, size);
        fOut << size.code();
        writeText(size.name());
        fOut << static_cast<WORD>(size.unit()) << static_cast<LONG>(size.size().width)
             << static_cast<LONG>(size.size().height);
        return true;
    }

    // The record carries a version but no id of the list, which is why fits is not asked. The list
    // itself goes out through the toolsh object format.
    bool writeFontList(const MPersistent& list) {
        if (list.isA() != GDeviceFontList::kClassNumber)
            return false;
        fOut << static_cast<BYTE>(kDeviceFontList);
        writeNumber(kFontListVersion);
        rwWriteObject(fOut, &list);
        return true;
    }

    bool writeAssociation(const MPersistent& entry) {
        // asAssociation takes a non-const pointer, hence the cast; the entry is only read here.
        const MPersistentAssociation* association = asAssociation(const_cast<MPersistent*>(&entry));
        const MPersistent* key = association ? association->key() : nullptr;
        // The key is stored as a bare number, so a key of another class cannot be represented.
        // This is tested before the id, so such an entry fails even where its id would have had it
        // skipped.
        if (!key || !key->isKindOf(GValueAttribute::kClassNumber))
            return false;
        if (!fits(entry.objectId()))
            return true;
        writeHead(kAssociation, entry);
        fOut << static_cast<const GValueAttribute*>(key)->value();
        writeAssociationValue(association->value());
        return true;
    }

    // A kind number comes first and tells which layout follows. The match is on the exact class,
    // so an object derived from one of the three simple classes is written whole as an object, and
    // a null value takes that last branch too.
    void writeAssociationValue(const MPersistent* value) {
        const RWClassID kind = value ? value->isA() : 0;
        if (kind == GStringAttribute::kClassNumber) {
            fOut << kStringValue;
            writeText(static_cast<const GStringAttribute*>(value)->value());
        } else if (kind == GValueAttribute::kClassNumber) {
            fOut << kNumberValue << static_cast<const GValueAttribute*>(value)->value();
        } else if (kind == GSelectionString::kClassNumber) {
            fOut << kSelectionValue;
            writeText(static_cast<const GSelectionString*>(value)->string());
        } else {
            fOut << kObjectValue;
            rwWriteObject(fOut, value);
        }
    }

    bool writeMapping(const MPersistent& entry) {
        if (entry.isA() != GResourceMapping::kClassNumber)
            return false;
        if (!fits(entry.objectId()))
            return true;
        const auto& mapping = static_cast<const GResourceMapping&>(entry);
        writeHead(kMapping, mapping);
        fOut << mapping.code() << mapping.itemId() << mapping.resourceId();
        return true;
    }

    // Used for position and seek, while fOut is the same writer's stream and takes the data.
    GStreamWriter& fWriter;
    RWvostream& fOut;
    bool fWide;
    // May be null, in which case a huewise attribute fails the encode.
    const GCompactGraphicsRecords* fRecords;
};

}  // namespace

// Returns 1 on success and 0 on failure. An unknown format is refused before anything is written;
// a later failure leaves the header and the records so far in the stream.
int GCompactCodec::encode(const MPersistent* root, GStreamWriter& out, int format) const {
    if (format != k16BitForm && format != k32BitForm)
        return 0;
    CompactWriter writer(out, format == k32BitForm);
    writer.writeHeader();
    // A null root is valid and gives a stream of just the 20 header bytes.
    if (!root)
        return out.stream().good() ? 1 : 0;
    return writer.writeRoot(*root) ? 1 : 0;
}
