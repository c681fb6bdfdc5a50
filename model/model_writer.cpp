// What the PCL 5e writer reads from its own configuration: its capability
// bits, the dither matrices it halftones and makes grey patterns with, and
// its maps from the device's codes to PCL: page sizes, paper sources and
// media types.
#include "model/printer_model.h"

#include "framework/settings/association.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "raster/dither_matrix.h"

#include <array>

namespace {

constexpr DWORD kModelWriterCapabilityBits = 32;

/// A paper's media id and its PCL page-size code.
struct PageSize {
    SHORT mediaId;
    SHORT pclCode;
    const char* command;
};

constexpr PageSize kPageSizes[] = {
    {1, 2, "#1B&l2A"},     // Letter
    {5, 3, "#1B&l3A"},     // Legal
    {7, 1, "#1B&l1A"},     // Executive
    {9, 26, "#1B&l26A"},   // A4
    {11, 25, "#1B&l25A"},  // A5
    {13, 45, "#1B&l45A"},  // B5 (JIS)
    {20, 81, "#1B&l81A"},  // Envelope #10
    {27, 90, "#1B&l90A"},  // Envelope DL
    {28, 91, "#1B&l91A"},  // Envelope C5
    {37, 80, "#1B&l80A"},  // Envelope Monarch
};

/// The platform's source codes of the model's trays and the printer's
/// PCL source for each: tray 1 is the multi-purpose tray.
constexpr std::array<std::pair<SHORT, WORD>, 3> kModelWriterSources = {{{1, 4}, {2, 1}, {3, 5}}};

constexpr const char* kMediaTypes[] = {"Plain", "Bond", "Special", "Glossy", "Transparency"};

// Bayer's recursive ordered dither, 16 x 16: the finest bit of the row
// and column weighs most in a cell's rank, so each new dot falls as far as
// can be from those before and every grey level is an even spread of dots.
// The 256 ranks are spread over the thresholds 1 to 253: grey 0 keeps every
// dot and 253, the brightest grey the fixed conversion gives a palette
// colour or a pattern's colour, keeps none.
GDitherMatrix* orderedMatrix(WORD resolution) {
    constexpr int kSize = 16;
    constexpr int kLevelBits = 4;
    constexpr int kFirstThreshold = 1;
    constexpr int kLastThreshold = 253;
    std::array<BYTE, kSize * kSize> thresholds{};
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            int rank = 0;
            for (int bit = 0; bit < kLevelBits; ++bit) {
                const int x = (column >> bit) & 1;
                const int y = (row >> bit) & 1;
                rank = rank * 4 + (2 * (x ^ y) + y);
            }
            const int threshold = kFirstThreshold + rank * (kLastThreshold - kFirstThreshold + 1) / (kSize * kSize);
            thresholds[static_cast<size_t>(row * kSize + column)] = static_cast<BYTE>(threshold);
        }
    }
    return new GDitherMatrix(kSize, kSize, thresholds.data(), resolution, resolution, 1, 0, 0, 0);
}

}  // namespace

MPersistent* buildWriterCapabilities() {
    auto* group = new GConfiguration(setting::capabilitiesGroup);
    auto* set = new GCapabilities(setting::writerCapabilities, kModelWriterCapabilityBits);
    const auto bits = static_cast<DWORD>(modelEntry(setting::capabilitiesGroup, setting::writerCapabilities)->value);
    for (DWORD bit = 0; bit < kModelWriterCapabilityBits; ++bit) {
        if (bits & (1u << bit))
            set->set(bit);
    }
    group->add(set);
    return group;
}

MPersistent* buildDitherMatrices() {
    auto* matrices = new GConfiguration(setting::ditherMatrixList);
    for (const WORD resolution : {WORD{300}, WORD{600}, WORD{1200}})
        matrices->add(orderedMatrix(resolution));
    return matrices;
}

MPersistent* buildPageSizeMap() {
    auto* map = new MAssociationList(setting::mediaSizeMap);
    for (const PageSize& size : kPageSizes)
        map->insert(new MPersistentAssociation(new GValueAttribute(size.mediaId, 0),
                                               new GSelectionString(size.command, size.pclCode, 0), 0));
    return map;
}

MPersistent* buildSourceMap() {
    auto* map = new GResourceMappingList(setting::pdlTrayMap);
    for (const auto& [source, pclSource] : kModelWriterSources)
        map->insertUniqueItem(new GResourceMapping(GResourceMapping::kNoResource, pclSource, source, 0));
    return map;
}

MPersistent* buildMediaTypeMap() {
    auto* map = new MAssociationList(setting::mediaTypeMap);
    SHORT number = 0;
    for (const char* name : kMediaTypes)
        map->insert(new MPersistentAssociation(new GValueAttribute(number++, 0), new GStringAttribute(name, 0), 0));
    return map;
}
