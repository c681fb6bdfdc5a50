// Stored images of the commands and the stages.
#include "pcl5e/pcl5e.h"
#include "pclxl/lynxel.h"
#include "pipeline/command_composite.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/null_command.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/peripheral_proxy.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "pjl/pjl.h"
#include "postscript/postscript.h"
#include "raster/dither_matrix.h"
#include "winnt/services/locale_info.h"
#include "winnt/services/spooler_provider.h"
#include "framework/core/iterator.h"
#include "framework/settings/configuration.h"
#include "graphics/state.h"
#include "tests/winnt/stored_images.h"

namespace {

/// Pins the command and the bundle it carries.
template <class Command>
Command* pinnedCommand(Command* command) {
    if (MPersistent* bundle = command->peekAttributes())
        pinned(bundle);
    return pinned(command);
}

/// Pins the stage, its attribute sets and its own configuration.
template <class Stage>
Stage* pinnedStage(Stage* stage) {
    pinned(stage->initialAttributes());
    pinned(stage->workingAttributes());
    pinned(stage->configuration());
    return pinned(stage);
}

/// An empty state, stored as a whole object, without a pinned stamp when
/// `stamp` says so.
std::string emptyState(const char* id, const char* stamp = "4D000000") {
    return std::string("01 F602 01000000 ") + id + " " + stamp + " 01000000 01000000 01000000 00000000 01000000 ";
}

/// A state of id 243 holding the three empty sub-states that writers and the
/// job-control stage keep, for the bundle (244), the page (256) and the
/// document (246).
std::string stateWithSubStates() {
    return "01 F602 01000000 F3000000 4D000000 01000000 01000000 01000000 03000000 " + emptyState("F4000000") +
           emptyState("00010000") + emptyState("F6000000") + "01000000 ";
}

/// What every stage writes first: the attribute part, the version, the three
/// attribute sets (`sets`: initial and working attributes, configuration,
/// each a whole object), no parents, no name and the add-on settings 64, 6, 2.
std::string stagePart(const char* id, const std::string& sets) {
    return std::string("01000000 ") + id + " 4D000000 01000000 01000000 01000000 " + sets +
           "3A 00000000 00000000 40000000 06000000 02000000 ";
}

/// A stage composite's part after the stage part: its version, no children,
/// then references to its own working and initial attributes and its own
/// configuration.
std::string compositePart(const char* working, const char* initial, const char* configuration) {
    return std::string("01000000 01 F002 01000000 00000000 ........ 01000000 00000000 ") + "02 " + working +
           " 02 " + initial + " 02 " + configuration + " ";
}

/// The sets of a stage composite whose attribute sets hold the sub-states:
/// initial attributes objects 1-4, working attributes 5-8, the merged
/// configuration 9 holding the own configuration 10.
std::string setsWithSubStates() {
    return stateWithSubStates() + stateWithSubStates() +
           "01 F702 01000000 C6000000 ........ 01000000 01000000"
           " 01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000 01000000 ";
}

MPersistent* commandComposite() {
    auto* composite = new GCommandComposite(nullptr, 0);
    composite->add(pinnedCommand(new GNoCommand()));
    return pinnedCommand(composite);
}

}  // namespace

