// What the PCL XL writer reads from its own configuration beyond what it
// shares with the PCL 5e writer: the protocol it speaks and its maps from
// the device's codes to PCL XL: media sizes by name and trays by
// MediaSource code.
#include "model/printer_model.h"

#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

#include <array>
#include <utility>

namespace {


// Class 2.1 is the first to take compressed images beyond run length.
constexpr SHORT kProtocolClass = 2;
constexpr SHORT kProtocolRevision = 1;

/// The model's papers by media id and the names PCL XL knows them by.
constexpr std::pair<SHORT, const char*> kMediaSizes[] = {
    {1, "LETTER"}, {5, "LEGAL"}, {7, "EXEC"}, {9, "A4"},  {11, "A5"},
    {13, "JB5"},   {20, "COM10"}, {27, "DL"}, {28, "C5"}, {37, "MONARCH"},
};

/// The platform's source codes of the model's trays and the MediaSource
/// each is: tray 1 the multi-purpose tray, then the upper and lower
/// cassettes.
constexpr std::array<std::pair<SHORT, SHORT>, 3> kSources = {{{1, 3}, {2, 4}, {3, 5}}};

}  // namespace

namespace {

// What the PCL XL user-interface library answers of the printer (its
// further device capabilities).
constexpr SHORT kPrinterMemoryKilobytes = 16384;
constexpr SHORT kPagesPerMinute = 24;

}  // namespace

// Placed first, so that a search of the configuration finds them before
// the installable options' copies of 311 and 925 inside the settings.
void addPclXlCapabilities(GConfiguration& configuration) {
    // No rate of its own for grey pages: the printer's rate holds.
    configuration.prepend(new GValueAttribute(0, setting::greyPrintRate));
    configuration.prepend(new GValueAttribute(kPagesPerMinute, setting::printRate));
    configuration.prepend(new GValueAttribute(kPrinterMemoryKilobytes, setting::printerMemory));
    configuration.prepend(new GValueAttribute(0, setting::staplerInstalled));
}

void addLynxelProtocol(GConfiguration& configuration) {
    configuration.add(new GValueAttribute(kProtocolClass, setting::protocolClass));
    configuration.add(new GValueAttribute(kProtocolRevision, setting::protocolRevision));
}

MPersistent* buildMediaSizeNames() {
    auto* map = new MAssociationList(setting::mediaSizeMap);
    for (const auto& [mediaId, name] : kMediaSizes)
        map->insert(new MPersistentAssociation(new GValueAttribute(mediaId, 0), new GStringAttribute(name, 0), 0));
    return map;
}

MPersistent* buildMediaSourceMap() {
    auto* map = new MAssociationList(setting::pdlTrayMap);
    for (const auto& [source, code] : kSources)
        map->insert(new MPersistentAssociation(new GValueAttribute(source, 0), new GValueAttribute(code, 0), 0));
    return map;
}
