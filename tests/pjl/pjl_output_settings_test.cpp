// The header items that read the device description and the configuration
// maps besides the document attributes: output bins and their processing,
// stapling and binding, job retention, paper, tray temperature, the date
// and time assignments, the usage line and the resolution.
#include "framework/device/media.h"
#include "framework/device/paper_handling_device.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/pjl/pjl_job.h"

namespace {

// A bin pool with one optional output device, active, at part `part`.
MPersistent* binPool(SHORT part) {
    auto* device = new GPaperHandlingDevice("stacker", GPaperHandlingDevice::kOutputDevice, 1, 1, 0, 0, 1);
    device->addPart(1, new GAttributeComposite(1));
    device->addPart(2, new GAttributeComposite(2));
    // Selects one of the parts added above, so `part` has to be 1 or 2.
    device->setCurrentPart(part);
    auto* pool = new GAttributeComposite(setting::paperHandlingPool);
    pool->add(device);
    return pool;
}

// `id` is the key looked up in the paper map, and `type` is the text the MEDIATYPE line is made
// from.
GMedia* media(SHORT id, const char* type = "") {
    return new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, id, 600, 600, 259, 0, "", type);
}

GState* bin(SHORT v) {
    return documentWith({value(setting::outputBin, v)});
}

// Has the signature of HeaderCase::setUp, so rows can name it directly. The map holds key 30
// alone, which lets bin 31 stand for a lookup that fails.
void withBinMap(PjlJobTest& job, TestDevice&) {
    job.configure({textMap(93, {{30, "OPTIONALOUTBIN5"}})});
}

