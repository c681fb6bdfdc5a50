// Page and document states as the render device builds them, for the
// filters that read paper, source, duplex and orientation settings.
#pragma once

#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"

#include <initializer_list>
#include <utility>

/// A Letter medium at 600 dpi with quarter-inch margins, of paper code
/// `mediaId` and media type `type`, numbered 259 as in a page state.
inline GMedia* letterMedia(SHORT mediaId, const char* type, LONG orientation = 0) {
    return new GMedia("Letter", {5100, 6600}, {4800, 6300}, {150, 150}, orientation, mediaId, 600, 600, 259, 0, "",
                      type);
}

/// A state numbered `id` holding value settings (attribute id, value).
inline GState* stateWith(DWORD id, std::initializer_list<std::pair<DWORD, SHORT>> values) {
    auto* state = new GState(id);
    for (const auto& [attributeId, value] : values)
        state->add(new GValueAttribute(value, attributeId));
    return state;
}

/// A page state: the medium, paper source 258 and orientation 265.
inline GState* pageState(SHORT mediaId, const char* type, SHORT source, SHORT orientation = 0) {
    GState* state = stateWith(setting::pageState, {{setting::paperSource, source}, {setting::orientation, orientation}});
    state->add(letterMedia(mediaId, type));
    return state;
}
