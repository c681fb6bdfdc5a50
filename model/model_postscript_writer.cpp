// What the PostScript writer reads from its own configuration: the trays'
// media positions, the page sizes (whose codes tell standard from custom
// sizes), the halftone matrices, and the setup code the printer offers for
// two document choices.
#include "model/printer_model.h"

#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

#include <array>
#include <utility>

namespace {


/// The platform's source codes of the model's trays and the media position
/// each is: the multi-purpose tray, then the upper and lower cassettes.
constexpr std::array<std::pair<SHORT, SHORT>, 3> kPositions = {{{1, 0}, {2, 1}, {3, 2}}};

/// Choice 1 of setting 605: a size the printer lacks prints on the nearest
/// one it has instead of stopping the job.
constexpr const char* kNearestSizeSetup = "<< /Policies << /PageSize 3 >> >> setpagedevice";
/// Choice 1 of setting 608: the sheets of each copy stacked offset.
constexpr const char* kJogSetup = "<< /Jog 3 >> setpagedevice";

MPersistent* textTable(DWORD id, const char* text) {
    auto* table = new MAssociationList(id);
    table->insert(new MPersistentAssociation(new GValueAttribute(1, 0), new GStringAttribute(text, 0), 0));
    return table;
}

}  // namespace

MPersistent* buildMediaPositionMap() {
    auto* map = new MAssociationList(setting::pdlTrayMap);
    for (const auto& [source, position] : kPositions)
        map->insert(new MPersistentAssociation(new GValueAttribute(source, 0), new GValueAttribute(position, 0), 0));
    return map;
}

MPersistent* buildSetupTable(DWORD id) {
    return textTable(id, id == setting::postScriptSizeRecoveryMap ? kNearestSizeSetup : kJogSetup);
}

void addPostScriptSetupTables(GConfiguration& configuration) {
    configuration.add(buildSetupTable(setting::postScriptSizeRecoveryMap));
    configuration.add(buildSetupTable(setting::postScriptCopyStackingMap));
}
