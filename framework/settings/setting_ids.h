// The numbers the settings model is addressed by, one name each. A setting,
// group, stage or table is found in the tree by this number; the name says
// what the model stores there. Numbers from 0x40000000 up are the property
// sheets' own items, kept in collection 283 of the edited settings.
// scripts/check_setting_ids.sh refuses a setting number named anywhere else.
#pragma once

#include "platform/win32/windows_types.h"

namespace setting {

// ---- The data file's tree: its root, the stages, the filter chain and the device description.

/// in a stage's configuration: the add-on libraries the stage loads
inline constexpr DWORD addOnList = 64;
/// the root stage in the settings root; holds 106, 101 and the filter chain 109
inline constexpr DWORD printerStage = 76;
/// object id of a tray that a device extension's input records add
inline constexpr DWORD extensionTray = 82;
/// data file root: Windows paper-source code to device tray id
inline constexpr DWORD windowsTrayMap = 84;
/// writer configuration: paper source to the language's tray or media-position code
inline constexpr DWORD pdlTrayMap = 85;
/// the paper-handling devices with their trays and bins, under paper handling 228
inline constexpr DWORD paperHandlingPool = 90;
/// object id of a bin that a device extension's output records add
inline constexpr DWORD extensionBin = 91;
/// PJL stage configuration: bin key (bin code + 30) to the job language's bin name
inline constexpr DWORD pjlBinMap = 93;
/// the page-description writer stage under the printer stage
inline constexpr DWORD writerStage = 101;
/// the job-language stage under the printer stage
inline constexpr DWORD pjlStage = 106;
/// the page filters in chain order, each numbered as its class
inline constexpr DWORD filterChain = 109;
/// every paper at each orientation and resolution the printer offers
inline constexpr DWORD mediaPool = 189;
/// default object id of a medium (GMedia), as each entry of a media pool
inline constexpr DWORD mediaPoolEntry = 190;
/// data file root: paper code (form index) to media id
inline constexpr DWORD formIndexMap = 191;
/// keyed by media id: the holding stage's paper name or page-size command and code
inline constexpr DWORD mediaSizeMap = 192;
/// paper-source item id to the source's own name
inline constexpr DWORD sourceNameMap = 193;
/// data file root: the paper codes offered, with their names
inline constexpr DWORD formList = 194;
/// the media pool used when document setting 711 is not 0
inline constexpr DWORD secondMediaPool = 195;
/// writer configuration: the language's media-type number to media-type name
inline constexpr DWORD mediaTypeMap = 196;
/// a stage's working and initial attribute sets (GState)
inline constexpr DWORD stageAttributesState = 243;
/// the user's paper sizes: GCustomMediaSize entries, one per registered form
inline constexpr DWORD customPaperSizeList = 276;
/// root of the data file: the printer stage and its configuration
inline constexpr DWORD settingsRoot = 353;
/// string naming a writer stage in the printer stage's working attributes
inline constexpr DWORD stageName = 373;
/// the resident fonts: a device-font-list composite (its default id)
inline constexpr DWORD deviceFontLists = 414;
/// the PCL writers' resident font list
inline constexpr DWORD residentFontList = 415;
/// fonts of mass-storage device 0 (ROM add-on 1), inside 414
inline constexpr DWORD romAddOnFontList1 = 416;
/// fonts of mass-storage device 1 (ROM add-on 2), inside 414
inline constexpr DWORD romAddOnFontList2 = 417;
/// fonts of mass-storage device 4 (flash 1), inside 414
inline constexpr DWORD flashFontList1 = 418;
/// fonts of mass-storage device 5 (flash 2), inside 414
inline constexpr DWORD flashFontList2 = 419;
/// fonts of mass-storage device 2 (printer disk 1), inside 414
inline constexpr DWORD diskFontList1 = 420;
/// fonts of mass-storage device 3 (printer disk 2), inside 414
inline constexpr DWORD diskFontList2 = 421;
/// fonts of mass-storage device 6 (font DIMM 1), inside 414
inline constexpr DWORD dimmFontList1 = 422;
/// fonts of mass-storage device 7 (font DIMM 2), inside 414
inline constexpr DWORD dimmFontList2 = 423;
/// the standard PostScript fonts
inline constexpr DWORD postScriptFontList = 424;
/// fonts of mass-storage device 8 (font DIMM 3), inside 414
inline constexpr DWORD dimmFontList3 = 428;
/// fonts of mass-storage device 9 (font DIMM 4), inside 414
inline constexpr DWORD dimmFontList4 = 429;
/// the PostScript writer stage; its object id is its class number
inline constexpr DWORD postScriptWriter = 768;
/// the margin records of custom sizes
inline constexpr DWORD marginPool = 959;
/// filter object id (its class number)
inline constexpr DWORD fitToSizeFilter = 1103;
/// filter object id (its class number)
inline constexpr DWORD scalePageFilter = 1104;
/// filter object id (its class number)
inline constexpr DWORD bookletFilter = 1105;
/// filter object id (its class number)
inline constexpr DWORD huewiseFilter = 1107;
/// filter object id (its class number)
inline constexpr DWORD emulateMarginsFilter = 1108;
/// filter object id (its class number)
inline constexpr DWORD reverseFilter = 1109;
/// filter object id (its class number)
inline constexpr DWORD manualDuplexFilter = 1110;
/// filter object id (its class number)
inline constexpr DWORD copyPageFilter = 1113;

// ---- The capability sets, in group 112 of the printer stage's configuration.

/// holds the capability sets; under 198 and in the writer's configuration 101
inline constexpr DWORD capabilitiesGroup = 112;
/// bit 1: second platform device mode (EXT_DEVICE_CAPS index 3 answers 15)
inline constexpr DWORD pathModeCapabilities = 113;
/// bit 9: first platform device mode, outside raster mode (index 3 answers 3)
inline constexpr DWORD rasterPathCapabilities = 120;
/// bit 3: vertical text
inline constexpr DWORD commonTextCapabilities = 126;
/// text capabilities while TrueType is not sent as bitmaps
inline constexpr DWORD textCapabilities = 127;
/// text capabilities while TrueType is sent as bitmaps
inline constexpr DWORD bitmapTextCapabilities = 128;
/// bits that EXT_DEVICE_CAPS index 1 reports
inline constexpr DWORD extDeviceCapabilities = 133;
/// bit 0: TrueType as bitmaps accepted; bit 1/4: no page scaling in mode 1 / 2 and 3
inline constexpr DWORD pageScalingCapabilities = 135;
/// 0 two-byte soft fonts, 2 logical operations, 11 never send duplex as a command
inline constexpr DWORD writerCapabilities = 136;
/// bits 1, 2: the printer's disk keeps variable-data forms
inline constexpr DWORD formStorageCapabilities = 750;
/// bit 0: journaling allowed
inline constexpr DWORD documentCapabilities = 751;

// ---- Drawing bundles and their parts.

/// part id of the brush in a drawing bundle
inline constexpr DWORD brush = 154;
/// part id of the pen in a drawing bundle
inline constexpr DWORD pen = 160;
/// part id of the line cap in a drawing bundle
inline constexpr DWORD lineCap = 166;
/// part id of the line joint in a drawing bundle
inline constexpr DWORD lineJoint = 172;
/// part id of the clip in a drawing bundle; also the id every clip object is made with
inline constexpr DWORD clip = 177;
/// part id of the fill mode in a drawing bundle
inline constexpr DWORD fillMode = 182;
/// part id of the raster operation (ROP) in a drawing bundle
inline constexpr DWORD rasterOperation = 183;
/// a graphic command's drawing bundle (GGraphicBundle)
inline constexpr DWORD drawingState = 244;

// ---- The printer stage's configuration: what the printer is and can do.

/// paper codes a duplex unit turns
inline constexpr DWORD duplexPaperList = 188;
/// a stage's settings (nested once more in its view); the printer stage's is the printer's
inline constexpr DWORD stageConfiguration = 198;
/// permitted copy counts
inline constexpr DWORD copiesRange = 199;
/// range of the % of normal size (269): 25 to 400 by 1
inline constexpr DWORD scalingRange = 200;
/// printer memory in MB as auto-configuration reports it; copied to 925
inline constexpr DWORD printerMemorySize = 201;
/// printer memory for downloads in 10485-byte units, 10 to 5040 by 10
inline constexpr DWORD downloadMemory = 202;
/// range of the permitted duplex (253) values: 0 to 2
inline constexpr DWORD duplexRange = 203;
/// 1 when the printer prints on both sides itself; copied to the installed option 308
inline constexpr DWORD duplexUnitAvailable = 204;
/// orientation angles the printer offers: 0, 90, 180, 270
inline constexpr DWORD orientationList = 205;
/// resolution entries, highest first; each holds 323, 324, 325, 902, 911
inline constexpr DWORD resolutionList = 206;
/// quality preset's edge smoothing (250): 4 on, 0 off
inline constexpr DWORD presetCrispel = 218;
/// quality preset's complex-graphics mode (251)
inline constexpr DWORD presetCompactel = 219;
/// quality preset's TrueType mode (293): 0 outlines, 1 bitmaps
inline constexpr DWORD presetTrueTypeAsBitmaps = 220;
/// quality preset's pattern scaling (277)
inline constexpr DWORD presetScalePatterns = 221;
/// quality preset's resolution (249); holds 223, 224, 225
inline constexpr DWORD presetResolutionGroup = 222;
/// quality preset's horizontal dots per inch (323)
inline constexpr DWORD presetXResolution = 223;
/// quality preset's vertical dots per inch (324)
inline constexpr DWORD presetYResolution = 224;
/// quality preset's bits per pixel (325)
inline constexpr DWORD presetBitsPerPixel = 225;
/// storage devices the printer reported as disks; sets the installed hard disk 239
inline constexpr DWORD hardDiskCount = 226;
/// what auto-configuration asks the printer for: memory, duplex unit, disks, model
inline constexpr DWORD paperHandlingGroup = 228;
/// model name the printer reported (string)
inline constexpr DWORD reportedModelName = 229;
/// model names this driver supports (strings)
inline constexpr DWORD supportedModelList = 230;
/// 1 when the printer collates copies itself; copied to 310
inline constexpr DWORD printerCollation = 231;
/// indexes of the paper-handling devices auto-configuration asks for: 1 to 4
inline constexpr DWORD paperHandlingDeviceRange = 232;
/// indexes of the input trays auto-configuration asks for: 1 to 6
inline constexpr DWORD inputTrayRange = 233;
/// indexes of the output bins auto-configuration asks for: 1 to 4
inline constexpr DWORD outputBinRange = 234;
/// indexes of the storage devices auto-configuration asks for: 1 to 2
inline constexpr DWORD storageDeviceRange = 236;
/// 1 when the printer takes font DIMMs
inline constexpr DWORD fontDimmsSupported = 237;
/// quality preset's rendering mode (255)
inline constexpr DWORD presetRenderingMode = 242;
/// 0 not offered; 3 follow the output bin's stacking; else a stacking code
inline constexpr DWORD manualDuplexAllowed = 245;
/// 1: the printer offers colour (the DEVMODE's dmColor)
inline constexpr DWORD colorOffered = 294;
/// the Best Quality preset's settings
inline constexpr DWORD bestQualityPresetGroup = 326;
/// the middle preset's settings (Faster Printing)
inline constexpr DWORD middleQualityPresetGroup = 327;
/// custom-size margins, read only when there is no margin pool; holds 332-335
inline constexpr DWORD customMarginGroup = 331;
/// 1/10000 inch
inline constexpr DWORD customMarginLeft = 332;
/// 1/10000 inch
inline constexpr DWORD customMarginTop = 333;
/// 1/10000 inch
inline constexpr DWORD customMarginRight = 334;
/// 1/10000 inch
inline constexpr DWORD customMarginBottom = 335;
/// 1 colour device (coloured watermarks offered), 2 monochrome, greys as patterns
inline constexpr DWORD deviceColorKind = 339;
/// holds the job, installable, options and extension groups (364-368)
inline constexpr DWORD defaultSettingsSourceGroup = 359;
/// built from the configuration and form settings; also a bundle's settings in 369
inline constexpr DWORD defaultSettingsGroup = 360;
/// watermark list, model names, locked settings
inline constexpr DWORD printerOptionsGroup = 366;
/// entries: 927 number, 370 name, 360 settings; an entry's name in the 360 walk
inline constexpr DWORD bundleList = 369;
/// narrow string; an entry's value in the 360 walk
inline constexpr DWORD bundleName = 370;
/// the help file's name
inline constexpr DWORD helpFileName = 374;
/// the UI resource module's file; 401 is also the raster-operation class in a GState
inline constexpr DWORD uiResourceFile = 401;
/// a quality preset's value for manualDuplexAllowed (245)
inline constexpr DWORD presetManualDuplexAllowed = 402;
/// a quality preset's value for setting 900 (a PCL XL vendor setting)
inline constexpr DWORD presetVendorSetting = 404;
/// a quality preset's value for imageMode (405); also the spooled-state mark id
inline constexpr DWORD presetImageMode = 409;
/// handed to the job-accounting plug-in in the job record; 2 when absent
inline constexpr DWORD accountingJobValue = 434;
/// a quality preset's value for edgeToEdge (442)
inline constexpr DWORD presetEdgeToEdge = 443;
/// font data file of the first DIMM; empty for none
inline constexpr DWORD dimmFontDataFile = 445;
/// display string
inline constexpr DWORD modelName = 515;
/// display string: "", " XL" or " PS"
inline constexpr DWORD modelNameSuffix = 516;
/// display string: "PCL 5e", "PCL XL" or "PostScript"
inline constexpr DWORD personalityDisplayName = 517;
/// non-zero lets the hard-disk rule turn job retention off
inline constexpr DWORD retentionOffWithoutDisk = 519;
/// string id of the middle quality button's text
inline constexpr DWORD middlePresetLabel = 550;
/// string id of the middle preset's description; 551 is also the GBitmap class
inline constexpr DWORD middlePresetDescription = 551;
/// printer language name; the technology string
inline constexpr DWORD personalityName = 560;
/// PCL XL protocol class
inline constexpr DWORD protocolClass = 561;
/// PCL XL protocol revision
inline constexpr DWORD protocolRevision = 562;
/// 0 hides the rendering-mode controls
inline constexpr DWORD renderingModeOffered = 566;
/// 0 disables the font DIMM controls
inline constexpr DWORD fontDimmControlsUsable = 568;
/// a quality preset's value for renderingSetupOff (582)
inline constexpr DWORD presetRenderingSetupOff = 586;
/// a quality preset's value for screenFrequency (583)
inline constexpr DWORD presetScreenFrequency = 587;
/// a quality preset's value for screenAngle (584)
inline constexpr DWORD presetScreenAngle = 588;
/// a quality preset's value for textAsBlack (585)
inline constexpr DWORD presetTextAsBlack = 589;
/// non-zero: 586-588 belong to the quality presets
inline constexpr DWORD presetsHoldScreen = 593;
/// 0 hides the complex-graphics controls
inline constexpr DWORD compactelOffered = 610;
/// indexes 1 to 8 of the media names asked of the printer
inline constexpr DWORD reportedMediaNameRange = 700;
/// media names the printer answered; document settings' 701 is read as the user sizes
inline constexpr DWORD reportedMediaNames = 701;
/// entries of 902 and the settings each index stands for
inline constexpr DWORD indexedResolutionList = 903;
/// per paper size (260): the booklet choices offered
inline constexpr DWORD bookletChoiceMap = 909;
/// non-zero: forms are not tested against the paper limits; also an installable item
inline constexpr DWORD largePaperAllowed = 915;
/// 2, or 3 with the back-cover tab
inline constexpr DWORD pageTabCount = 919;
inline constexpr DWORD rotatedOrientationPreference = 929;
/// pairs: a setting's id and the printer-data value that backs it
inline constexpr DWORD printerDataSettingsMap = 950;
/// 1: lighter images only with a line screen (911)
inline constexpr DWORD lighterImagesNeedLineScreen = 953;
/// 1 when the OEM code page is double-byte
inline constexpr DWORD doubleByteCodePage = 958;
/// pages per minute
inline constexpr DWORD printRate = 976;
/// a tray code; when not installed the smaller custom-size limits apply
inline constexpr DWORD customSizeLimitTray = 977;
/// per tray, the paper codes it takes
inline constexpr DWORD trayPaperList = 978;
/// 1 when the printer answered its input capacity
inline constexpr DWORD trayCapacityReported = 980;
/// centred duplex pages by shifting only; 1 also sets 713 through the public devmode
inline constexpr DWORD duplexShiftOnly = 983;
inline constexpr DWORD extensionsInstallable = 984;
/// non-zero: no closing UEL after the job end
inline constexpr DWORD jobEndWithoutUel = 1006;
/// the job header may announce manual duplex
inline constexpr DWORD manualDuplexHeaderFlag = 1010;
/// 1 when the printer reported the output device (from 918)
inline constexpr DWORD outputDeviceReported = 1011;
/// present: the XL writer sends no JPEG
inline constexpr DWORD jpegRefused = 1023;
/// pages per minute in greys; 0 or absent: as 976
inline constexpr DWORD greyPrintRate = 1024;
/// tray codes in display order; also the letterhead filter's object id
inline constexpr DWORD trayOrderList = 1114;
/// non-zero: printer updates go through the mini installer; also centred-duplex filter id
inline constexpr DWORD reloadThroughInstaller = 1117;

// ---- The installable options, as the user or auto-configuration set them.

/// 1: forms are listed as bins
inline constexpr DWORD formsAsBins = 197;
/// current part of the installed output accessory: its tray or bin count
inline constexpr DWORD accessoryPart = 213;
/// 0 none, 1 installed
inline constexpr DWORD hardDiskInstalled = 239;
/// the installed optional paper sources as one configuration code
inline constexpr DWORD optionalSourcesCode = 274;
/// 1: an envelope feeder is installed
inline constexpr DWORD envelopeFeederInstalled = 275;
/// installed memory as a size value (560 the base); sets the writer's budget 202
inline constexpr DWORD installedMemory = 307;
/// non-zero: a duplex unit is installed (copied to the configuration's 204)
inline constexpr DWORD duplexUnitInstalled = 308;
/// 1: the printer collates copies itself (replicer); copied to 231
inline constexpr DWORD collationUnitInstalled = 310;
/// 1: a stapler is installed (set with the output accessory); also in 198
inline constexpr DWORD staplerInstalled = 311;
/// names of the installed output accessory's bins, one string each
inline constexpr DWORD accessoryBinList = 314;
/// identifier of the installed optional paper source (string); empty: none
inline constexpr DWORD inputAccessory = 315;
/// identifier of the installed output accessory (string); empty: none
inline constexpr DWORD outputAccessory = 316;
/// 1: Font DIMM(s) checked, their fonts used; copied to the writer
inline constexpr DWORD fontDimmsInstalled = 317;
/// the copy of optionalSourcesCode that the tray model reads
inline constexpr DWORD trayModelSourcesCode = 318;
/// installed options
inline constexpr DWORD installableGroup = 365;
/// 0 FALSE, 1 TRUE; also copied in paper handling 228
inline constexpr DWORD jobRetentionAvailable = 441;
/// 0 off, 1 on, -1 not supported, 2 supported; copied into the document state
inline constexpr DWORD edgeToEdge = 442;
/// -1 or absent: the printer has no edge-to-edge printing
inline constexpr DWORD edgeToEdgeAvailable = 444;
/// 1: the printer makes the copies (mailbox)
inline constexpr DWORD ignoreCollation = 451;
/// the user's form-to-tray assignments
inline constexpr DWORD formToTrayDatabase = 510;
/// 1: the device reports two colours
inline constexpr DWORD monochromeOnly = 518;
/// 0 disabled, 1 enabled
inline constexpr DWORD jobRetention = 520;
inline constexpr DWORD binderInstalled = 613;
/// the accessory output device (auto-configuration: scanner choice)
inline constexpr DWORD outputDeviceInstalled = 918;
/// kilobytes
inline constexpr DWORD printerMemory = 925;
/// the printer's bundle number (entries of list 369)
inline constexpr DWORD bundleNumber = 927;
inline constexpr DWORD finisherInstalled = 981;
/// kind of the installed output device (-1 when absent)
inline constexpr DWORD outputDeviceKind = 1004;

// ---- Document settings: the document state.

/// text copied unchanged into the PJL job header (string)
inline constexpr DWORD extraPjlText = 240;
/// renamed 362 at load
inline constexpr DWORD documentState = 246;
/// copies the printer makes (PJL QTY)
inline constexpr DWORD printerCopies = 247;
/// bin code: 1 Top Bin (Face-Down), 2 other standard bin, 3 stapler, 4 booklet maker
inline constexpr DWORD outputBin = 248;
/// holds 323 x dpi, 324 y dpi, 325 bits per pixel, 902, 911 line screen
inline constexpr DWORD resolutionGroup = 249;
/// edge smoothing: 4 on, 0 off, -1 for two line screens
inline constexpr DWORD crispel = 250;
/// complex graphics: 1 Compactel mode (PJL PAGEPROTECT), 0 more memory
inline constexpr DWORD compactel = 251;
/// toner saving: 1 on, 0 off
inline constexpr DWORD saverix = 252;
/// 0 off, 1 short edge, 2 long edge; read as manual duplexing without a duplex unit
inline constexpr DWORD duplex = 253;
/// the media (GMedia) made from the paper size: paper code, type, resolution
inline constexpr DWORD media = 259;
/// paper code; 0x4000 and above user-defined or named forms
inline constexpr DWORD paperSize = 260;
/// degrees; 0 and 180 are portrait (also in the page state and Quick Sets)
inline constexpr DWORD orientation = 265;
/// in pageLayoutGroup: 1, 2, 4, 6, 9 or 16; 1 is n-up off
inline constexpr DWORD pagesPerSheet = 266;
/// in pageLayoutGroup: 1 draws a border round each page of the sheet
inline constexpr DWORD nupBorders = 267;
/// in pageLayoutGroup: 0 right then down, 1 down then right, 2 left/down, 3 down/left
inline constexpr DWORD nupPageOrder = 268;
/// % of normal size; 100 unscaled
inline constexpr DWORD scalingPercent = 269;
/// 1: print the document on the paper fitPaperSize
inline constexpr DWORD fitToPaper = 270;
/// with fitToPaper: 1 scales the page to the paper, 0 places it unscaled
inline constexpr DWORD scaleToFit = 271;
/// paper code of the paper fitToPaper prints on
inline constexpr DWORD fitPaperSize = 272;
/// the GMedia of fitPaperSize, added to the job by the render device
inline constexpr DWORD fitMedia = 273;
/// 1: fill patterns enlarged to the resolution (the default)
inline constexpr DWORD scalePatterns = 277;
/// 1 on
inline constexpr DWORD staple = 278;
/// 0 off; 1 left binding, 2 right binding
inline constexpr DWORD booklet = 279;
/// paper code of the booklet's sheets
inline constexpr DWORD bookletPaperSize = 280;
/// the GMedia of bookletPaperSize, added to the job by the render device
inline constexpr DWORD bookletMedia = 281;
/// job retention: the job's name on the printer (string)
inline constexpr DWORD holdJobName = 282;
/// job retention: the key of a private job (string)
inline constexpr DWORD holdKey = 284;
/// 0 off, 1 hold, 2 proof, 3 store, 4 private hold; -1 not set
inline constexpr DWORD jobRetentionMode = 287;
/// 1: innermost sheet first (the booklet maker takes the sheets); else outermost
inline constexpr DWORD bookletStacking = 288;
/// 0 to 6 staple positions, 7 none; 8 one, 9 two staples in the replicer bins
inline constexpr DWORD stapleOption = 289;
/// job retention: non-zero makes a stored job private (with holdKey)
inline constexpr DWORD holdType = 290;
/// 1: ICM colour matching on (method 350, intent 351)
inline constexpr DWORD colorMatching = 298;
/// dots per inch; in resolutionGroup, the presets' resolution and resolution lists
inline constexpr DWORD xResolution = 323;
/// dots per inch; beside xResolution
inline constexpr DWORD yResolution = 324;
/// 1 or 2; beside xResolution
inline constexpr DWORD bitsPerPixel = 325;
/// the Custom preset: the edited settings' copy of the preset items
inline constexpr DWORD customQualityPresetGroup = 328;
/// holds pagesPerSheet, nupBorders and nupPageOrder
inline constexpr DWORD pageLayoutGroup = 329;
/// ICM method: 0, 1, 2, 3 give DEVMODE methods 1 to 4
inline constexpr DWORD colorMatchingMethod = 350;
/// ICM intent; 351 is also the joint class (GJoint) in a graphics state
inline constexpr DWORD colorMatchingIntent = 351;
/// the document state; the model's 246 renamed at load
inline constexpr DWORD documentSettingsGroup = 362;
/// user name for job retention
inline constexpr DWORD holdUserName = 440;
/// 0 automatic, 1 bitmaps, 2 outlines
inline constexpr DWORD fontDownloadFormat = 570;
/// 2: only the standard PostScript fonts stand in
inline constexpr DWORD deviceFontRestriction = 571;
/// 1: plain text, no tagged binary protocol prefix
inline constexpr DWORD binaryProtocolOff = 574;
/// 1: pages mirrored left to right
inline constexpr DWORD mirrorPrint = 575;
/// 1: colours inverted
inline constexpr DWORD negativePrint = 576;
/// 1: a Ctrl-D byte opens the PostScript header
inline constexpr DWORD ctrlDBeforeHeader = 577;
/// 1: a Ctrl-D byte closes the PostScript trailer
inline constexpr DWORD ctrlDAfterTrailer = 578;
/// 0: the job goes without any PJL
inline constexpr DWORD pjlFraming = 579;
/// 1 ASCII85 image data, 0 hexadecimal
inline constexpr DWORD ascii85Images = 580;
/// 1: PostScript errors are printed on the page
inline constexpr DWORD postScriptErrorHandler = 581;
/// date and time assignments, each introduced by "@"
inline constexpr DWORD pjlDateTime = 596;
/// non-zero: form output (no title, no deferred media); device also reports SETCOPYCOUNT here
inline constexpr DWORD postScriptFormOutput = 600;
/// 1 on pass-through data with its own origin (EPS escapes); the PostScript writer shifts it
inline constexpr DWORD rawDataOriginShift = 601;
/// choice of setup fragment in 607; 1: a missing page size prints on the nearest
inline constexpr DWORD postScriptSizeRecovery = 605;
/// choice of setup fragment in 609; 1: the sheets of each copy stacked offset
inline constexpr DWORD postScriptCopyStacking = 608;
/// 0 do not bind, 1 bind this job, 3 bind stacker
inline constexpr DWORD binderChoice = 612;
/// variable-data forms kept on the printer's disk
inline constexpr DWORD formsOnPrinterDisk = 702;
/// non-zero: the job asks the printer for a cleaning pass
inline constexpr DWORD printerCleaning = 703;
/// 1 last page first; also a job setting; the letterhead filter sets it to 1
inline constexpr DWORD pageOrder = 710;
/// 1: print with the margins of another media set (pool 195)
inline constexpr DWORD emulateMargins = 711;
/// 1: the same margins on both sides of the sheet; set from 983 by the public devmode
inline constexpr DWORD symmetricMargins = 713;
/// text shown on the printer's panel
inline constexpr DWORD panelMessage = 800;
/// non-zero: operator message, else ready message
inline constexpr DWORD panelMessageKind = 801;
/// -1 fast, 0 normal, 1 best, 99 custom
inline constexpr DWORD printQuality = 901;
/// inside 249 and the resolution entries; 0 or negative: a DMRES value (-4 highest)
inline constexpr DWORD resolutionIndex = 902;
/// 1: second pass through the straight path; manual duplex even where the unit could
inline constexpr DWORD straightPaperPath = 905;
/// numeric code of the chosen media type (1 Plain, 17 Heavy)
inline constexpr DWORD mediaTypeCode = 907;
/// 22 normal, 18 lighter images; also the writers' dither mode
inline constexpr DWORD imageLightness = 910;
/// inside 249: the resolution variant (line screen); 0 none
inline constexpr DWORD lineScreen = 911;
/// 0 none, 1 from the first page's tray, 2 from its own tray (921)
inline constexpr DWORD backCover = 920;
/// tray code, as 258
inline constexpr DWORD backCoverTray = 921;
/// 1: the paper source list also offers paper types
inline constexpr DWORD sourceListOffersTypes = 922;
/// last item chosen in the source list: tray code or type string id
inline constexpr DWORD lastSourceChoice = 923;
/// last item chosen as first-page source: tray code or type string id
inline constexpr DWORD firstPageSourceChoice = 931;
/// mode of the font download budget
inline constexpr DWORD fontDownloadMode = 932;
/// per-resolution bits that ask for more bits per pixel in the job header
inline constexpr DWORD bitsPerPixelChoice = 955;
/// string; the job header's comment and model code
inline constexpr DWORD headerModelName = 956;
/// string, as 261
inline constexpr DWORD backCoverMediaType = 973;
/// job accounting: the user's name
inline constexpr DWORD accountingUserName = 975;
/// 1: the booklet maker finishes the job
inline constexpr DWORD bookletMaker = 982;
/// strings of job-header lines from the device extensions
inline constexpr DWORD extensionJobLines = 985;
/// strings the writer sends raw at job start and end
inline constexpr DWORD extensionWriterBytes = 986;
/// job accounting: the computer's domain
inline constexpr DWORD accountingDomainName = 999;
/// job accounting: the computer's name
inline constexpr DWORD accountingComputerName = 1000;
/// with 252 = 1 the special dither matrix
inline constexpr DWORD alternativeDither = 1005;
/// job accounting: operating-system text for the job header comment
inline constexpr DWORD accountingOsInfo = 1007;
/// job accounting: the application's text for the job header comment
inline constexpr DWORD accountingApplicationInfo = 1008;
inline constexpr DWORD turboMode = 1009;
/// 1 bidirectional (USB) port, 3 other; picks the XL image compression
inline constexpr DWORD portKind = 1012;
/// present: the job header writes the usage line
inline constexpr DWORD usageLine = 1021;
/// job accounting: the program's file name (usage line checksum)
inline constexpr DWORD accountingProgramFile = 1022;
/// non-zero: names go to the job header as UTF-8
inline constexpr DWORD unicodeNames = 1027;
/// 1: the media is a photo medium
inline constexpr DWORD photoMedia = 1029;
/// with 296 = 1 the job header announces one plane
inline constexpr DWORD planesInUse = 1030;
/// non-zero: two-sided printing inverts 710; also extension filter 2's object id
inline constexpr DWORD duplexInvertsPageOrder = 1116;
/// tenths of a millimetre
inline constexpr DWORD customPaperWidth = 1260;
/// tenths of a millimetre
inline constexpr DWORD customPaperLength = 1261;

// ---- Page settings: the page state.

/// renamed 363 at load
inline constexpr DWORD pageState = 256;
/// copies of each page the driver makes
inline constexpr DWORD driverCopies = 257;
/// the page state
inline constexpr DWORD pageSettingsGroup = 363;
/// non-zero: a custom page size goes out in its own orientation
inline constexpr DWORD customSizeOrientation = 954;

// ---- Job settings.

/// colour control used in place of 295 when 304 is 10 (first page) or 9 (later)
inline constexpr DWORD defaultColorControl = 208;
/// colour control whose colour-map choices are one higher (16, 22, 32)
inline constexpr DWORD raisedColorControl = 227;
/// 0 automatic, 1 graphics as vector, 2 graphics as raster, 3 page as raster
inline constexpr DWORD renderingMode = 255;
/// input tray of all pages or the first: tray code 1 to 47, 19 chosen by paper type
inline constexpr DWORD paperSource = 258;
/// media type name of all pages or the first; empty means any type
inline constexpr DWORD mediaType = 261;
/// media type name of the pages after the first
inline constexpr DWORD otherPagesMediaType = 262;
/// tray code for the pages after the first, while differentFirstPage is on
inline constexpr DWORD otherPagesPaperSource = 263;
/// 1: the first page takes its own tray and media type
inline constexpr DWORD differentFirstPage = 264;
/// unit of the size texts: 1 inches, 2 millimetres, 0 the Windows setting
inline constexpr DWORD paperSizeUnit = 285;
/// copies the application asked for; printerCopies and driverCopies split them
inline constexpr DWORD copiesAsked = 291;
/// 1: collated copies
inline constexpr DWORD collate = 292;
/// 1: TrueType text sent as bitmaps
inline constexpr DWORD trueTypeAsBitmaps = 293;
/// colour-control choices (class 792 or 797); also each page's enhanced copy
inline constexpr DWORD colorControl = 295;
/// 0 colour; 1 or 3 print in greys (3: no palette commands)
inline constexpr DWORD colorMode = 296;
/// 0 none, 1 run-length
inline constexpr DWORD imageCompression = 297;
/// 6 manual (colourControl), 7 device defaults; 10 first, 9 later pages: defaultColorControl
inline constexpr DWORD colorControlMode = 304;
/// 1: printer set-up asks the printer-registry agent for the installed options
inline constexpr DWORD autoConfigureAtSetup = 306;
/// job settings (some pages call it the document group)
inline constexpr DWORD jobSettingsGroup = 364;
/// PCL XL image mode; written in 362 by the quality adaptor, copied from 364
inline constexpr DWORD imageMode = 405;
/// 1: no halftone screen setup
inline constexpr DWORD renderingSetupOff = 582;
/// tenths of a line per inch
inline constexpr DWORD screenFrequency = 583;
/// tenths of a degree
inline constexpr DWORD screenAngle = 584;
/// 1: all text printed black
inline constexpr DWORD textAsBlack = 585;
/// sent unchanged by both writers; quality preset 404 stores it
inline constexpr DWORD deviceRenderingStyle = 900;
/// 1: choosing tray 18 shows its notice
inline constexpr DWORD trayNoticeShown = 926;
/// 1: printer set-up starts the mini installer
inline constexpr DWORD miniInstallerAtSetup = 1025;
/// 0: on only when printer data says 1; 1: on unless it says 0; also extension filter 1
inline constexpr DWORD passThroughMode = 1115;

// ---- Watermarks: the named-item list and the chosen item.

/// the stored watermark records (380), inside 366
inline constexpr DWORD watermarkList = 378;
/// the job's watermark choice: a copy of the selected record with 381-383
inline constexpr DWORD watermarkGroup = 379;
/// object id of every record in the watermark list
inline constexpr DWORD watermarkRecord = 380;
/// 0: the watermark is drawn; absent or other values: it is not
inline constexpr DWORD watermarkDrawFlag = 381;
/// 0 every page, 1 first page only, 2 no watermark
inline constexpr DWORD watermarkMode = 382;
/// name of the selected watermark; empty for none
inline constexpr DWORD watermarkSelection = 383;
/// a record's name, unique in the list
inline constexpr DWORD watermarkName = 384;
/// the text printed
inline constexpr DWORD watermarkText = 385;
/// font face name
inline constexpr DWORD watermarkFace = 386;
/// character set of the face, as in LOGFONT
inline constexpr DWORD watermarkCharSet = 387;
/// bits: 1 bold, 2 italic, 4 underline, 8 strikeout
inline constexpr DWORD watermarkStyle = 388;
/// kept at 0, never used
inline constexpr DWORD watermarkSpare389 = 389;
/// points
inline constexpr DWORD watermarkFontSize = 390;
/// font sizes the editor offers
inline constexpr DWORD watermarkFontSizeRange = 391;
/// LOGFONT width; 0
inline constexpr DWORD watermarkFontWidth = 392;
/// 0 horizontal, 1 diagonal, 4 custom angle
inline constexpr DWORD watermarkAngleMode = 393;
/// custom angle, degrees 0..360
inline constexpr DWORD watermarkAngle = 394;
/// kept, not used for drawing
inline constexpr DWORD watermarkSpare396 = 396;
/// kept, not used for drawing
inline constexpr DWORD watermarkSpare397 = 397;
/// 0..255
inline constexpr DWORD watermarkRed = 398;
/// 0..255
inline constexpr DWORD watermarkGreen = 399;
/// 0..255
inline constexpr DWORD watermarkBlue = 400;
/// 255 lightest .. 0 darkest
inline constexpr DWORD watermarkShade = 403;
/// grey level of new default watermarks (224 when absent)
inline constexpr DWORD defaultWatermarkShade = 924;
/// 0 none, 1 to 3; also the reducing filter's object id
inline constexpr DWORD watermarkNumber = 1112;

// ---- Quick Sets: the captured settings and their pools.

/// the settings a Quick Set captures (only the children's ids count)
inline constexpr DWORD quicksetItemList = 375;
/// string
inline constexpr DWORD quicksetName = 376;
/// 1 while the shown settings are not saved under the current name
inline constexpr DWORD quicksetUnsaved = 377;
/// preset Quick Sets: composites each with 432
inline constexpr DWORD presetQuicksetList = 431;
/// string id of a preset Quick Set's name
inline constexpr DWORD presetQuicksetName = 432;
/// a quality preset's copy of 702 (compared only)
inline constexpr DWORD presetFormsOnPrinterDisk = 704;
/// a quality preset's copy of 703
inline constexpr DWORD presetPrinterCleaning = 705;
/// a quality preset's copy of 911
inline constexpr DWORD presetLineScreen = 912;
/// a quality preset's copy of 910
inline constexpr DWORD presetImageLightness = 913;
/// name of the preset that follows the locale's paper size
inline constexpr DWORD localePresetName = 1003;

// ---- Lookup tables the writers and filters read.

/// GDitherMatrix entries by resolution, bits per pixel and mode
inline constexpr DWORD ditherMatrixList = 330;
/// halftone choices to printer values
inline constexpr DWORD halftoneChoiceMap = 533;
/// colour-map choices to printer values
inline constexpr DWORD colorMapChoiceMap = 537;
/// neutral-greys choices to printer values
inline constexpr DWORD neutralGreysChoiceMap = 543;
/// edge-control choices to printer values
inline constexpr DWORD edgeControlChoiceMap = 545;
/// sRGB choices to printer values
inline constexpr DWORD srgbColorChoiceMap = 547;
/// choice of 605 -> PostScript setup fragment
inline constexpr DWORD postScriptSizeRecoveryMap = 607;
/// choice of 608 -> PostScript setup fragment
inline constexpr DWORD postScriptCopyStackingMap = 609;
/// by media type code (907): memory class of driver copies, tray temperature text
inline constexpr DWORD mediaCodeMap = 906;
/// by first-page source (931): the PJL variable names for the tray temperature
inline constexpr DWORD trayTemperatureVariablesMap = 930;
/// type 2 weighted (971), 1 by tables (972)
inline constexpr DWORD greyConversionGroup = 970;
inline constexpr DWORD greyWeights = 971;
inline constexpr DWORD greyTables = 972;

// ---- The settings exchange, auto-configuration and device extensions.

/// the sheet's UI extension modules by name, first the sheet's own module
inline constexpr DWORD uiModuleList = 63;
/// in paper handling: 0 never auto-configured, 1 failed, 2 succeeded
inline constexpr DWORD autoConfigurationStatus = 313;
/// the extensions' private data (list 997)
inline constexpr DWORD extensionDataGroup = 367;
/// the extension list (987)
inline constexpr DWORD extensionSectionGroup = 368;
/// one entry per installed device extension
inline constexpr DWORD extensionList = 987;
inline constexpr DWORD extensionName = 988;
/// identifies the extension among the printer's extensions
inline constexpr DWORD extensionKey = 989;
inline constexpr DWORD extensionVersion = 990;
/// the add-on's file name
inline constexpr DWORD extensionFileName = 991;
/// module loaded for each job
inline constexpr DWORD extensionJobModule = 992;
inline constexpr DWORD extensionSupport = 993;
inline constexpr DWORD extensionNote = 994;
/// 0 to 3; 100 marks the placeholder entry
inline constexpr DWORD extensionIndex = 995;
inline constexpr DWORD extensionFlags = 996;
/// one entry per extension that supplied private data
inline constexpr DWORD extensionDataList = 997;
/// the extension's private bytes
inline constexpr DWORD extensionData = 998;
/// 1: the printer takes part in the settings exchange
inline constexpr DWORD settingsExchangeMember = 1100;
/// also the n-up filter's object id and a compact group that accepts any child
inline constexpr DWORD importedValues = 1101;
/// ids locked by the configuration manager; also the watermark filter's object id
inline constexpr DWORD lockedSettingsList = 1102;
/// 0 added by every paper-size import; also the back-cover filter's object id
inline constexpr DWORD paperChanged = 1111;

// ---- Items private to the property sheets, kept in collection 283 of the edited settings.

/// the property sheets' own 0x4000XXXX items: locks, reasons, page state
inline constexpr DWORD uiPrivateGroup = 283;
/// the medium of the current user-defined paper size
inline constexpr DWORD customPaperMedia = 0x40000017;
/// in a Quick Set: the name of its user-defined paper size
inline constexpr DWORD quicksetPaperName = 0x40000018;
/// the user-defined paper size being edited (a GCustomMediaSize)
inline constexpr DWORD workingPaperSize = 0x40000019;
/// lock of print on both sides (also the binding choice)
inline constexpr DWORD manualDuplexLock = 0x4000001C;
/// string id of the reason for the manual duplex locks
inline constexpr DWORD manualDuplexReason = 0x4000001D;
/// second lock of print on both sides, read by the manual duplex control
inline constexpr DWORD manualDuplexSecondLock = 0x4000001F;
inline constexpr DWORD pagesPerSheetLock = 0x40000028;
inline constexpr DWORD pagesPerSheetReason = 0x40000029;
/// lock of % of normal size
inline constexpr DWORD scalingLock = 0x4000002B;
inline constexpr DWORD scalingReason = 0x4000002C;
inline constexpr DWORD bookletLock = 0x4000002E;
inline constexpr DWORD bookletReason = 0x4000002F;
/// lock of print document on (fit to paper)
inline constexpr DWORD fitToLock = 0x40000031;
inline constexpr DWORD fitToReason = 0x40000032;
/// 1 disables the print quality Custom button
inline constexpr DWORD customQualityLock = 0x40000037;
inline constexpr DWORD stapleLock = 0x4000003A;
inline constexpr DWORD stapleReason = 0x4000003B;
/// written by the auto-configuration rule; no control reads it
inline constexpr DWORD autoConfigurationLock = 0x4000003D;
/// written by the auto-configuration rule; no control reads it
inline constexpr DWORD autoConfigurationReason = 0x4000003E;
/// written by the auto-configuration rule; no control reads it
inline constexpr DWORD autoConfigurationSecondLock = 0x40000040;
/// written by the auto-configuration rule; no control reads it
inline constexpr DWORD autoConfigurationSecondReason = 0x40000041;
inline constexpr DWORD outputBinLock = 0x40000043;
inline constexpr DWORD outputBinReason = 0x40000044;
inline constexpr DWORD paperSizeLock = 0x40000046;
inline constexpr DWORD paperSizeReason = 0x40000047;
/// changes the access flags forbid: Quick Sets, custom paper names, watermarks
inline constexpr DWORD permissionLock = 0x40000049;
inline constexpr DWORD permissionReason = 0x4000004A;
inline constexpr DWORD trueTypeAsBitmapLock = 0x4000004C;
inline constexpr DWORD trueTypeAsBitmapReason = 0x4000004D;
inline constexpr DWORD edgeSmoothingLock = 0x4000004F;
inline constexpr DWORD edgeSmoothingReason = 0x40000050;
/// lock of the paper source of the first (or all) pages
inline constexpr DWORD firstSourceLock = 0x40000052;
/// lock of the paper source of the other pages
inline constexpr DWORD otherSourceLock = 0x40000053;
/// 0 All Pages or First Page, 1 Other Pages, 2 the back cover
inline constexpr DWORD selectedPageTab = 0x40000054;
/// the Quick Sets, one composite each; a change record of it swaps the pool
inline constexpr DWORD quicksetPool = 0x4000005C;
inline constexpr DWORD newWatermarkLock = 0x4000005E;
inline constexpr DWORD newWatermarkReason = 0x4000005F;
/// printer picture: low 16 bits of the off-screen bitmap handle
inline constexpr DWORD pictureBitmapLow = 0x40000061;
/// printer picture: high 16 bits of the off-screen bitmap handle
inline constexpr DWORD pictureBitmapHigh = 0x40000062;
/// printer picture: low 16 bits of the object the bitmap replaced in the DC
inline constexpr DWORD pictureReplacedObjectLow = 0x40000063;
/// printer picture: high 16 bits of the object the bitmap replaced in the DC
inline constexpr DWORD pictureReplacedObjectHigh = 0x40000064;
/// printer picture: low 16 bits of the off-screen memory DC handle
inline constexpr DWORD pictureMemoryDcLow = 0x40000065;
/// printer picture: high 16 bits of the off-screen memory DC handle
inline constexpr DWORD pictureMemoryDcHigh = 0x40000066;
/// printer picture: binders using the off-screen picture (created as 0)
inline constexpr DWORD pictureUserCount = 0x40000067;
/// printer picture: picture code the bitmap was last built for (created as -1)
inline constexpr DWORD pictureBuiltCode = 0x40000068;
inline constexpr DWORD tonerSavingLock = 0x40000072;
/// lock of the back cover's tray
inline constexpr DWORD backCoverTrayLock = 0x4000009B;
inline constexpr DWORD copiesLock = 0x400000AD;

// ---- Other settings.

/// object id of the bundle kept inside a command stored on disk
inline constexpr DWORD storedBundle = 406;
/// string: the file holding the device's downloaded-font table for a spooled page
inline constexpr DWORD pageFontTableFile = 407;
/// string: the rendering device's id in base 16
inline constexpr DWORD pageRenderDevice = 408;
/// inside 366: non-zero stores the settings in the compact form
inline constexpr DWORD compactSettingsStore = 940;

}  // namespace setting
