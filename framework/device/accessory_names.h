// The identifiers of the accessories, as a paper-handling device of the bin
// pool names itself and as the configuration copy writes it into setting 315
// (the installed input accessory) or 316 (the installed output accessory;
// empty means none). The option-conflict rules and the settings exchange
// compare them byte for byte.
#pragma once

namespace accessory {

/// The accessories a printer that configured itself reports by part number:
/// the envelope feeder sets 275, the tray is listed under the next number
/// in 315, and the stacker's bins keep the stacker's own output-bin code.
constexpr const char* kFeederPartNumber = "PD4401A";
constexpr const char* kTrayPartNumber = "PD4402A";
constexpr const char* kTrayListedPartNumber = "PD4402B";
constexpr const char* kStackerPartNumber = "PD4403A";

constexpr const char* kMailboxWithStapler = "PD4420A 5-BIN MAILBOX WITH STAPLER";
constexpr const char* kSevenBinMailbox = "PD4421A 7-BIN MAILBOX";
constexpr const char* kEightBinMailbox = "PD4422A 8-BIN MAILBOX";
constexpr const char* kBookletMaker = "PD4423A BOOKLET MAKER";
constexpr const char* kStacker = "2500SHEET OUTPUT TRAY";

}  // namespace accessory
