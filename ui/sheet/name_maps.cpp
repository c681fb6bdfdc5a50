/*
 * Turns setting values into the string ids of their display names. Tray names come from the
 * context's tray map at run time, the others from fixed tables of value and id that share one
 * linear search. A value without a name gives kNoNameId in both cases, so callers have a single
 * answer to test for.
 */
#include "ui/sheet/name_maps.h"

#include "framework/settings/resource_mapping.h"
#include "ui/sheet/ui_context.h"

#include <span>
#include <utility>

namespace {

using NameEntry = std::pair<int, WORD>;

// Entries are matched by value, not by position, so gaps are allowed: 1 is not listed and gives
// kNoNameId.
constexpr NameEntry kOutputDevices[] = {{0, 11150}, {2, 11155}, {3, 11159}, {4, 11158}, {5, 11157}};
constexpr NameEntry kResolutions[] = {{0, 12120}, {1, 12121}, {2, 12122}, {3, 12123},
                                      {4, 12130}, {5, 12131}, {6, 12132}};
// The ids cannot be computed from the value: 8 gives 11040 but 9 gives 13524, and 12 gives 13626
// but 13 gives 13623.
constexpr NameEntry kBooklets[] = {{0, 11032},  {1, 11033},  {2, 11034},  {3, 11035},  {4, 11036},
                                   {5, 11037},  {6, 11038},  {7, 11039},  {8, 11040},  {9, 13524},
                                   {10, 13525}, {11, 13625}, {12, 13626}, {13, 13623}, {14, 13624}};
constexpr NameEntry kPageOrders[] = {{0, 11047}, {1, 11048}, {2, 11049}, {3, 11050}};
// The values start at 7, so 6 gives kNoNameId and 7 gives 13000.
constexpr NameEntry kModels[] = {{7, 13000}, {8, 13001}, {9, 13002}, {10, 13003}, {11, 13004}, {12, 13005}};

WORD lookUp(std::span<const NameEntry> table, int value) {
    for (const auto& [known, id] : table)
        if (known == value)
            return id;
    return kNoNameId;
}

}  // namespace

WORD trayNameId(SHORT trayId, GUIContext& context) {
    const GResourceMappingList* trays = context.osTrayMap();
    // A missing map and a tray without an entry both end as a null mapping, which the next test
    // catches.
    const GResourceMapping* mapping = trays ? trays->findByItemId(trayId) : nullptr;
    // A mapping without a display name holds a resource id no string has.
    if (!mapping || mapping->resourceId() >= kNoNameId)
        return kNoNameId;
    return static_cast<WORD>(mapping->resourceId());
}

WORD outputDeviceNameId(int value) {
    return lookUp(kOutputDevices, value);
}

WORD resolutionNameId(int value) {
    return lookUp(kResolutions, value);
}

WORD bookletNameId(int value) {
    return lookUp(kBooklets, value);
}

WORD pageOrderNameId(int value) {
    return lookUp(kPageOrders, value);
}

WORD modelNameId(int value) {
    return lookUp(kModels, value);
}
