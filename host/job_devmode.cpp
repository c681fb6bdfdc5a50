#include "host/job_devmode.h"

#include "framework/core/persistent.h"
#include "framework/services/stream_reader.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/spooler/printers.h"
#include "platform/toolsh/object_io.h"
#include "platform/win32/code_pages.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/os_factory_nt.h"
#include "winnt/services/printer_instance_nt.h"

#include <algorithm>
#include <memory>

namespace {

constexpr WORD kDevmodeVersion = 0x401;
constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_COPIES = 0x100;
constexpr DWORD DM_DUPLEX = 0x1000;
/// The user interface's own group, the installable options, the printer's
/// options and the extension section.
constexpr DWORD kPrinterGroupIds[] = {setting::uiPrivateGroup, setting::installableGroup, setting::printerOptionsGroup,
                                      setting::extensionSectionGroup};

/// The printer as the user-interface library holds it while it builds a
/// DEVMODE: its name, handle and the settings of its driver's data file.
class HostPrinterInstance final : public GPrinterInstanceNT {
public:
    explicit HostPrinterInstance(HANDLE printer) : fPrinter(printer) {}

    HANDLE printerHandle() const override { return fPrinter; }
    GRenderDevice* owner() override { return nullptr; }
    GUISession* sessionOwner() override { return nullptr; }
    void releaseDeviceObjects() override {}
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override { return nullptr; }

private:
    HANDLE fPrinter;  // borrowed: the caller's open printer
};

/// The platform services the printer's stored settings are written with:
/// the printer is opened by its name for each call.
class HostServices final : public GOSFactoryNT {
public:
    std::u16string printerName(const GPrinterInstance* instance) override {
        return instance ? instance->printerName() : std::u16string();
    }
    GPrinterInstance* createSession(const GPrinterRecord&) override { return nullptr; }
    GPrinterInstance* createRenderDevice(const GPrinterRecord&) override { return nullptr; }
    std::u16string settingsFilePath(const GPrinterInstance*) override { return {}; }
    HANDLE printerHandle(const GPrinterInstance*) override { return nullptr; }
};

/// Registers the driver's classes for as long as a data file is read.
class DriverClasses {
public:
    DriverClasses() { registerGraphicsDriverClasses(); }
    ~DriverClasses() { unregisterGraphicsDriverClasses(); }
    DriverClasses(const DriverClasses&) = delete;
    DriverClasses& operator=(const DriverClasses&) = delete;
};

std::u16string driverDataFile(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed < sizeof(DRIVER_INFO_2W) || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    return info->pDataFile ? info->pDataFile : u"";
}

// Taken out rather than copied: the settings root shares the printer
// stage's configuration between two places, and a copy would split it.
GResourceMappingList* takeMapping(MPersistent& root, DWORD id) {
    MPersistent* taken = root.removeById(id);
    auto* mapping = dynamic_cast<GResourceMappingList*>(taken);
    if (!mapping)
        deleteIfUnheld(taken);
    return mapping;
}

/// Gives the instance the settings and maps of the data file; false when
/// the file cannot be read or holds no settings.
bool loadDataFile(HostPrinterInstance& instance, const std::u16string& dataFile) {
    const auto stream = GStreamReader::overFile(hostPath(dataFile), 1);
    std::unique_ptr<MPersistent> root(stream ? rwReadObjectAs<MPersistent>(stream->stream()) : nullptr);
    if (!root || !root->findById(setting::settingsRoot))
        return false;
    instance.setSettingsRoot(root->removeById(setting::settingsRoot));
    instance.setFormIndexMap(takeMapping(*root, setting::formIndexMap));
    instance.setOSTrayMap(takeMapping(*root, setting::windowsTrayMap));
    instance.setFormList(takeMapping(*root, setting::formList));
    return true;
}

bool setsPublicValues(const JobScript& script) {
    return script.paper || script.orientation || script.copies || script.duplex;
}

/// The public values the script sets, as an application's DEVMODE names
/// them; nothing when it sets none.
std::optional<DEVMODEW> publicValues(const JobScript& script, const std::u16string& printerName) {
    if (!setsPublicValues(script))
        return std::nullopt;
    DEVMODEW devmode{};
    std::copy_n(printerName.begin(), std::min<size_t>(printerName.size(), CCHDEVICENAME - 1), devmode.dmDeviceName);
    devmode.dmSpecVersion = kDevmodeVersion;
    devmode.dmSize = sizeof(DEVMODEW);
    if (script.paper) {
        devmode.dmFields |= DM_PAPERSIZE;
        devmode.dmPaperSize = *script.paper;
    }
    if (script.orientation) {
        devmode.dmFields |= DM_ORIENTATION;
        devmode.dmOrientation = *script.orientation;
    }
    if (script.copies) {
        devmode.dmFields |= DM_COPIES;
        devmode.dmCopies = *script.copies;
    }
    if (script.duplex) {
        devmode.dmFields |= DM_DUPLEX;
        devmode.dmDuplex = *script.duplex;
    }
    return devmode;
}

// The driver takes a printer's installable options from what the printer
// keeps, never from a job's DEVMODE: a script setting one stores the group
// with the printer, as the printer's Configure page does, so it holds for
// this job and those after it.
void storeInstallableOptions(HostPrinterInstance& instance, const MPersistent& tree,
                             const std::vector<JobSetting>& settings) {
    const MPersistent* installable = tree.findById(setting::installableGroup);
    if (!installable)
        return;
    const bool touched = std::any_of(settings.begin(), settings.end(), [&](const JobSetting& setting) {
        const MPersistent* item = tree.findById(setting.id);
        return item && installable->findById(setting.id) == item;
    });
    if (!touched)
        return;
    // The printer's data is written through the platform services, which
    // the host has none of otherwise: these stand for the call.
    HostServices services;
    instance.storeGroup(*installable);
}

// The groups the printer keeps for itself never travel in a DEVMODE: the
// driver takes them from the printer's data, and the image has no room for
// them. Answers 1 when the DEVMODE took the rest.
int updateWithDocumentSettings(GDevModeNT& devmode, const MPersistent& tree) {
    const std::unique_ptr<MPersistent> document(tree.deepCopy());
    for (const DWORD id : kPrinterGroupIds)
        deleteIfUnheld(document->removeById(id));
    return devmode.update(document.get());
}

bool holdsEverySetting(const MPersistent* tree, const std::vector<JobSetting>& settings) {
    return std::all_of(settings.begin(), settings.end(),
                       [&](const JobSetting& setting) { return tree && tree->findById(setting.id); });
}

}  // namespace

