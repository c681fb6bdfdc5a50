// The uniform settings-key adaptors: each key is one row of a table (its
// group and setting, its option table, its buffer, how it exports and what
// it adds to the imported values), and each class is named after its key.
#pragma once

#include "winnt40/settings_key_adaptor.h"

#include <span>

struct GUniformKey {
    enum class Kind { kTable, kNumber, kScale, kFlag };
    enum class Quickset { kNone, kCopy, kNewValue };
    enum class Export { kFirstRow, kNextRowOnRefusal };

    const WCHAR* key;
    DWORD group;
    DWORD setting;
    std::span<const GOptionRow> options;
    size_t room;  // characters of the option buffer before its final 0
    Kind kind;
    Quickset quickset;
    Export exportKind;
    const WCHAR* exportKey;  // the key the export writes
};

class GUniformAdaptor : public GSettingsKeyAdaptor {
public:
    GUniformAdaptor(GDMCBridge* bridge, const GUniformKey& key);

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
    WORD optionCount() const { return fOptionCount; }

private:
    int importOption(GValueAttribute& setting, const std::u16string& option, GAttributeComposite* imported);
    int importNumber(GValueAttribute& setting, const std::u16string& option, GAttributeComposite* imported);
    int exportRow(SHORT value);
    void record(const GValueAttribute& setting, GAttributeComposite* imported) const;

    const GUniformKey& fKey;
    WORD fOptionCount;
};

/// The 30 uniform keys, in the order of their table.
std::span<const GUniformKey> uniformKeys();

#define PD_UNIFORM_ADAPTOR(Name)                      \
    class Name : public GUniformAdaptor {             \
    public:                                           \
        static const GUniformKey kKey;                \
        explicit Name(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {} \
    };

PD_UNIFORM_ADAPTOR(GPageOrderAdaptor)
PD_UNIFORM_ADAPTOR(GIgnoreCollationChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GBinderChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GPatternScalingChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GCrispelChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GCompactelChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GRasterizationChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GJobRetentionModeChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GEdgeToEdgeAdaptor)
PD_UNIFORM_ADAPTOR(GBookletTargetSizeAdaptor)
PD_UNIFORM_ADAPTOR(GTTAsBitmapSettingAdaptor)
PD_UNIFORM_ADAPTOR(GScalePageChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GTextAsBlackAdaptor)
PD_UNIFORM_ADAPTOR(GOrientationAdaptor)
PD_UNIFORM_ADAPTOR(GSaverixAdaptor)
PD_UNIFORM_ADAPTOR(GMonoChromeChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GCollationUnitAdaptor)
PD_UNIFORM_ADAPTOR(GScannerChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GBinderUnitAdaptor)
PD_UNIFORM_ADAPTOR(GEnvFeederAdaptor)
PD_UNIFORM_ADAPTOR(GJobRetentionAdaptor)
PD_UNIFORM_ADAPTOR(GJobRetentionAvailableAdaptor)
PD_UNIFORM_ADAPTOR(GDeviceIsReplicerAdaptor)
PD_UNIFORM_ADAPTOR(GPrinterHardDiskAdaptor)
PD_UNIFORM_ADAPTOR(GDuplexUnitAdaptor)
PD_UNIFORM_ADAPTOR(GCopiesAdaptor)
PD_UNIFORM_ADAPTOR(GDriverWorkSpaceSettingAdaptor)
PD_UNIFORM_ADAPTOR(GMemoryAdaptor)
PD_UNIFORM_ADAPTOR(GScaleChoiceAdaptor)
PD_UNIFORM_ADAPTOR(GScaleFromLargePaperAdaptor)

#undef PD_UNIFORM_ADAPTOR
