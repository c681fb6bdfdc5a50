// The identifiers of the output accessories, as a paper-handling device of
// the bin pool names itself and as the configuration copy writes it into
// setting 316 (the installed output accessory; empty means none). The
// option-conflict rules compare 316 with them byte for byte.
#pragma once

namespace accessory {

constexpr const char* kMailboxWithStapler = "PD4420A 5-BIN MAILBOX WITH STAPLER";
constexpr const char* kSevenBinMailbox = "PD4421A 7-BIN MAILBOX";
constexpr const char* kEightBinMailbox = "PD4422A 8-BIN MAILBOX";
constexpr const char* kBookletMaker = "PD4423A BOOKLET MAKER";
constexpr const char* kStacker = "2500SHEET OUTPUT TRAY";

}  // namespace accessory
