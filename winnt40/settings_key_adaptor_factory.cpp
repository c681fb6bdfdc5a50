/*
 * Turns a feature name into a new adaptor by searching two tables in turn. The uniform keys come
 * first and share one adaptor class that is given its table entry; the other names each have a
 * small function that makes their own class. Both kinds are handed back through the same base
 * pointer, owned by the caller, while the bridge and the instance are only passed on.
 */
#include "winnt40/settings_key_adaptor_factory.h"

#include "winnt40/finishing_adaptors.h"
#include "winnt40/layout_adaptors.h"
#include "winnt40/paper_adaptors.h"
#include "winnt40/quality_adaptors.h"
#include "winnt40/uniform_adaptor.h"
#include "winnt40/watermark_adaptors.h"

#include <functional>
#include <utility>

namespace {

using Make = std::function<std::unique_ptr<GSettingsKeyAdaptor>(GDMCBridge*, GPrinterInstance*)>;

// The makers share one signature so that they fit one table; this one drops the instance, for
// adaptors that take only a bridge.
template <typename Adaptor>
std::pair<const char16_t*, Make> withBridge(const char16_t* feature) {
    return {feature, [](GDMCBridge* bridge, GPrinterInstance*) { return std::make_unique<Adaptor>(bridge); }};
}

template <typename Adaptor>
std::pair<const char16_t*, Make> withInstance(const char16_t* feature) {
    return {feature, [](GDMCBridge* bridge, GPrinterInstance* instance) {
                return std::make_unique<Adaptor>(bridge, instance);
            }};
}

// The features whose adaptors have logic of their own; "physical/Bundles"
// has no feature name: the exchange makes its adaptor itself.
const std::pair<const char16_t*, Make>& specialKey(size_t index) {
    // Built once, on the first call. Order matters only if a name appears twice, since the search
    // stops at the first match.
    static const std::pair<const char16_t*, Make> kKeys[] = {
        withInstance<GUseDiffFirstPageChoiceAdaptor>(u"UseDiffFirstPageChoice"),
        withBridge<GWatermarksAdaptor>(u"Watermarks"),
        withBridge<GNUpChoiceAdaptor>(u"NUpChoice"),
        withBridge<GBookletPrintingChoiceAdaptor>(u"BookletPrintingChoice"),
        withInstance<GPaperSizeAdaptor>(u"PaperSize"),
        withInstance<GFitToOtherSizeChoiceAdaptor>(u"FitToOtherSizeChoice"),
        withInstance<GInputBinAdaptor>(u"InputBin"),
        withBridge<GMediaTypeAdaptor>(u"MediaType"),
        withBridge<GDuplexAdaptor>(u"Duplex"),
        withBridge<GOutputBinAdaptor>(u"OutputBin"),
        withBridge<GStaplerChoiceAdaptor>(u"StaplerChoice"),
        withBridge<GStaplingAdaptor>(u"Stapling"),
        withBridge<GPrintColorAsGrayAdaptor>(u"PrintColorAsGray"),
        withInstance<GAccessoryOutputBinsAdaptor>(u"AccessoryOutputBins"),
        withInstance<GOptionalPaperSourcesAdaptor>(u"OptionalPaperSources"),
        withInstance<GPrintQualityAdaptor>(u"PrintQuality"),
        withBridge<GResolutionAdaptor>(u"Resolution"),
        withBridge<GZQHuewiseAdaptor>(u"ZQHuewise")};
    // The empty function marks the end: it tests false, which stops the search loop without a
    // separate count.
    static const std::pair<const char16_t*, Make> kNone{u"", nullptr};
    return index < std::size(kKeys) ? kKeys[index] : kNone;
}

}  // namespace

std::unique_ptr<GSettingsKeyAdaptor> createSettingsKeyAdaptor(const std::u16string& feature, GDMCBridge* bridge,
                                                              GPrinterInstance* instance) {
    // A name found here hides an entry of the same name in the special table.
    for (const GUniformKey& key : uniformKeys()) {
        const std::u16string name(key.key);
        // Only the part after the first slash is compared, so "printing/Orientation" answers to
        // "Orientation". Without a slash `find` gives npos, npos + 1 wraps to 0, and the whole key
        // is compared.
        if (name.substr(name.find(u'/') + 1) == feature)
            return std::make_unique<GUniformAdaptor>(bridge, key);
    }
    for (size_t index = 0; specialKey(index).second; ++index) {
        if (feature == specialKey(index).first)
            return specialKey(index).second(bridge, instance);
    }
    return nullptr;
}
