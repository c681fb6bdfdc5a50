// TrueType table tags: the four ASCII characters in file order, held as one
// big-endian 32-bit value; and the table indexes by which the font reader
// and its table cache address the tables it knows.
#pragma once

#include "platform/win32/windows_types.h"

#include <array>

constexpr DWORD sfntTag(const char (&name)[5]) {
    return DWORD(BYTE(name[0])) << 24 | DWORD(BYTE(name[1])) << 16 | DWORD(BYTE(name[2])) << 8 | BYTE(name[3]);
}

enum GTableIndex : DWORD {
    kTableCmap = 0,
    kTableHead = 1,
    kTableGlyf = 2,
    kTableLoca = 3,
    kTableMaxp = 4,
    kTableMort = 5,
    kTableName = 6,
    kTableOS2 = 7,
    kTablePost = 8,
    kTableCvt = 9,
    kTableEdt0 = 10,
    kTableEdt1 = 11,
    kTableCryp = 12,
    kTableFpgm = 13,
    kTableGdir = 14,
    kTableHdmx = 15,
    kTableHhea = 16,
    kTableHmtx = 17,
    kTableVhea = 18,
    kTableVmtx = 19,
    kTableKern = 20,
    kTableLtsh = 21,
    kTableGsub = 22,
    kTablePrep = 23,
    kTablePclt = 24,
};

constexpr DWORD kKnownTableCount = 25;

inline constexpr std::array<DWORD, kKnownTableCount> kTableTags = {
    sfntTag("cmap"), sfntTag("head"), sfntTag("glyf"), sfntTag("loca"), sfntTag("maxp"),
    sfntTag("mort"), sfntTag("name"), sfntTag("OS/2"), sfntTag("post"), sfntTag("cvt "),
    sfntTag("edt0"), sfntTag("edt1"), sfntTag("cryp"), sfntTag("fpgm"), sfntTag("gdir"),
    sfntTag("hdmx"), sfntTag("hhea"), sfntTag("hmtx"), sfntTag("vhea"), sfntTag("vmtx"),
    sfntTag("kern"), sfntTag("LTSH"), sfntTag("GSUB"), sfntTag("prep"), sfntTag("PCLT"),
};
