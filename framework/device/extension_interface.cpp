/*
 * Serves the value, private-data and store requests that a job module makes while a job runs. The
 * two calls that do work turn the opaque context back into a manager, read that manager's
 * extension context and report the outcome as a WORD. Anything thrown on the way becomes the
 * answer for an unavailable service.
 */
#include "framework/device/extension_interface.h"

#include "framework/device/extension_manager.h"
#include "framework/device/extension_values.h"

#include <cstring>
#include <string_view>

namespace {

constexpr WORD kLonger = 2;
constexpr WORD kNoData = 10;
constexpr WORD kShorter = 11;

/// No exception leaves towards a module: it answers `failure`.
template <class Body>
WORD answerOrFail(WORD failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

/// The private data of the last slot whose key is `key`.
const std::string* dataForKey(const ExtensionContext& context, std::string_view key) {
    const std::string* data = nullptr;
    const size_t slots = std::min<size_t>(context.count, ExtensionContext::kSlots);
    for (size_t slot = 0; slot < slots; ++slot) {
        // A slot is empty outside a job: its description went with the job.
        const ExtensionDescription* description = context.descriptions[slot];
        // The key may fill its whole field without a terminator, so the scan stops at the field's
        // size. The comparison is exact, not a prefix match.
        if (description && std::string_view(description->key, strnlen(description->key, sizeof description->key)) == key)
            data = &context.dataBlocks[slot];
    }
    return data;
}

}  // namespace

extern "C" WORD ZQDrv_GetValue(DWORD valueType, SHORT* result, void* context) {
    return answerOrFail(kExtensionUnavailable, [&]() -> WORD {
        GExtensionManager* manager = GExtensionManager::fromContext(context);
        if (!result || !manager)
            return kExtensionUnavailable;
        return queryValue(valueType, result, manager->extensionContext());
    });
}

extern "C" WORD ZQDrv_GetExtSettings(char* buffer, DWORD size, const char* key, void* context) {
    return answerOrFail(kExtensionUnavailable, [&]() -> WORD {
        GExtensionManager* manager = GExtensionManager::fromContext(context);
        if (!manager)
            return kExtensionUnavailable;
        // A key longer than the field matches no extension.
        const size_t keyLength = key ? strnlen(key, sizeof ExtensionDescription::key + 1) : 0;
        const std::string* data = key ? dataForKey(*manager->extensionContext(), std::string_view(key, keyLength)) : nullptr;
        // A null key, an unknown key and an extension with empty data all end in the same answer.
        if (!data || data->empty())
            return kNoData;
        // A null buffer counts as no room, so nothing is copied and existing data is answered with
        // 2. For 10 bytes of data, room for 4 copies 4 and answers 2, room for 10 answers 0, and
        // room for 16 answers 11.
        const size_t room = buffer ? static_cast<WORD>(size) : 0;
        if (room > 0)
            std::memcpy(buffer, data->data(), std::min(room, data->size()));
        return data->size() > room ? kLonger : data->size() == room ? WORD{0} : kShorter;
    });
}

extern "C" WORD ZQDrv_SetExtSettings(const void*, DWORD, const char*, void*) {
    return kExtensionRefused;
}
