// The job header item by item: a table of document attributes (and the
// printer and configuration settings some items read) against the lines
// the header carries besides the default ones.
#include "framework/settings/attribute_composite.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/pjl/pjl_job.h"

namespace {

const HeaderCase kCases[] = {
    {"no settings", [] { return documentWith({}); }, {}},
    {"one copy", [] { return documentWith({value(247, 1)}); }, {}},
    {"two copies", [] { return documentWith({value(247, 2)}); }, {"@PJL SET QTY=2"}},
    {"duplex short edge", [] { return documentWith({value(253, 1)}); },
     {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=SHORTEDGE"},
     [](PjlJobTest&, TestDevice& d) { d.fPrinter->add(value(204, 1)); }},
    {"duplex long edge", [] { return documentWith({value(253, 2)}); },
     {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=LONGEDGE"},
     [](PjlJobTest&, TestDevice& d) { d.fPrinter->add(value(204, 1)); }},
    {"duplex without the unit", [] { return documentWith({value(253, 1)}); }, {"@PJL SET DUPLEX=OFF"}},
    {"simplex", [] { return documentWith({value(253, 0)}); }, {"@PJL SET DUPLEX=OFF"},
     [](PjlJobTest&, TestDevice& d) { d.fPrinter->add(value(204, 1)); }},
    {"manual duplex", [] { return documentWith({value(253, 1)}); },
     {"@PJL SET MANUALDUPLEX=ON", "@PJL SET DUPLEX=OFF"},
     [](PjlJobTest&, TestDevice& d) {
         d.fPrinter->add(value(1010, 1));
         d.fPrinter->add(value(245, 1));
     }},
    {"print on back", [] { return documentWith({value(245, 1)}); }, {"@PJL SET PRINTONBACKSIDE=ON"}},
    {"raw lines get their line end", [] { return documentWith({text(240, "@PJL SET ECONOMODE=ON")}); },
     {"@PJL SET ECONOMODE=ON"}},
    {"raw lines, two", [] { return documentWith({text(240, "@PJL SET A=1\r\n@PJL SET B=2\r\n")}); },
     {"@PJL SET A=1", "@PJL SET B=2"}},
    {"raw text that is no PJL", [] { return documentWith({text(240, "ECONOMODE=ON")}); }, {}},
    {"crispel medium", [] { return documentWith({value(250, 2)}); }, {"@PJL SET CRISPEL=MEDIUM"}},
    {"crispel unknown", [] { return documentWith({value(250, 7)}); }, {}},
    {"crispel not set", [] { return documentWith({value(250, -1)}); }, {}},
    {"draft", [] { return documentWith({value(901, -1)}); }, {"@PJL SET PRINTQUALITY=DRAFT"}},
    {"quality unknown", [] { return documentWith({value(901, 2)}); }, {}},
    {"cleaning, saver, turbo, planes",
     [] { return documentWith({value(703, 0), value(252, 1), value(1009, 1), value(1030, 1), value(296, 1)}); },
     {"@PJL SET CLEANING=OFF", "@PJL SET SAVERIX=ON", "@PJL SET TURBOMODE=ON", "@PJL SET PLANESINUSE=1"}},
    {"turbo unknown", [] { return documentWith({value(1009, 2)}); }, {}},
    {"model name", [] { return documentWith({text(956, "Laser 600")}); }, {"@PJL COMMENT \"Laser 600\""}},
    {"model name with a quote", [] { return documentWith({text(956, "Laser \"6\"")}); }, {"@PJL COMMENT \"\""}},
    {"user and machine",
     [] { return documentWith({text(975, "ann"), text(1000, "pc1"), text(999, "office"), text(1008, "note")}); },
     {"@PJL COMMENT \"note\"", "@PJL COMMENT \"Username: ann\"", "@PJL SET JOBATTR=\"JobAcct1=ann\"",
      "@PJL SET JOBATTR=\"JobAcct2=pc1\"", "@PJL SET JOBATTR=\"JobAcct3=office\""}},
    {"user name with a line end", [] { return documentWith({text(975, "ann\r\n@PJL")}); },
     {"@PJL COMMENT \"Username: \"", "@PJL SET JOBATTR=\"JobAcct1=\""}},
    {"ready message", [] { return documentWith({text(800, "Hello")}); }, {"@PJL RDYMSG DISPLAY = \"Hello\""}},
    {"operator message", [] { return documentWith({text(800, "Load A4"), value(801, 1)}); },
     {"@PJL OPMSG DISPLAY = \"Load A4\""}},
    {"page protect on", [] { return documentWith({value(251, 0)}); }, {"@PJL SET PAGEPROTECT=ON"}},
    {"page protect A4", [] { return documentWith({value(251, 5)}); }, {"@PJL SET PAGEPROTECT=A4"}},
    {"page protect above", [] { return documentWith({value(251, 9)}); }, {"@PJL SET PAGEPROTECT=AUTO"}},
    {"page protect not set", [] { return documentWith({value(251, -1)}); }, {}},
    {"edge to edge", [] { return documentWith({value(442, 0)}); }, {"@PJL SET EDGETOEDGE=NO"}},
    {"edge to edge on", [] { return documentWith({value(442, 3)}); }, {"@PJL SET EDGETOEDGE=YES"}},
    {"extension lines", [] {
         auto* lines = new GAttributeComposite(985);
         lines->add(text(0, "@PJL SET X=1"));
         lines->add(text(0, "not pjl"));
         lines->add(text(0, "@PJL SET Y=\"2\""));
         return documentWith({lines});
     },
     {"@PJL SET X=1", "@PJL SET Y=\"2\""}},
};

INSTANTIATE_TEST_SUITE_P(General, HeaderItems, ::testing::ValuesIn(kCases), headerCaseName);

}  // namespace