std::string applyJobSettings(MPersistent& tree, const std::vector<JobSetting>& settings) {
    for (const JobSetting& setting : settings) {
        const std::string at = std::to_string(setting.line) + ": setting " + std::to_string(setting.id);
        MPersistent* item = tree.findById(setting.id);
        if (auto* value = dynamic_cast<GValueAttribute*>(item); value && setting.value) {
            value->setValue(*setting.value);
        } else if (auto* range = dynamic_cast<GRangeAttribute*>(item); range && setting.value) {
            range->setValue(*setting.value);
        } else if (auto* text = dynamic_cast<GStringAttribute*>(item); text && setting.text) {
            text->setValue(RWCString(setting.text->c_str()));
        } else if (value || range) {
            return at + " takes a whole number, not a text";
        } else if (text) {
            return at + " takes a text in double quotes";
        } else {
            return at + " is not a value or text setting of the printer";
        }
    }
    return {};
}

bool setsDevmodeValues(const JobScript& script) {
    return setsPublicValues(script) || !script.settings.empty();
}

DWORD applicationFlagsFor(JobRender render) {
    switch (render) {
    case JobRender::kVector: return 0;
    case JobRender::kGraphics: return 0x400000;
    case JobRender::kAll: return 0x200000;
    case JobRender::kWhole: return 0x2200000;
    }
    return 0;
}

std::vector<BYTE> buildJobDevmode(HANDLE printer, const std::u16string& printerName, const JobScript& script,
                                  std::optional<JobRender> render, std::string* settingFault) {
    const DriverClasses classes;
    HostPrinterInstance instance(printer);
    instance.setPrinterName(printerName);
    if (!loadDataFile(instance, driverDataFile(printer)))
        return {};
    auto built = std::make_unique<GDevModeNT>(&instance, printer);
    // A DEVMODE the printer stores carries the document's settings alone;
    // the printer's options a script may set come with the data file's.
    if (!holdsEverySetting(built->configuration(), script.settings))
        built = std::make_unique<GDevModeNT>(&instance, nullptr);
    GDevModeNT& devmode = *built;
    devmode.attach(&instance);
    if (std::optional<DEVMODEW> values = publicValues(script, printerName))
        devmode.mergeFrom(&*values);
    if (!script.settings.empty()) {
        const MPersistent* current = devmode.configuration();
        if (!current)
            return {};
        const std::unique_ptr<MPersistent> tree(current->deepCopy());
        if (std::string fault = applyJobSettings(*tree, script.settings); !fault.empty()) {
            if (settingFault)
                *settingFault = std::move(fault);
            return {};
        }
        if (!updateWithDocumentSettings(devmode, *tree))
            return {};
        storeInstallableOptions(instance, *tree, script.settings);
    }
    devmode.setAppFlags(render ? applicationFlagsFor(*render) : 0);
    std::vector<BYTE> bytes(devmode::kTotalSize);
    if (!devmode.copyTo(reinterpret_cast<DEVMODEW*>(bytes.data())))
        return {};
    return bytes;
}
