#include "winnt40/import_statement_check.h"

#include "framework/services/string_conversion.h"
#include "winnt40/match_option_name.h"
#include "winnt40/settings_key_adaptor_factory.h"
#include "winnt40/uniform_adaptor.h"

#include <memory>

namespace {

std::string nothingReads(const std::u16string& key) {
    return "nothing in the driver reads " + narrowUtf8(key);
}

// Flags and numbers take any option: a flag is set by "TRUE" alone, and
// text without digits reads as 0.
std::string optionReason(const GUniformKey& key, const std::u16string& option) {
    if (key.kind != GUniformKey::Kind::kTable)
        return {};
    std::string choices;
    for (const GOptionRow& row : key.options) {
        if (matchOptionName(option.c_str(), row.name))
            return {};
        choices += (choices.empty() ? "" : ", ") + narrowUtf8(row.name);
    }
    return narrowUtf8(key.key) + " has no option " + narrowUtf8(option) + " (" + choices + ")";
}

}  // namespace

// A uniform adaptor reads its own key alone, whichever context listed its
// feature; the others read keys below their feature too.
std::string unusedImportReason(const std::u16string& key, const std::u16string& option) {
    for (const GUniformKey& uniform : uniformKeys()) {
        if (key == uniform.key)
            return optionReason(uniform, option);
    }
    const size_t slash = key.find(u'/');
    const std::u16string context = key.substr(0, slash);
    if (slash == std::u16string::npos || (context != u"physical" && context != u"printing"))
        return nothingReads(key);
    const std::u16string feature = key.substr(slash + 1, key.find(u'/', slash + 1) - slash - 1);
    const std::unique_ptr<GSettingsKeyAdaptor> adaptor = createSettingsKeyAdaptor(feature, nullptr, nullptr);
    if (!adaptor || dynamic_cast<GUniformAdaptor*>(adaptor.get()))
        return nothingReads(key);
    return {};
}
