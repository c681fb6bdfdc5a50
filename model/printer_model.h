// The printer model: the object graph of the driver's data file for the
// monochrome laser printer in its PCL 5e personality, built in code one part
// at a time, and written as the file the driver server reads.
//
// The file holds one root composite with the settings root (353) and the
// three maps between the platform's codes and the device's items: paper
// codes to forms (191), sources to trays (84) and the forms offered (194).
// The settings root holds the printer stage (76) with the filter chain
// (109), the PJL stage (106) and the PCL 5e writer (101, named "PCL", the
// language the PJL stage announces), and the printer stage's own configuration, shared, so that
// what is looked up from the settings root finds the configuration's groups.
//
// The PCL XL data file is the same graph with the PCL XL writer (101,
// named "PCLXL") in the PCL 5e writer's place, and its own name as the data
// file's path (401); the PostScript data file likewise with the PostScript
// writer (101, named "POSTSCRIPT").
//
// Every setting the model holds is listed once in `modelTable`, with where
// it lies, its class, its default, who reads it, and whether its default was
// chosen here (no reader gives one). The builders take the settings'
// defaults from that table.
//
// Ownership: every builder answers a new object the caller owns.
#pragma once

#include "platform/toolsh/collectable.h"
#include "platform/win32/windows_types.h"

#include <memory>
#include <span>
#include <string>

class GConfiguration;
class GLynxel;
class GMarginPool;
class GMediaPool;
class GPcl5e;
class GPostScript;
class GPJL;
class GPeripheralComposite;
class GPrinter;
class GResourceMappingList;
class MPersistent;

/// One setting or group of the model.
struct GModelEntry {
    /// No 16-bit default: the entry is a group, a list or an object.
    static constexpr LONG kNoValue = -0x10000;

    DWORD id;
    /// Where it lies: 0 the data file's root, setting::settingsRoot,
    /// setting::printerStage, setting::stageConfiguration (the printer stage's
    /// configuration), setting::writerStage or setting::pjlStage (their
    /// configurations), setting::postScriptWriter (the PostScript writer's
    /// configuration in the PostScript data file: its class number, since its
    /// object id is every writer's), any other id that item of the printer
    /// stage's configuration (the first found).
    DWORD parent;
    RWClassID classNumber;
    /// The 16-bit value of a value or range setting; the bits set of a
    /// capability set; else kNoValue.
    LONG value;
    /// The text of a string setting, or what the default is.
    const char* text;
    /// Who reads it.
    const char* reader;
    /// The default was chosen here: no reader gives one.
    bool chosenHere;
};

/// Every entry of the model, parents before their children.
std::span<const GModelEntry> modelTable();
/// The entry of `id` under `parent`, or null.
const GModelEntry* modelEntry(DWORD parent, DWORD id);
/// A new value, range or string setting `id` under `parent` with the table's
/// default; null for an entry of another kind or none.
MPersistent* modelSetting(DWORD parent, DWORD id);

// ---- the parts of the graph ----

/// The printer language a data file is built for.
enum class ModelLanguage { kPcl5e, kPclxl, kPostScript };

