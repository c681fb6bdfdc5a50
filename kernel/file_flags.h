// The low-level open flags, share values and permission bit of the kernel
// file layer, with the values of the C runtime's low-level file calls.
#pragma once

constexpr int KM_O_RDONLY = 0x0000;
constexpr int KM_O_WRONLY = 0x0001;
constexpr int KM_O_RDWR = 0x0002;
constexpr int KM_O_ACCESS = 0x0003;   ///< the access bits of the flags
constexpr int KM_O_APPEND = 0x0008;
constexpr int KM_O_RANDOM = 0x0010;
constexpr int KM_O_SEQUENTIAL = 0x0020;
constexpr int KM_O_TEMPORARY = 0x0040;
constexpr int KM_O_CREAT = 0x0100;
constexpr int KM_O_TRUNC = 0x0200;
constexpr int KM_O_EXCL = 0x0400;
constexpr int KM_O_SHORT_LIVED = 0x1000;
constexpr int KM_O_TEXT = 0x4000;
constexpr int KM_O_BINARY = 0x8000;

constexpr int KM_SH_DENYRW = 16;
constexpr int KM_SH_DENYWR = 32;
constexpr int KM_SH_DENYRD = 48;
constexpr int KM_SH_DENYNO = 64;

constexpr int KM_S_IWRITE = 0x80;
