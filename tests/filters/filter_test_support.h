// What the filter tests share: a rendering device whose printer offers a
// few papers at 600 dpi in all four orientations (with the margins a test
// asks for), media descriptions as the device builds them, the document
// and page commands of a job with the settings the filters read, and the
// flattening of a filter's answer into the commands that leave it.
#pragma once

#include "framework/core/composite.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphic_bundle.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "tests/support/plain_render_device.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace filtertest {

struct Paper {
    const char* name;
    SHORT id;
    SHORT width;
    SHORT height;
};

inline constexpr Paper kLetter{"Letter", 1, 5100, 6600};
inline constexpr Paper kA4{"A4", 9, 4961, 7016};
inline constexpr Paper kA5{"A5", 11, 3496, 4961};
inline constexpr Paper kLegal{"Legal", 5, 5100, 8400};
inline constexpr Paper kLargest{"Largest", 17384, 5100, 8400};

/// The paper at `orientation` with equal margins all round (object id 259).
inline GMedia mediaOf(const Paper& paper, LONG orientation, SHORT margin = 0, const char* type = "Plain") {
    const bool turned = orientation == 90 || orientation == 270;
    const SHORT w = turned ? paper.height : paper.width;
    const SHORT h = turned ? paper.width : paper.height;
    return GMedia(paper.name, GShortPair(w, h), GShortPair(static_cast<SHORT>(w - 2 * margin), static_cast<SHORT>(h - 2 * margin)),
                  GShortPair(margin, margin), orientation, paper.id, 600, 600, 259, 0, "", type);
}

/// A device whose printer stage (76) holds the media pool (189) of the
/// papers above in all four orientations, and `extra` settings in its
/// configuration.
class FilterTestDevice : public PlainRenderDevice {
public:
    explicit FilterTestDevice(SHORT margin = 0, std::initializer_list<MPersistent*> extra = {}) {
        auto* pool = new GMediaPool(setting::mediaPool);
        for (const Paper& paper : {kLetter, kA4, kA5, kLegal, kLargest}) {
            for (LONG orientation : {0, 90, 180, 270})
                pool->add(new GMedia(mediaOf(paper, orientation, margin)));
        }
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        configuration->add(pool);
        for (MPersistent* item : extra)
            configuration->add(item);
        auto* root = new MPersistentComposite(setting::settingsRoot);
        root->add(new GPrinter("printer", nullptr, configuration, 76));
        setSettingsRoot(root);
    }
};

/// A document state (246) with the media, its orientation and `values`.
inline GState* documentState(const GMedia& media, std::initializer_list<std::pair<DWORD, SHORT>> values = {}) {
    auto* state = new GState(setting::documentState);
    state->add(new GMedia(media));
    state->add(new GValueAttribute(static_cast<SHORT>(media.orientation()), 265));
    for (const auto& [id, value] : values)
        state->add(new GValueAttribute(value, id));
    return state;
}

/// The n-up group 329 with pages per sheet, borders and order.
inline GAttributeComposite* nupGroup(SHORT pagesPerSheet, SHORT borders = 0, SHORT order = 0) {
    auto* group = new GAttributeComposite(setting::pageLayoutGroup);
    group->add(new GValueAttribute(pagesPerSheet, 266));
    group->add(new GValueAttribute(borders, 267));
    group->add(new GValueAttribute(order, 268));
    return group;
}

/// A page start as the device builds it: orientation, media and the page's
/// own transform (offset = printable origin).
inline GPageStart* pageStart(const GMedia& media, std::initializer_list<std::pair<DWORD, SHORT>> values = {}) {
    auto* state = new GState(setting::pageState);
    state->add(new GValueAttribute(static_cast<SHORT>(media.orientation()), 265));
    state->add(new GMedia(media));
    const GShortPair origin = media.printableOrigin();
    state->add(new GTransformAttribute(0, GPoint{origin.x, origin.y}, GScaleFactors{}));
    for (const auto& [id, value] : values)
        state->add(new GValueAttribute(value, id));
    return new GPageStart(state, 0);
}

/// The commands a filter's answer holds, in order: a composite's children
/// (and theirs, where a later filter answered a child with a composite),
/// or the answer itself.
inline void addLeaving(GCommand* answer, std::vector<GCommand*>& commands) {
    if (!answer->asComposite()) {
        commands.push_back(answer);
        return;
    }
    auto children = answer->createIterator();
    while (children->advance())
        addLeaving(static_cast<GCommand*>(children->current()), commands);
}

inline std::vector<GCommand*> leaving(GCommand* answer) {
    std::vector<GCommand*> commands;
    addLeaving(answer, commands);
    return commands;
}

/// The transform a command's bundle carries, or null.
inline const GTransformAttribute* transformOf(const GCommand* command) {
    const MPersistent* bundle = command->peekAttributes();
    return bundle ? dynamic_cast<const GTransformAttribute*>(bundle->findByClass(GTransformAttribute::kClassNumber))
                  : nullptr;
}

inline SHORT valueIn(const GCommand* command, DWORD id) {
    const MPersistent* bundle = command->peekAttributes();
    const auto* value = bundle ? dynamic_cast<const GValueAttribute*>(bundle->findById(id)) : nullptr;
    return value ? value->value() : SHORT{-1};
}

}  // namespace filtertest
