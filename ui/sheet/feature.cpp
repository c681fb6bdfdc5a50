/*
 * Settings are read and written through the context on each call, and no value is cached here.
 * Edited values go through settingsView(), while range bounds come from deviceView() through one
 * shared helper. Without a context, reads answer 0 or the caller's fallback and writes do nothing.
 */
#include "ui/sheet/feature.h"

#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

int GFeature::accessFlags() {
    return fContext ? fContext->accessFlags() : 0;
}

int GFeature::lockLevel(const int& lockId) {
    if (!fContext)
        return 0;
    int level = 0;
    fContext->settingsView().getValue(static_cast<DWORD>(lockId), &level);
    // Only the low 16 bits count, read as signed: 65535 comes back as -1.
    return static_cast<SHORT>(level);
}

int GSettingFeature::setValue(SHORT value) {
    GUIContext* owner = context();
    return owner ? owner->settingsView().setValue(static_cast<DWORD>(fSettingId), value) : 0;
}

int GSettingFeature::changed() {
    GUIContext* owner = context();
    return owner ? owner->settingsView().changed(static_cast<DWORD>(fSettingId)) : 0;
}

SHORT GSettingFeature::value() {
    GUIContext* owner = context();
    int current = 0;
    if (owner)
        owner->settingsView().getValue(static_cast<DWORD>(fSettingId), &current);
    return static_cast<SHORT>(current);
}

namespace {

// The member pointer picks the field, so the four range getters share one null check and one
// default: `out` stays 0 when nothing is written to it.
SHORT rangeField(GUIContext* context, int rangeId, int (GSettingsView::*field)(const DWORD&, SHORT*) const) {
    SHORT out = 0;
    if (context)
        (context->deviceView().*field)(static_cast<DWORD>(rangeId), &out);
    return out;
}

}  // namespace

SHORT GRangeFeature::maximum() {
    return rangeField(context(), fRangeId, &GSettingsView::rangeMaximum);
}

SHORT GRangeFeature::minimum() {
    return rangeField(context(), fRangeId, &GSettingsView::rangeMinimum);
}

SHORT GRangeFeature::increment() {
    return rangeField(context(), fRangeId, &GSettingsView::rangeStep);
}

SHORT GRangeFeature::rangeValue() {
    return rangeField(context(), fRangeId, &GSettingsView::rangeValue);
}

int GFeature::read(DWORD id, int fallback) {
    int value = fallback;
    // A failed lookup answers the fallback itself, not `value`, so it does not matter what the
    // call left there.
    if (!fContext || !fContext->settingsView().getValue(id, &value))
        return fallback;
    return value;
}

void GFeature::write(DWORD id, int value) {
    // The cast keeps the low 16 bits, so 40000 is stored as -25536.
    if (fContext)
        fContext->settingsView().setValue(id, static_cast<SHORT>(value));
}
