// The job header item by item: a table of document attributes (and the
// printer and configuration settings some items read) against the lines
// the header carries besides the default ones.
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/pjl/pjl_job.h"

namespace {

// Rows expect the exact extra lines in the order the header sends them, so an empty list asserts
// that the setting adds nothing. Neighbouring rows mark the borders of a rule: duplex 1 gives
// DUPLEX=ON with a short edge binding when the printer has the unit, but DUPLEX=OFF when it does
// not. Unusable text is handled in two ways: a raw line that is no PJL disappears, while a quote
// in the model name keeps the COMMENT line and empties its value.
const HeaderCase kCases[] = {
    {"no settings", [] { return documentWith({}); }, {}},
    {"one copy", [] { return documentWith({value(setting::printerCopies, 1)}); }, {}},
    {"two copies", [] { return documentWith({value(setting::printerCopies, 2)}); }, {"@PJL SET QTY=2"}},
    {"duplex short edge",
     [] { return documentWith({value(setting::duplex, 1)}); },
     {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=SHORTEDGE"},
     [](PjlJobTest&, TestDevice& d) { d.fPrinter->add(value(setting::duplexUnitAvailable, 1)); }},
    {"duplex long edge",
     [] { return documentWith({value(setting::duplex, 2)}); },
     {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=LONGEDGE"},
     [](PjlJobTest&, TestDevice& d) { d.fPrinter->add(value(setting::duplexUnitAvailable, 1)); }},
    {"duplex without the unit", [] { return documentWith({value(setting::duplex, 1)}); }, {"@PJL SET DUPLEX=OFF"}},
    {"simplex",
     [] { return documentWith({value(setting::duplex, 0)}); },
     {"@PJL SET DUPLEX=OFF"},
     [](PjlJobTest&, TestDevice& d) { d.fPrinter->add(value(setting::duplexUnitAvailable, 1)); }},
    {"manual duplex",
     [] { return documentWith({value(setting::duplex, 1)}); },
     {"@PJL SET MANUALDUPLEX=ON", "@PJL SET DUPLEX=OFF"},
     [](PjlJobTest&, TestDevice& d) {
         // Both flags belong to the printer's configuration, not to the document. The duplex unit
         // is left out on purpose of the set-up, so the printer's own DUPLEX stays OFF while
         // MANUALDUPLEX goes ON.
         d.fPrinter->add(value(setting::manualDuplexHeaderFlag, 1));
         // The place matters as much as the id: the next row puts this same setting in the
         // document and expects PRINTONBACKSIDE=ON instead.
         d.fPrinter->add(value(setting::manualDuplexAllowed, 1));
     }},
    {"print on back",
     [] { return documentWith({value(setting::manualDuplexAllowed, 1)}); },
     {"@PJL SET PRINTONBACKSIDE=ON"}},
    {"raw lines get their line end",
     [] { return documentWith({text(setting::extraPjlText, "@PJL SET ECONOMODE=ON")}); },
     {"@PJL SET ECONOMODE=ON"}},
    {"raw lines, two",
     [] { return documentWith({text(setting::extraPjlText, "@PJL SET A=1\r\n@PJL SET B=2\r\n")}); },
     {"@PJL SET A=1", "@PJL SET B=2"}},
    {"raw text that is no PJL", [] { return documentWith({text(setting::extraPjlText, "ECONOMODE=ON")}); }, {}},
    {"crispel medium", [] { return documentWith({value(setting::crispel, 2)}); }, {"@PJL SET CRISPEL=MEDIUM"}},
    {"crispel unknown", [] { return documentWith({value(setting::crispel, 7)}); }, {}},
    {"crispel not set", [] { return documentWith({value(setting::crispel, -1)}); }, {}},
    {"draft", [] { return documentWith({value(setting::printQuality, -1)}); }, {"@PJL SET PRINTQUALITY=DRAFT"}},
    {"quality unknown", [] { return documentWith({value(setting::printQuality, 2)}); }, {}},
    {"cleaning, saver, turbo, planes",
     [] {
         // Five settings, but four expected lines: none of them names the colour mode. Cleaning 0
         // still sends a line, CLEANING=OFF, rather than being treated as not set.
         return documentWith({value(setting::printerCleaning, 0), value(setting::saverix, 1),
                              value(setting::turboMode, 1), value(setting::planesInUse, 1),
                              value(setting::colorMode, 1)});
     },
     {"@PJL SET CLEANING=OFF", "@PJL SET SAVERIX=ON", "@PJL SET TURBOMODE=ON", "@PJL SET PLANESINUSE=1"}},
    {"turbo unknown", [] { return documentWith({value(setting::turboMode, 2)}); }, {}},
    {"model name",
     [] { return documentWith({text(setting::headerModelName, "Laser 600")}); },
     {"@PJL COMMENT \"Laser 600\""}},
    {"model name with a quote",
     [] { return documentWith({text(setting::headerModelName, "Laser \"6\"")}); },
     {"@PJL COMMENT \"\""}},
    {"user and machine",
     [] {
         // The lines follow the header's own order, not the order of the attributes: the note is
         // added last here and comes out first. The user name is sent twice, as a comment and as
         // JobAcct1, so four texts make five lines.
         return documentWith({text(setting::accountingUserName, "ann"), text(setting::accountingComputerName, "pc1"),
                              text(setting::accountingDomainName, "office"),
                              text(setting::accountingApplicationInfo, "note")});
     },
     {"@PJL COMMENT \"note\"", "@PJL COMMENT \"Username: ann\"", "@PJL SET JOBATTR=\"JobAcct1=ann\"",
      "@PJL SET JOBATTR=\"JobAcct2=pc1\"", "@PJL SET JOBATTR=\"JobAcct3=office\""}},
    {"user name with a line end",
     [] { return documentWith({text(setting::accountingUserName, "ann\r\n@PJL")}); },
     {"@PJL COMMENT \"Username: \"", "@PJL SET JOBATTR=\"JobAcct1=\""}},
    {"ready message",
     [] { return documentWith({text(setting::panelMessage, "Hello")}); },
     {"@PJL RDYMSG DISPLAY = \"Hello\""}},
    {"operator message",
     [] {
         // Kind 1 turns the display text into an OPMSG; the row above leaves the kind out and gets
         // RDYMSG.
         return documentWith({text(setting::panelMessage, "Load A4"), value(setting::panelMessageKind, 1)});
     },
     {"@PJL OPMSG DISPLAY = \"Load A4\""}},
    {"page protect on", [] { return documentWith({value(setting::compactel, 0)}); }, {"@PJL SET PAGEPROTECT=ON"}},
    {"page protect A4", [] { return documentWith({value(setting::compactel, 5)}); }, {"@PJL SET PAGEPROTECT=A4"}},
    {"page protect above", [] { return documentWith({value(setting::compactel, 9)}); }, {"@PJL SET PAGEPROTECT=AUTO"}},
    {"page protect not set", [] { return documentWith({value(setting::compactel, -1)}); }, {}},
    {"edge to edge", [] { return documentWith({value(setting::edgeToEdge, 0)}); }, {"@PJL SET EDGETOEDGE=NO"}},
    {"edge to edge on", [] { return documentWith({value(setting::edgeToEdge, 3)}); }, {"@PJL SET EDGETOEDGE=YES"}},
    {"extension lines",
     [] {
         // The lines are found through the id of the composite, so the texts inside can carry id
         // 0.
         auto* lines = new GAttributeComposite(setting::extensionJobLines);
         lines->add(text(0, "@PJL SET X=1"));
         // A line that is no PJL is dropped by itself; the ones before and after it must still
         // arrive, in order.
         lines->add(text(0, "not pjl"));
         lines->add(text(0, "@PJL SET Y=\"2\""));
         return documentWith({lines});
     },
     {"@PJL SET X=1", "@PJL SET Y=\"2\""}},
};

// The test body is in pjl_job.cpp and is shared with other tables, so the prefix has to differ
// from theirs. Row names need to be unique within this table even after headerCaseName() has
// replaced punctuation and spaces: "two copies" runs as two_copies.
INSTANTIATE_TEST_SUITE_P(General, HeaderItems, ::testing::ValuesIn(kCases), headerCaseName);

}  // namespace