// The same bin number can give different names depending on the stacker: bin 3 is OPTIONALOUTBIN7
// without one and OPTIONALOUTBIN2 with its part 1 current. Bins 30, 31 and 59 show the range that
// goes by the map, where a missing entry or a missing map means no line. Bin 60 is named by number
// again: 60 - 14 = 46, just as bin 16 gives 2.
const HeaderCase kBins[] = {
    {"bin 1", [] { return bin(1); }, {"@PJL SET OUTBIN=UPPER"}},
    {"bin 2", [] { return bin(2); }, {"@PJL SET OUTBIN=LOWER"}},
    {"bin 2 with the stacker at part 2",
     [] { return bin(2); },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN1"},
     [](PjlJobTest& job, TestDevice&) { job.configure({binPool(2)}); }},
    {"bin 3 without a stacker", [] { return bin(3); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN7"}},
    {"bin 3 with the stacker at part 1",
     [] { return bin(3); },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN2"},
     [](PjlJobTest& job, TestDevice&) { job.configure({binPool(1)}); }},
    {"bin 4", [] { return bin(4); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN2"}},
    {"bin 5", [] { return bin(5); }, {"@PJL SET OUTBIN=HCO-D"}},
    {"bin 6", [] { return bin(6); }, {"@PJL SET OUTBIN=HCO-U"}},
    {"bin 7 has no name", [] { return bin(7); }, {}},
    {"bin 9", [] { return bin(9); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGBOUNDARY=RPLC"}},
    {"bin 10", [] { return bin(10); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN2", "@PJL SET PROCESSINGBOUNDARY=RPLC"}},
    {"bin 11",
     [] { return bin(11); },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGTYPE=\"FACE_UP\"", "@PJL SET PROCESSINGOPTION=\"FACE_UP\"",
      "@PJL SET PROCESSINGBOUNDARY=RPLC"}},
    {"bin 12 booklet and two staples",
     [] {
         // Processing steps add up: the bin brings FACE_DOWN, the booklet setting BOOKLET_MAKER,
         // and staple option 9 TWO_STAPLES, each as a type and option pair. The boundary line
         // follows once, after the last pair.
         return documentWith({value(setting::outputBin, 12), value(setting::bookletMaker, 1), value(setting::staple, 1),
                              value(setting::stapleOption, 9)});
     },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGTYPE=\"FACE_DOWN\"",
      "@PJL SET PROCESSINGOPTION=\"FACE_DOWN\"", "@PJL SET PROCESSINGTYPE=\"BOOKLET_MAKER\"",
      "@PJL SET PROCESSINGOPTION=\"BOOKLET_MAKER\"", "@PJL SET PROCESSINGTYPE=\"STAPLING\"",
      "@PJL SET PROCESSINGOPTION=\"TWO_STAPLES\"", "@PJL SET PROCESSINGBOUNDARY=RPLC"}},
    {"bin 13",
     [] { return bin(13); },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGTYPE=\"STAPLING\"", "@PJL SET PROCESSINGOPTION=\"NONE\"",
      "@PJL SET PROCESSINGBOUNDARY=RPLC"}},
    {"bin 14",
     [] { return bin(14); },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGTYPE=\"STAPLING\"",
      "@PJL SET PROCESSINGOPTION=\"ONE_STAPLE\"", "@PJL SET PROCESSINGBOUNDARY=RPLC"}},
    {"bin 15", [] { return bin(15); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGTYPE=\"NONE\""}},
    {"bin 16", [] { return bin(16); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN2"}},
    {"bin 30 from the map", [] { return bin(30); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN5"}, withBinMap},
    {"bin 31 missing from the map", [] { return bin(31); }, {}, withBinMap},
    {"bin 59 without a map", [] { return bin(59); }, {}},
    {"bin 60", [] { return bin(60); }, {"@PJL SET OUTBIN=OPTIONALOUTBIN46"}},
};

// HeaderItems is instantiated once per table, and the prefix keeps the tables apart, so a row name
// has to be unique only within its own table.
INSTANTIATE_TEST_SUITE_P(Bins, HeaderItems, ::testing::ValuesIn(kBins), headerCaseName);

// Stapling and binding share the FINISH line, so these rows also show which setting decides it and
// when the option line goes with it.
const HeaderCase kFinishing[] = {
    {"staple angled",
     [] {
         return documentWith({value(setting::staple, 1), value(setting::stapleOption, 2)});
     },
     {"@PJL SET FINISH=STAPLE", "@PJL SET STAPLEOPTION=ONEANGLED"}},
    {"staple custom",
     [] {
         return documentWith({value(setting::staple, 1), value(setting::stapleOption, 6)});
     },
     {"@PJL SET FINISH=STAPLE", "@PJL SET STAPLEOPTION=CUSTOM"}},
    {"no staple",
     [] {
         // With stapling off the option's own meaning no longer counts: 3 is sent as NONE.
         return documentWith({value(setting::staple, 0), value(setting::stapleOption, 3)});
     },
     {"@PJL SET FINISH=NONE", "@PJL SET STAPLEOPTION=NONE"}},
    {"no staple, option 7",
     [] {
         // Option 7 differs from option 3 above: FINISH=NONE is sent, but no STAPLEOPTION line at
         // all.
         return documentWith({value(setting::staple, 0), value(setting::stapleOption, 7)});
     },
     {"@PJL SET FINISH=NONE"}},
    {"thermal binder",
     [] { return documentWith({value(setting::binderChoice, 1)}); },
     {"@PJL SET FINISH=ON", "@PJL SET FINISHERTYPE=THERMALBINDER", "@PJL SET FINISHEROPTION=REGULARBIND"}},
    {"binder off", [] { return documentWith({value(setting::binderChoice, 3)}); }, {"@PJL SET FINISH=NONE"}},
    {"a processing bin takes the place of stapling",
     [] {
         // Bin 15 already sends a processing type, so the staple setting must add no FINISH line;
         // the result equals that of bin 15 alone.
         return documentWith({value(setting::outputBin, 15), value(setting::staple, 1)});
     },
     {"@PJL SET OUTBIN=OPTIONALOUTBIN1", "@PJL SET PROCESSINGTYPE=\"NONE\""}},
};

INSTANTIATE_TEST_SUITE_P(Finishing, HeaderItems, ::testing::ValuesIn(kFinishing), headerCaseName);

// Modes 1 to 4 hold the job in different ways, 0 and the unknown 5 both send HOLD=OFF, and -1
// sends nothing. A held job carries USERNAME and JOBNAME even when the document has no such texts;
// they then read "?" and an empty name.
const HeaderCase kRetention[] = {
    {"hold public",
     [] {
         return documentWith({value(setting::jobRetentionMode, 1), text(setting::holdUserName, "ann"),
                              text(setting::holdJobName, "report")});
     },
     {"@PJL SET HOLD=ON", "@PJL SET HOLDTYPE=PUBLIC", "@PJL SET USERNAME=\"ann\"", "@PJL SET JOBNAME=\"report\""}},
    {"hold proof in UTF-8",
     [] {
         // The code set line has to precede the names it applies to. No job name is given here,
         // yet its line is still expected.
         return documentWith({value(setting::jobRetentionMode, 2), value(setting::unicodeNames, 1),
                              text(setting::holdUserName, "ann")});
     },
     {"@PJL SET STRINGCODESET=UTF8", "@PJL SET HOLD=PROOF", "@PJL SET USERNAME=\"ann\"", "@PJL SET JOBNAME=\"\""}},
    {"hold store, type 0",
     [] {
         // With hold type 0 the key is present in the document but must not be sent, and there is
         // no HOLDTYPE line either.
         return documentWith(
             {value(setting::jobRetentionMode, 3), value(setting::holdType, 0), text(setting::holdKey, "1234")});
     },
     {"@PJL SET HOLD=STORE", "@PJL SET USERNAME=\"?\"", "@PJL SET JOBNAME=\"\""}},
    {"hold store, private",
     [] {
         // Differs from the row above only in the hold type: 1 makes the job PRIVATE, and now the
         // key is sent.
         return documentWith(
             {value(setting::jobRetentionMode, 3), value(setting::holdType, 1), text(setting::holdKey, "1234")});
     },
     {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=\"1234\"", "@PJL SET USERNAME=\"?\"",
      "@PJL SET JOBNAME=\"\""}},
    {"hold private, bad key and user",
     [] {
         // One bad byte costs the whole text, not just that byte: "12\"4" becomes an empty key,
         // not 124. The user name falls back to "?", the other two to nothing.
         return documentWith({value(setting::jobRetentionMode, 4), text(setting::holdKey, "12\"4"),
                              text(setting::holdUserName, "a\nb"), text(setting::holdJobName, "r\"")});
     },
     {"@PJL SET HOLD=ON", "@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=\"\"", "@PJL SET USERNAME=\"?\"",
      "@PJL SET JOBNAME=\"\""}},
    {"a quote in a UTF-8 user name",
     [] {
         // UTF-8 names get no exemption: a quote would end the PJL string early, so the name
         // becomes "?" here as well.
         return documentWith({value(setting::jobRetentionMode, 1), value(setting::unicodeNames, 1),
                              text(setting::holdUserName, "a\"b")});
     },
     {"@PJL SET STRINGCODESET=UTF8", "@PJL SET HOLD=ON", "@PJL SET HOLDTYPE=PUBLIC", "@PJL SET USERNAME=\"?\"",
      "@PJL SET JOBNAME=\"\""}},
    {"hold off",
     [] {
         // The UTF-8 setting has no effect on a job that is not held: no STRINGCODESET line is
         // expected.
         return documentWith({value(setting::jobRetentionMode, 0), value(setting::unicodeNames, 1)});
     },
     {"@PJL SET HOLD=OFF"}},
    {"hold 5", [] { return documentWith({value(setting::jobRetentionMode, 5)}); }, {"@PJL SET HOLD=OFF"}},
    {"hold not set", [] { return documentWith({value(setting::jobRetentionMode, -1)}); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Retention, HeaderItems, ::testing::ValuesIn(kRetention), headerCaseName);

// Key 23 serves the custom paper row: medium 16500 has no entry of its own, so the device's
// country code 23 is looked up and gives A4. Medium 9 is missing too, but gets no such second
// lookup and sends no PAPER line.
void withMediaMap(PjlJobTest& job, TestDevice& device) {
    job.configure({textMap(192, {{1, "LETTER"}, {23, "A4"}})});
    device.fCountry = 23;
}

// Two lookups work together: map 906 turns the media type into a temperature, map 930 turns the
// page source into the variables that receive it.
void withTrayMaps(PjlJobTest& job, TestDevice&) {
    job.configure({textMap(906, {{2, "HIGH"}}), textMap(930, {{1, "TRAY2TEMP,TRAY3TEMP"}})});
}

// Rows that use medium 9 have no paper name, so only the type can add a line. A type is written in
// capitals without its spaces, "Card Stock" as CARDSTOCK; one that still is no PJL word is left
// out entirely.
const HeaderCase kPaperAndTrays[] = {
    {"paper from the map", [] { return documentWith({media(1)}); }, {"@PJL SET PAPER=LETTER"}, withMediaMap},
    {"custom paper by country", [] { return documentWith({media(16500)}); }, {"@PJL SET PAPER=A4"}, withMediaMap},
    {"paper missing from the map", [] { return documentWith({media(9)}); }, {}, withMediaMap},
    {"heavy paper",
     [] { return documentWith({media(1, "Heavy")}); },
     {"@PJL SET PAPER=LETTER", "@PJL SET MEDIATYPE=HEAVY"},
     withMediaMap},
    {"a type of two words", [] { return documentWith({media(9, "Card Stock")}); }, {"@PJL SET MEDIATYPE=CARDSTOCK"}},
    {"a type that is no PJL word", [] { return documentWith({media(9, "28lb \"x\"")}); }, {}},
    {"no type", [] { return documentWith({media(9, "")}); }, {}},
    {"tray temperature",
     [] { return documentWith({value(setting::mediaTypeCode, 2)}); },
     {"@PJL SET TRAY1TEMP=HIGH"},
     withTrayMaps},
    {"tray temperature variables",
     [] {
         // Source 1 yields "TRAY2TEMP,TRAY3TEMP", which is split at the comma, and both variables
         // get HIGH. They are expected last one first. Without a source, as in the row above,
         // TRAY1TEMP is set.
         return documentWith({value(setting::mediaTypeCode, 2), value(setting::firstPageSourceChoice, 1)});
     },
     {"@PJL SET TRAY3TEMP=HIGH", "@PJL SET TRAY2TEMP=HIGH"},
     withTrayMaps},
    {"tray temperature unknown", [] { return documentWith({value(setting::mediaTypeCode, 3)}); }, {}, withTrayMaps},
};

INSTANTIATE_TEST_SUITE_P(PaperAndTrays, HeaderItems, ::testing::ValuesIn(kPaperAndTrays), headerCaseName);

void offset90(PjlJobTest& job, TestDevice&) {
    // 90 minutes come out as +01:30 where the text has #G; the UTC row expects -00:00.
    job.fFactory.fPinnedOffset = 90;
}

void withPortFile(PjlJobTest&, TestDevice& device) {
    device.fPort = u"FILE:";
}

void withBitsEntry(PjlJobTest& job, TestDevice&) {
    // The list holds entries which are composites themselves, so the bits value sits two levels
    // down. It matches the 2 bits of the document in the row that uses this set-up.
    auto* entries = new GAttributeComposite(setting::resolutionList);
    auto* entry = new GAttributeComposite(1);
    entry->add(value(setting::bitsPerPixel, 2));
    entries->add(entry);
    job.configure({entries});
}

// Builds a document whose resolution and bits sit in a group of their own, with `more` added
// beside that group rather than in it. A resolution of 600 equals the default line and so never
// shows among the extra lines.
GState* resolution(SHORT dots, SHORT bits, std::initializer_list<GAttribute*> more = {}) {
    auto* set = new GAttributeComposite(setting::resolutionGroup);
    set->add(value(setting::xResolution, dots));
    set->add(value(setting::bitsPerPixel, bits));
    GState* document = documentWith(more);
    document->add(set);
    return document;
}

// In the date rows each "@" starts an assignment and the "x" before the first one is ignored. TIME
// is expected ahead of DATE although the text names DATE first. The bits choice counts only at the
// right resolution: it adds BITSPERPIXEL=1 at 300 and nothing at 600.
const HeaderCase kClockUsageResolution[] = {
    {"date and time, 90 minutes east",
     [] { return documentWith({text(setting::pjlDateTime, "x@DATE=#Y-#MO-#D@TIME=#H:#MN:#S#G")}); },
     {"@PJL SET TIME=09:05:07+01:30", "@PJL SET DATE=2026-12-12"},
     offset90},
    {"date and time at UTC",
     [] { return documentWith({text(setting::pjlDateTime, "@ZONE=#G")}); },
     {"@PJL SET ZONE=-00:00"}},
    {"usage checksums",
     [] {
         // bb3d is the well-known CRC-16/ARC check value of "123456789", so this row pins the
         // checksum method as well as the field's place. A text that is not set leaves its field
         // empty, as the next row shows.
         return documentWith({value(setting::usageLine, 1), text(setting::accountingComputerName, "123456789"),
                              text(setting::accountingProgramFile, "")});
     },
     {"@PJL SET JOBATTR=\"JobAcct2=123456789\"", "@PJL USAGE=,bb3d,ffff,00,08,02"}},
    {"usage flags and file port",
     [] {
         // Together the three settings change the flags field from 00 to 0b, and the FILE: port
         // changes the last field from 02 to 04. The duplex setting counts in the flags even
         // though the printer has no unit and the header says DUPLEX=OFF.
         return documentWith({value(setting::usageLine, 1), value(setting::scalingPercent, 1),
                              value(setting::pagesPerSheet, 2), value(setting::duplex, 1)});
     },
     {"@PJL SET DUPLEX=OFF", "@PJL USAGE=,,,0b,08,04"},
     withPortFile},
    {"resolution 300", [] { return resolution(300, 1); }, {"@PJL SET RESOLUTION=300"}},
    {"bits by the resolution choice",
     [] { return resolution(300, 1, {value(setting::bitsPerPixelChoice, 1)}); },
     {"@PJL SET RESOLUTION=300", "@PJL SET BITSPERPIXEL=1"}},
    {"bits by the configuration", [] { return resolution(600, 2); }, {"@PJL SET BITSPERPIXEL=2"}, withBitsEntry},
    {"bits choice for another resolution",
     [] { return resolution(600, 1, {value(setting::bitsPerPixelChoice, 1)}); },
     {}},
};

INSTANTIATE_TEST_SUITE_P(ClockUsageResolution, HeaderItems, ::testing::ValuesIn(kClockUsageResolution),
                         headerCaseName);

}  // namespace
