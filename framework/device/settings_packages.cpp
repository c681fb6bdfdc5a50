// The printer instance's settings packages: objects stored by an older
// driver, brought into this printer's form when the printer is upgraded.
#include "framework/core/persistent.h"
#include "framework/device/printer_instance.h"
#include "framework/services/os_factory.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/compact_codec.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// The items a saved package of the template's own id brings along.
constexpr DWORD kPackageOwnItems[] = {setting::quicksetName, setting::watermarkGroup,
                                     setting::customQualityPresetGroup, setting::paperSize};
constexpr int kPortableStream = 3;
constexpr int kSettingsPackagesRawStream = 1;
constexpr DWORD kFirstBufferSize = 4096;
constexpr int kEncodeAttempts = 3;

std::vector<MPersistent*> childrenOf(const MPersistent& composite) {
    std::vector<MPersistent*> children;
    const auto iterator = composite.createIterator();
    while (iterator->advance())
        children.push_back(iterator->current());
    return children;
}

/// The direct child of `composite` with that id, or null.
MPersistent* childWithId(const MPersistent& composite, DWORD id) {
    for (MPersistent* child : childrenOf(composite)) {
        if (child->objectId() == id)
            return child;
    }
    return nullptr;
}

void replaceChild(MPersistent& composite, const MPersistent* child, const MPersistent* replacement) {
    if (child && replacement)
        composite.replace(child, replacement);
}

std::u16string decimal(DWORD value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// The buffer starts at 4096 bytes, or one and a half times the object's
// stored size when that is more, and doubles twice when the encoding does
// not fit: a large package is never dropped for want of room.
std::unique_ptr<MPersistent> GPrinterInstance::throughCompactEncoding(const MPersistent& object) const {
    const GCompactCodec codec;
    DWORD capacity = std::max<DWORD>(kFirstBufferSize, object.binaryStoreSize() + object.binaryStoreSize() / 2);
    for (int attempt = 0; attempt < kEncodeAttempts; ++attempt, capacity *= 2) {
        std::vector<BYTE> buffer(capacity);
        const auto writer = GStreamWriter::intoMemory(buffer.data(), capacity, kSettingsPackagesRawStream);
        const int encoded = codec.encode(&object, *writer, GCompactCodec::k32BitForm);
        if (encoded == 1) {
            const auto reader =
                GStreamReader::overMemory(buffer.data(), static_cast<DWORD>(writer->position()), kSettingsPackagesRawStream);
            return codec.decode(*reader, *this, GCompactCodec::k32BitForm);
        }
        if (!writer->stream().bad())
            return nullptr;  // a class the encoding does not carry
    }
    return nullptr;
}

std::unique_ptr<MPersistent> GPrinterInstance::convertPackages(const MPersistent& packages) const {
    const MPersistent* model = configurationItem(setting::quicksetItemList);
    auto converted = std::make_unique<GAttributeComposite>(setting::quicksetPool);
    if (!model)
        return converted;
    for (MPersistent* package : childrenOf(packages)) {
        std::unique_ptr<MPersistent> copy(model->deepCopy());
        copy->setObjectId(0);
        if (package->objectId() == setting::quicksetItemList) {
            for (const DWORD id : kPackageOwnItems)
                replaceChild(*copy, childWithId(*copy, id), childWithId(*package, id));
        } else {
            for (MPersistent* item : childrenOf(*copy))
                replaceChild(*copy, item, childWithId(*package, item->objectId()));
            if (MPersistent* name = package->removeById(setting::quicksetName))
                copy->add(name);
        }
        converted->add(copy.release());
    }
    return converted;
}

int GPrinterInstance::normaliseAndStore(std::unique_ptr<MPersistent> object, const std::u16string& name) {
    GOSFactory* factory = GOSFactory::instance();
    if (!object || !factory)
        return 0;
    std::unique_ptr<MPersistent> result = throughCompactEncoding(*object);
    object.reset();
    if (!result)
        return 0;
    if (result->objectId() == setting::quicksetPool)
        result = convertPackages(*result);
    return factory->storeObject(this, name.empty() ? decimal(result->objectId()) : name, result.get());
}

int GPrinterInstance::migrateNamedSettings(const std::u16string& name) {
    GOSFactory* factory = GOSFactory::instance();
    std::unique_ptr<MPersistent> object = factory ? factory->restoreObject(this, name, kPortableStream) : nullptr;
    return object ? normaliseAndStore(std::move(object), name) : 0;
}