std::vector<StoredImage> pipelineImages() {
    return {
        {"document start",
         [] { return pinnedCommand(new GDocumentStart(u"doc", u"LPT1:", nullptr, new GState(246), 0)); },
         "01 C102"                      // class 705
         "01000000 00000000 4D000000"
         "01000000"                     // command: version 1
         "01 F602"                      //   the bundle: a state, class 758
         "01000000 F6000000 4D000000 01000000 01000000 01000000 00000000 01000000"
         "01000000"                     // document command: version 1
         "03000000 6400 6F00 6300"      // u"doc"
         "05000000 4C00 5000 5400 3100 3A00"  // u"LPT1:"
         "01000000 00000000"},          // version 1, no render device
        {"document end", [] { return pinnedCommand(new GDocumentEnd(u"doc", u"", new GState(246), 0)); },
         "01 C202"                      // class 706
         "01000000 00000000 4D000000"
         "01000000"
         "01 F602 01000000 F6000000 4D000000 01000000 01000000 01000000 00000000 01000000"
         "01000000 03000000 6400 6F00 6300 00000000"
         "01000000"},                   // version 1
        {"manual-duplex first half", [] { return pinnedCommand(new GManualDuplexFirstHalf(0)); },
         "01 CE02"                      // class 718
         "01000000 00000000 4D000000"
         "01000000"
         "01 F602 01000000 F6000000 4D000000 01000000 01000000 01000000 00000000 01000000"
         "01000000 00000000 00000000"   // no names
         "01000000"},                   // version 1
        {"page start", [] { return pinnedCommand(new GPageStart(new GState(256), 0)); },
         "01 C502"                      // class 709
         "01000000 00000000 4D000000"
         "01000000"
         "01 F602 01000000 00010000 4D000000 01000000 01000000 01000000 00000000 01000000"
         "01000000"                     // state command: version 1
         "01000000"},                   // version 1
        {"page end", [] { return pinnedCommand(new GPageEnd(new GState(256), 0)); },
         "01 C602"                      // class 710
         "01000000 00000000 4D000000"
         "01000000"
         "01 F602 01000000 00010000 4D000000 01000000 01000000 01000000 00000000 01000000"
         "01000000 01000000"},
        {"job abort", [] { return pinnedCommand(new GJobAbort()); },
         "01 C902"                      // class 713
         "01000000 00000000 4D000000"
         "01000000 00"                  // command: version 1, no bundle
         "01000000"},
        {"error command", [] { return pinnedCommand(new GErrorCommand(5, pinnedCommand(new GNoCommand()), 0)); },
         "01 CA02"                      // class 714
         "01000000 00000000 4D000000"
         "01000000 00"
         "01000000"                     // version 1
         "0500"                         // error code 5
         "01000000"                     // a failed command follows
         "01 CB02 01000000 00000000 4D000000 01000000 00 01000000"},
        {"null command", [] { return pinnedCommand(new GNullCommand(3)); },
         "01 C802"                      // class 712
         "01000000 03000000 4D000000"
         "01000000 00"                  // command part: no bundle
         "01000000"},                   // version 1
        // A page on no file; its store comes back open (on no file) whatever
        // state was stored.
        {"command composite on disk", [] { return pinnedCommand(new GCommandCompositeOnDisk()); },
         "01 5E02"                      // class 606
         "01000000 00000000 4D000000"
         "01000000 00"                  // command part: no bundle
         "01000000"                     // version 1
         "01 0D03"                      // the store, class 781
         "01000000 00000000 ........"   // root: the store's own stamp
         "01000000 ..000000"            // version 1, state (2 as stored)
         "00000000 00000000"},          // no file name, deleteFile 0
        {"no command", [] { return pinnedCommand(new GNoCommand()); },
         "01 CB02"                      // class 715
         "01000000 00000000 4D000000"
         "01000000 00"
         "01000000"},
        {"pass-through command",
         [] {
             static const BYTE bytes[] = {0xAB, 0xCD};
             return pinnedCommand(new GPassThroughCommand(bytes, 2, 788, 0));
         },
         "01 6002"                      // class 608
         "01000000 00000000 4D000000"
         "01000000 00"
         "01000000"                     // version 1
         "0200 1403"                    // length 2, for the class 788 writer
         "AB CD"},
        {"download header", [] { return pinnedCommand(new GDownloadHeaderCommand(7, 0)); },
         "01 6202"                      // class 610
         "01000000 00000000 4D000000"
         "01000000 00"
         "01000000 07000000"},          // version 1, header code 7
        {"command composite", commandComposite,
         "01 5D02"                      // class 605
         "01000000 00000000 4D000000"
         "01000000 00"
         "01000000"                     // version 1
         "01 F002 01000000 00000000 ........ 01000000 01000000"  // the children: one
         "01 CB02 01000000 00000000 4D000000 01000000 00 01000000"},
        {"stage composite", [] { return pinnedStage(new GPeripheralComposite(5)); },
         "01 0203"                      // class 770, object 0
         "01000000 05000000 4D000000"   // root: id 5
         "01000000 01000000"            // attribute
         "01000000"                     // stage: version 1
         "01 F602 01000000 F3000000 4D000000 01000000 01000000 01000000 00000000 01000000"
         //                                initial attributes: object 1, a state of id 243
         "01 F602 01000000 F3000000 4D000000 01000000 01000000 01000000 00000000 01000000"
         //                                working attributes: object 2
         "01 F702"                      // configuration: object 3, class 759
         "01000000 C6000000 ........"   //   root: id 198; a view rebuilt on demand
         "01000000 01000000"            //   one child:
         "01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000"
         //                                  the composite's own configuration, object 4
         "01000000"
         "3A 00000000"                  // parents: ":", none
         "00000000"                     // name ""
         "40000000 06000000 02000000"   // add-on list id 64, kind 6, load mode 2
         "01000000"                     // composite: version 1
         "01 F002 01000000 00000000 ........ 01000000 00000000"  // no children
         "02 02000000"                  // own working attributes: object 2
         "02 01000000"                  // own initial attributes: object 1
         "02 04000000"},                // own configuration: object 4
        {"printer", [] { return pinnedStage(new GPrinter(76)); },
         // The stage's working and initial attributes are the sets its
         // stages share, merged from its own and its children's, so its own
         // sets follow as objects of their own (6 and 7).
         "01 F902"                      // class 761
         + stagePart("4C000000",        // root: id 76
                     emptyState("F3000000") + emptyState("F3000000") +
                         "01 F702 01000000 C6000000 ........ 01000000 01000000"
                         " 01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000 01000000 ") +
         "01000000 01 F002 01000000 00000000 ........ 01000000 00000000 "  // composite: no children
         + emptyState("F3000000", "........") +  // own working attributes
         emptyState("F3000000", "........") +    // own initial attributes
         "02 04000000"                  // own configuration: object 4
         "01000000 02000000"},          // version 1, printer mode 2
        {"job-control stage", [] { return pinnedStage(new GPJL(106)); },
         "01 0103"                      // class 769
         + stagePart("6A000000", setsWithSubStates()) +  // root: id 106
         compositePart("05000000", "01000000", "0A000000") +
         "01000000"                     // version 1
         + emptyState("00000000", "........") +  // the media list
         "00000000"},                   // job name ""
        {"PCL 5e writer",
         [] {
             auto* writer = new GPcl5e();
             writer->setObjectId(101);
             return pinnedStage(writer);
         },
         "01 1403"                      // class 788
         + stagePart("65000000", emptyState("F3000000") + emptyState("F3000000") +  // root: id 101
                                     "01 F702 01000000 C6000000 ........ 01000000 01000000"
                                     " 01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000"
                                     " 01000000 ") +
         compositePart("02000000", "01000000", "04000000") +
         "01000000"                     // writer base: version 1
         "00000000 00000000"            //   job flag, scan-line block flag
         "0000 00000000"                //   path depth, clip-path flag
         "01000000"                     // version 1
         "0100 0000"                    // last raster pattern id 1, no pending error
         "01000000"                     // channel usable
         "5802 5802"                    // resolution 600 x 600
         "02000000 02000000"},          // writer settings 2, 2
        {"PCL XL writer",
         [] {
             auto* writer = new GLynxel();
             writer->setObjectId(101);
             return pinnedStage(writer);
         },
         "01 FF02"                      // class 767
         + stagePart("65000000", emptyState("F3000000") + emptyState("F3000000") +  // root: id 101
                                     "01 F702 01000000 C6000000 ........ 01000000 01000000"
                                     " 01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000"
                                     " 01000000 ") +
         compositePart("02000000", "01000000", "04000000") +
         "01000000"                     // writer base: version 1
         "00000000 00000000"            //   job flag, scan-line block flag
         "0000 00000000"                //   path depth, clip-path flag
         "01000000"                     // version 1
         "0100 0000"                    // reserved 1, no pending status
         "01000000"                     // output enabled
         "0000 0000"                    // no resolution before a session
         "00000000"},                   // grey output
        {"PostScript writer",
         [] {
             auto* writer = new GPostScript();
             writer->setObjectId(101);
             return pinnedStage(writer);
         },
         "01 0003"                      // class 768
         + stagePart("65000000", emptyState("F3000000") + emptyState("F3000000") +  // root: id 101
                                     "01 F702 01000000 C6000000 ........ 01000000 01000000"
                                     " 01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000"
                                     " 01000000 ") +
         compositePart("02000000", "01000000", "04000000") +
         "01000000"                     // writer base: version 1
         "00000000 00000000"            //   job flag, scan-line block flag
         "0000 00000000"                //   path depth, clip-path flag
         "01000000"                     // version 1
         "0100 0000"                    // reserved 1, no pending status
         "01000000"                     // output enabled
         "0000 0000"                    // no resolution before a session
         "00000000"},                   // grey output
        {"add-on proxy", [] { return pinnedStage(new GPeripheralProxy(u"pd.dll", 4, 2)); },
         "01 0B03"                      // class 779
         + stagePart("00000000", emptyState("F3000000") + emptyState("F3000000") +
                                     "01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000 ") +
         "01000000"                     // version 1
         "01 0C03 01000000 00000000 ........ 01000000"  // the library
         "06000000 7000 6400 2E00 6400 6C00 6C00"       //   u"pd.dll"
         "0C000000 5F00 4300 5F00 5000 4A00 4C00 5F00 4100 4400 4400 4F00 4E00"  // u"_C_PJL_ADDON"
         "0C000000 5F00 4400 5F00 5000 4A00 4C00 5F00 4100 4400 4400 4F00 4E00"  // u"_D_PJL_ADDON"
         "02000000 04000000"            // load mode 2, kind 4
         "00"},                         // no add-on
        {"dither matrix",
         [] {
             const BYTE thresholds[] = {1, 2, 3, 4, 5, 6};
             return pinned(new GDitherMatrix(3, 2, thresholds, 600, 300, 1, 2, -1, 9));
         },
         "01 0603"                      // class 774
         "01000000 09000000 4D000000"   // root: id 9
         "03000000"                     // version 3
         "0300 0200"                    // width 3, height 2
         "01 02 03 04 05 06"            // the thresholds
         "5802"                         // x resolution 600
         "00000000"                     // not downloaded
         "2C01"                         // y resolution 300
         "0100 0200 FFFF"},             // 1 bit per pixel, mode 2, variant -1
        {"locale information", [] { return pinned(new GLocaleInfo()); },
         "01 0300"                      // class 3
         "01000000 00000000 4D000000"
         "01000000"                     // version 1
         "01000000 02000000 00000000 00000000 02000000 01000000"  // country 1 .. leading zero 1
         "01000000 01000000 00000000 00000000 99010000"           // .. locale 409
         "02000000 414D"                // "AM"
         "02000000 504D"                // "PM"
         "0D000000 556E6974656420537461746573"  // "United States"
         "01000000 24 01000000 2F 01000000 2E"  // "$", "/", "."
         "03000000 454E55"              // "ENU"
         "01000000 2C"                  // ","
         "13000000 646464642C204D4D4D4D2064642C2079797979"  // "dddd, MMMM dd, yyyy"
         "06000000 4D2F642F7979"        // "M/d/yy"
         "01000000 2C 01000000 3A"},    // ",", ":"
        {"spooler provider", [] { return pinned(new GSpoolerProvider()); },
         "01 B903"                      // class 953
         "01000000 00000000 4D000000"
         "01000000"},                   // provider: version 1
    };
}
