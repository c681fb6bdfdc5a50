// The spooler's printers and drivers: a printer has a name, a driver and a
// port; a driver has a data file. Both are kept in the registry stand-in
// where the platform keeps them, so every process sees the same printers.
// A printer is opened with access rights; the rights the current user holds
// are the stand-in's to grant (`grantPrinterRights`).
#pragma once

#include "platform/win32/windows_types.h"

struct DEVMODEW;

constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
constexpr DWORD STANDARD_RIGHTS_READ = 0x00020000;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr DWORD PRINTER_READ = STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE;
constexpr DWORD PRINTER_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;

struct PRINTER_DEFAULTSW {
    WCHAR* pDatatype;
    DEVMODEW* pDevMode;
    DWORD DesiredAccess;
};

struct PRINTER_INFO_2W {
    WCHAR* pServerName;
    WCHAR* pPrinterName;
    WCHAR* pShareName;
    WCHAR* pPortName;
    WCHAR* pDriverName;
    WCHAR* pComment;
    WCHAR* pLocation;
    DEVMODEW* pDevMode;
    WCHAR* pSepFile;
    WCHAR* pPrintProcessor;
    WCHAR* pDatatype;
    WCHAR* pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

// The printer's names alone (level 4); the stand-in keeps no attributes.
struct PRINTER_INFO_4W {
    WCHAR* pPrinterName;
    WCHAR* pServerName;
    DWORD Attributes;
};

// The printer's publication in the directory (level 7).
struct PRINTER_INFO_7W {
    WCHAR* pszObjectGUID;
    DWORD dwAction;
};
constexpr DWORD DSPRINT_PUBLISH = 1;
constexpr DWORD DSPRINT_UPDATE = 2;
constexpr DWORD DSPRINT_UNPUBLISH = 4;

struct DRIVER_INFO_2W {
    DWORD cVersion;
    WCHAR* pName;
    WCHAR* pEnvironment;
    WCHAR* pDriverPath;
    WCHAR* pDataFile;
    WCHAR* pConfigFile;
};

/// Opens the printer with `defaults->DesiredAccess` (PRINTER_ACCESS_USE
/// without defaults). Fails with ERROR_INVALID_PRINTER_NAME for an unknown
/// printer and ERROR_ACCESS_DENIED when the user lacks a right asked for.
BOOL OpenPrinterW(const WCHAR* printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
BOOL ClosePrinter(HANDLE printer);

/// Level 7: whether the printer is published (DSPRINT_PUBLISH, or
/// DSPRINT_UNPUBLISH for a printer never published) and its object GUID.
/// Level 2: the record, followed in `buffer` by the strings and the
/// DEVMODE it points to (the server name and data type when the printer has
/// them; the DEVMODE last set, at the size it declared). Level 4: the
/// printer's name and server name only. With too little room (`size`),
/// fails with ERROR_INSUFFICIENT_BUFFER and answers the room needed in
/// `*needed`.
BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);

/// The characters no printer name may hold: the spooler keeps a printer
/// under its name as a key, where a backslash separates keys and a comma
/// stands for a backslash.
inline constexpr char kPrinterNameRefused[] = "\\,";

/// Installs a printer (level 2: printer, driver and port names) whose
/// driver is installed, and answers it opened with full access. The server
/// name must be null; a printer name holding a character of
/// `kPrinterNameRefused` fails with ERROR_INVALID_PRINTER_NAME.
HANDLE AddPrinterW(const WCHAR* serverName, DWORD level, BYTE* printerInfo);

/// Level 2: moves the printer to the record's port and driver (the driver
/// must be installed); a handle without PRINTER_ACCESS_ADMINISTER fails with
/// ERROR_ACCESS_DENIED. The printer keeps its name and its printer data.
/// A server name, data type or DEVMODE in the record is kept as well (the
/// DEVMODE's `dmSize` + `dmDriverExtra` bytes).
/// Level 7: publishes (DSPRINT_PUBLISH), updates the publication of a
/// published printer (DSPRINT_UPDATE) or withdraws it (DSPRINT_UNPUBLISH);
/// the same rights as level 2.
BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* printerInfo, DWORD command);
/// How often the printer's publication was updated (level 7,
/// DSPRINT_UPDATE): what the directory would have seen.
DWORD directoryUpdateCount(HANDLE printer);

/// Installs a driver (level 2) under its name and version; the spooler's directory exists after.
BOOL AddPrinterDriverW(const WCHAR* serverName, DWORD level, BYTE* driverInfo);

/// Level 2: the driver of the printer, laid out as GetPrinterW lays out.
BOOL GetPrinterDriverW(HANDLE printer, const WCHAR* environment, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);

/// The rights the current user holds on every printer (by default all).
void grantPrinterRights(DWORD rights);
