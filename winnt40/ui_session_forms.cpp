// Form synchronisation: the spooler's form database is made to hold the
// printer's own paper sizes, those the platform has no paper code for and
// the user's custom sizes, each once.
#include "winnt40/ui_session.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/media.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/forms.h"
#include "platform/user/user_resources.h"
#include "winnt/services/spooler_form.h"
#include "winnt40/resource_module.h"

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxNameChars = 256;

/// True when no form that is not built in passes `matches`.
template <class Match>
bool noUserFormMatches(const std::vector<GSpoolerForm>& forms, Match matches) {
    // An empty list gives true, so on a spooler with no forms every candidate counts as new.
    // Built-in forms are passed over, which means a platform form of the same size does not keep
    // the printer's own form from being added.
    for (const GSpoolerForm& form : forms) {
        if (!form.builtIn() && matches(form))
            return false;
    }
    return true;
}

}  // namespace

int GUISession::synchronizeForms() {
    // Both passes below compare against this one list, read before anything is added.
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    int added = 0;
    // The names of the printer's media come from the resource module. Without it this pass is
    // skipped, and the custom sizes further down are still handled.
    if (const GResourceModule module(*this); module.get()) {
        WORD x = 0, y = 0;
        LONG angle = 0;
        currentLayout(x, y, angle);
        LONG counter = 0;
        forEachMedia(
            [&](MPersistent* item, GResourceMapping* mapping, LONG, void*, int&) {
                const auto* medium = dynamic_cast<const GMedia*>(item);
                // A mapping code of 0 selects the media that have no platform paper code. One that
                // already matches a user form is left alone.
                if (!medium || !mapping || mapping->code() != 0 ||
                    !noUserFormMatches(forms, [&](const GSpoolerForm& form) {
                        return formMatchesMedia(form, *medium, kMatchTolerance);
                    }))
                    return 1;
                std::array<WCHAR, kMaxNameChars> name{};
                // A medium whose name string cannot be loaded is not added, since a form needs a
                // name.
                if (LoadStringW(module.get(), mapping->resourceId(), name.data(), kMaxNameChars) > 0 &&
                    addOrUpdateForm(*medium, name.data(), 0))
                    added = 1;
                return 1;
            },
            nullptr, 1, x, y, angle, 0, counter);
    }
    // A missing configuration, group or list leaves the iterator null, and the loop then does not
    // run.
    MPersistent* config = configuration();
    MPersistent* group = config ? config->findById(setting::defaultSettingsSourceGroup) : nullptr;
    MPersistent* sizes = group ? group->findById(setting::customPaperSizeList) : nullptr;
    const std::unique_ptr<MPersistentIterator> children = sizes ? sizes->createIterator() : nullptr;
    while (children && children->advance()) {
        const auto* size = dynamic_cast<const GCustomMediaSize*>(children->current());
        if (size && noUserFormMatches(forms, [&](const GSpoolerForm& form) {
                return customSizeMatchesForm(form, *size, kMatchTolerance);
            }) && addOrUpdateForm(*size, 0, FORM_PRINTER))
            added = 1;
    }
    // This is a flag and not a count: 1 when at least one form was added or updated, otherwise 0.
    return added;
}
