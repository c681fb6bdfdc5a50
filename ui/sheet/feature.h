// Feature models: what a control group stands for. A model knows which
// settings it shows, their value, whether they changed and which lock
// applies; it never touches a window. Every write goes through a settings
// view of the context, which records it and so drives the option-conflict
// rules. GSettingFeature stands for one 16-bit setting; GRangeFeature adds
// the bounds and step of a range in the device description.
//
// A model borrows its context, which outlives every page of the sheet.
#pragma once

#include "platform/win32/windows_types.h"

class GUIContext;

class GFeature {
public:
    /// What `state` answers (the lock levels).
    static constexpr int kShown = 0;
    static constexpr int kDisabled = 1;
    static constexpr int kHidden = 2;

    explicit GFeature(GUIContext* context) : fContext(context) {}
    virtual ~GFeature() = default;
    GFeature(const GFeature&) = delete;
    GFeature& operator=(const GFeature&) = delete;

    /// 0 shown and enabled, 1 shown but disabled, 2 hidden.
    virtual int state() { return kShown; }
    /// The context's access bits; bit 0 forbids changes.
    virtual int accessFlags();

    /// The 16-bit value of the lock item; 0 when it does not exist.
    int lockLevel(const int& lockId);
    GUIContext* context() const { return fContext; }

protected:
    /// The edited settings' value of `id`; `fallback` without a context or
    /// when the setting is absent.
    int read(DWORD id, int fallback);
    /// Writes `value` (16 bits) to the edited settings' `id`; nothing
    /// without a context.
    void write(DWORD id, int value);

private:
    GUIContext* fContext;  // borrowed
};

class GSettingFeature : public GFeature {
public:
    GSettingFeature(GUIContext* context, const int& settingId) : GFeature(context), fSettingId(settingId) {}

    int state() override { return kShown; }
    /// 1 written or unchanged, 0 when the setting is absent.
    virtual int setValue(SHORT value);
    /// 1 when the setting was written since the current message began.
    virtual int changed();
    /// The setting's value; 0 when it is absent.
    virtual SHORT value();

    int settingId() const { return fSettingId; }

private:
    int fSettingId;
};

class GRangeFeature : public GSettingFeature {
public:
    GRangeFeature(GUIContext* context, const int& valueId, const int& rangeId)
        : GSettingFeature(context, valueId), fRangeId(rangeId) {}

    /// The range's fields; each 0 when the range does not exist.
    SHORT maximum();
    SHORT minimum();
    SHORT increment();
    SHORT rangeValue();

    int rangeId() const { return fRangeId; }

private:
    int fRangeId;
};
