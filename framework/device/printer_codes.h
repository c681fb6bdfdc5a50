// The printer's own numbering of papers and trays, and the codes the device
// description gives the same papers and trays.
//
// The tables of the option-conflict rules, the fit-to targets of large paper
// and the locale's default paper were drawn up in the printer's numbering
// (Letter 1, Legal 6, A4 23; Tray 1 is 6, Tray 2 is 1, the envelope feeder
// 5, 19 the choice by paper type). The device description, the settings
// (258, 260, 263, 272, 921), the Paper page and the DEVMODE's private part
// hold the device description's codes: a paper is its form id, the
// platform's paper code (A4 9), and a tray its tray id (Tray 1 is 1). This
// file is the one place where the two numberings meet; code that names a
// paper or a tray by the printer's number passes it through `formId` or
// `trayId`, which refuse at compile time a number without a counterpart.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <span>

namespace printercode {

struct CodePair {
    SHORT printer;
    SHORT device;
};

/// The papers named by number somewhere in the driver, in both numberings.
inline constexpr CodePair kPapers[] = {
    {1, 1},    // Letter
    {6, 5},    // Legal
    {8, 20},   // Envelope #10
    {13, 28},  // Envelope C5
    {15, 27},  // Envelope DL
    {16, 37},  // Envelope Monarch
    {17, 7},   // Executive
    {21, 17},  // 11x17
    {22, 8},   // A3
    {23, 9},   // A4
    {27, 11},  // A5
    {31, 24},  // C sheet
    {39, 12},  // B4 (JIS)
    {40, 13},  // B5 (JIS)
    {43, 93},  // 16K
};

/// The device description's trays. The printer's Tray 4 and the tray code 2
/// have no tray in this printer.
inline constexpr CodePair kTrays[] = {
    {6, 1},    // Tray 1, the multi-purpose tray
    {1, 2},    // Tray 2
    {3, 3},    // Tray 3
    {5, 5},    // the envelope feeder
    {19, 19},  // chosen by paper type
};

/// Each code stands once on each side, so either numbering translates into
/// the other without a choice.
consteval bool oneToOne(std::span<const CodePair> table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].printer == table[j].printer || table[i].device == table[j].device)
                return false;
    return true;
}
static_assert(oneToOne(kPapers) && oneToOne(kTrays));

consteval SHORT deviceCode(std::span<const CodePair> table, SHORT printer) {
    for (const CodePair& pair : table)
        if (pair.printer == printer)
            return pair.device;
    throw "no counterpart in the device description";
}

/// The form id of the printer's paper number `printer`.
consteval SHORT formId(SHORT printer) {
    return deviceCode(kPapers, printer);
}

/// The tray id of the printer's tray number `printer`.
consteval SHORT trayId(SHORT printer) {
    return deviceCode(kTrays, printer);
}

/// The printer's number of the paper with form id `form`; 0 when the
/// printer has no number for it (a user-defined size among others).
constexpr SHORT printerPaper(SHORT form) {
    for (const CodePair& pair : kPapers)
        if (pair.device == form)
            return pair.printer;
    return 0;
}

/// The form id of the printer's paper number `printer`; 0 when this printer
/// has no form for that paper.
constexpr SHORT paperForm(SHORT printer) {
    for (const CodePair& pair : kPapers)
        if (pair.printer == printer)
            return pair.device;
    return 0;
}

}  // namespace printercode