/// The data file's root: the settings root and the three maps.
std::unique_ptr<MPersistent> buildPrinterModel(ModelLanguage language = ModelLanguage::kPcl5e);
/// The name of the printer's language: "PCL 5e", "PCL XL" or "PostScript".
const char* languageName(ModelLanguage language);
/// The settings root (353): the printer stage and its configuration, which
/// leads with the language's name (560), the technology applications ask for.
MPersistent* buildSettingsRoot(ModelLanguage language = ModelLanguage::kPcl5e);
/// The names the About box shows, in the printer options (366): the model's
/// name (515) and its suffix (516), "PD Laser" and "", " XL" or " PS", and
/// the personality (517), the language's name.
void addModelNames(GConfiguration& configuration, ModelLanguage language);
/// The printer stage (76) over `configuration` (held, not copied).
GPrinter* buildPrinterStage(GConfiguration* configuration, ModelLanguage language = ModelLanguage::kPcl5e);
/// The filter chain (109, "Filters"): the page filters in chain order.
GPeripheralComposite* buildFilterChain();
/// The PCL 5e writer (101) with its configuration.
GPcl5e* buildPcl5eWriter();
/// The PCL XL writer (101) with its configuration: protocol class 2.1, the
/// trays' MediaSource codes (85), the media sizes by name (192), the dither
/// matrices (330), the mapping tables and the printer fonts.
GLynxel* buildLynxelWriter();
/// The PostScript writer (101) with its configuration: the trays' media
/// positions (85), the page sizes (192), the halftone matrices (330), the
/// setup code tables (607, 609) and the printer fonts.
GPostScript* buildPostScriptWriter();
/// The PJL stage (106) with its paper and bin names.
GPJL* buildPjlStage();
/// The job language's paper names by media id (192).
MPersistent* buildPjlPaperNames();
/// The job language's names of the bins a device extension numbers (93).
MPersistent* buildPjlBinNames();
/// The printer stage's configuration (198), with the media of `language`'s
/// printer.
GConfiguration* buildPrinterConfiguration(ModelLanguage language = ModelLanguage::kPcl5e);
/// The capability sets (112).
MPersistent* buildCapabilities();
/// The media pool (189): every paper at 600, 1200 and 300 dpi, portrait and
/// landscape. The PCL 5e printer's papers print across its logical page;
/// the others' a sixth of an inch in from every edge.
GMediaPool* buildMediaPool(ModelLanguage language = ModelLanguage::kPcl5e);
/// The PCL 5e printer's margins of a custom size (959): its logical page's,
/// a quarter inch left and right upright, a fifth turned.
GMarginPool* buildMarginPool();
/// The paper-handling group (228) with the devices' pool (90).
MPersistent* buildPaperHandling();
/// The devices: the standard input with two trays, an optional tray, and an
/// optional output device with two bins.
MPersistent* buildPaperHandlingPool();
/// The display order of the trays (1114): their tray codes.
MPersistent* buildTrayOrder();
/// The papers each tray takes (978): every offered paper in every tray, and
/// each large paper (11x17, A3, B4) in the trays that feed the paper it is
/// printed on, scaled.
MPersistent* buildTrayPapers();
/// The forms the device lists by media id with their names (192).
MPersistent* buildOfferedForms();
/// The paper codes a duplex unit can turn (list 188).
MPersistent* buildDuplexPapers();
/// The printer's resident fonts (414), which the writer binds from its own
/// configuration, selected as the writer of `language` selects them.
MPersistent* buildResidentFonts(ModelLanguage language = ModelLanguage::kPcl5e);
/// The default settings (359), on the paper of `language`'s printer.
MPersistent* buildSettingsGroup(ModelLanguage language = ModelLanguage::kPcl5e);
/// The writer's colour-rendering mapping table `id`.
MPersistent* buildMappingTable(DWORD id);
/// The writer's capability group (112) with its bits (136).
MPersistent* buildWriterCapabilities();
/// The writer's dither matrices (330): 16 x 16 ordered dither at 300, 600
/// and 1200 dpi.
MPersistent* buildDitherMatrices();
/// The writer's page sizes (192): media id to the PCL page-size command and
/// code.
MPersistent* buildPageSizeMap();
/// The writer's paper sources (85): source code to PCL source.
MPersistent* buildSourceMap();
/// The writer's media types (196): PCL media-type number to name.
MPersistent* buildMediaTypeMap();
/// The orientation angles the printer offers (205).
MPersistent* buildOrientations();
/// The resolution entries (206): 600, 1200 and 300 dpi.
MPersistent* buildResolutions();
/// Names `module` as the sheets' own module, the first of the list (63):
/// the personality's user-interface library, so that the library fills its
/// sheets with its own code and never loads a sibling build of it.
void nameSheetModule(GConfiguration& configuration, const char* module);
/// Adds the PCL XL writer's protocol class 2 and revision 1 (561, 562).
void addLynxelProtocol(GConfiguration& configuration);
/// The stapler, memory and print rates the PCL XL user-interface library
/// reports, ahead of the configuration's settings.
void addPclXlCapabilities(GConfiguration& configuration);
/// The PCL XL writer's media sizes (192): media id to the size's name.
MPersistent* buildMediaSizeNames();
/// The PCL XL writer's trays (85): source code to MediaSource code.
MPersistent* buildMediaSourceMap();
/// The PostScript writer's trays (85): source code to media position.
MPersistent* buildMediaPositionMap();
/// The PostScript writer's setup code for choice 1 of setting 605 (table
/// 607) or 608 (table 609).
MPersistent* buildSetupTable(DWORD id);
void addPostScriptSetupTables(GConfiguration& configuration);
/// The maps of the data file's root.
GResourceMappingList* buildFormIndexMap();
GResourceMappingList* buildTrayMap();
GResourceMappingList* buildFormList();

/// Writes the data file to `hostPath` in the raw-byte stream kind: 1, or 0
/// when the file cannot be written.
int writePrinterModel(const std::string& hostPath, ModelLanguage language = ModelLanguage::kPcl5e);
