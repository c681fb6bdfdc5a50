// The native system's types and the signatures of the "ntdll.dll" exports
// that the engine's stand-in image offers (EngLoadImage, engine_images.h):
// file calls and counted strings over the host's files.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstdint>

using NTSTATUS = LONG;
using BOOLEAN = BYTE;

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_NO_MORE_FILES = static_cast<NTSTATUS>(0x80000006);
constexpr NTSTATUS STATUS_INFO_LENGTH_MISMATCH = static_cast<NTSTATUS>(0xC0000004);
constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS STATUS_END_OF_FILE = static_cast<NTSTATUS>(0xC0000011);
constexpr NTSTATUS STATUS_NO_MEMORY = static_cast<NTSTATUS>(0xC0000017);
constexpr NTSTATUS STATUS_ACCESS_DENIED = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS STATUS_SHARING_VIOLATION = static_cast<NTSTATUS>(0xC0000043);
constexpr NTSTATUS STATUS_INVALID_INFO_CLASS = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS STATUS_DISK_FULL = static_cast<NTSTATUS>(0xC000007F);
constexpr NTSTATUS STATUS_TOO_MANY_OPENED_FILES = static_cast<NTSTATUS>(0xC000011F);

inline bool NT_SUCCESS(NTSTATUS status) {
    return status >= 0;
}

struct LARGE_INTEGER {
    std::int64_t QuadPart;
};

struct UNICODE_STRING {
    USHORT Length;          ///< bytes, without a terminator
    USHORT MaximumLength;   ///< bytes of Buffer
    WCHAR* Buffer;
};

struct ANSI_STRING {
    USHORT Length;
    USHORT MaximumLength;
    char* Buffer;
};

struct OBJECT_ATTRIBUTES {
    ULONG Length;
    HANDLE RootDirectory;
    UNICODE_STRING* ObjectName;
    ULONG Attributes;
    void* SecurityDescriptor;
    void* SecurityQualityOfService;
};

struct IO_STATUS_BLOCK {
    NTSTATUS Status;
    std::uintptr_t Information;
};

/// Information class 14: the current byte offset (8 bytes).
struct FILE_POSITION_INFORMATION {
    LARGE_INTEGER CurrentByteOffset;
};

/// Information class 5 (24 bytes).
struct FILE_STANDARD_INFORMATION {
    LARGE_INTEGER AllocationSize;
    LARGE_INTEGER EndOfFile;
    ULONG NumberOfLinks;
    BOOLEAN DeletePending;
    BOOLEAN Directory;
};
static_assert(sizeof(FILE_POSITION_INFORMATION) == 8 && sizeof(FILE_STANDARD_INFORMATION) == 24);

/// Information class 6: the file's number on its volume, which no other
/// file there has while it lives.
struct FILE_INTERNAL_INFORMATION {
    LARGE_INTEGER IndexNumber;
};

/// Information class 20: where the file ends (set only).
struct FILE_END_OF_FILE_INFORMATION {
    LARGE_INTEGER EndOfFile;
};

/// Information class 13: whether the file goes as its last handle closes
/// (set only; the handle must have been opened for deletion).
struct FILE_DISPOSITION_INFORMATION {
    BOOLEAN DeleteFile;
};

/// Directory information class 12: one entry's name (FileNameLength bytes
/// of UTF-16, no terminator), the next entry NextEntryOffset bytes on (0
/// for the last).
struct FILE_NAMES_INFORMATION {
    ULONG NextEntryOffset;
    ULONG FileIndex;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

/// Access rights and create options beyond the generic ones.
constexpr ULONG DELETE = 0x00010000;
constexpr ULONG FILE_LIST_DIRECTORY = 0x0001;
constexpr ULONG FILE_READ_ATTRIBUTES = 0x0080;
constexpr ULONG FILE_DIRECTORY_FILE = 0x00000001;
/// The name itself is opened, never what a link at it leads to.
constexpr ULONG FILE_OPEN_REPARSE_POINT = 0x00200000;

constexpr ULONG FileStandardInformation = 5;
constexpr ULONG FileInternalInformation = 6;
constexpr ULONG FileNamesInformation = 12;
constexpr ULONG FileDispositionInformation = 13;
constexpr ULONG FilePositionInformation = 14;
constexpr ULONG FileEndOfFileInformation = 20;

extern "C" {

using PFN_ZwCreateFile = NTSTATUS (*)(HANDLE* FileHandle, ULONG DesiredAccess, OBJECT_ATTRIBUTES* ObjectAttributes,
                                      IO_STATUS_BLOCK* IoStatusBlock, LARGE_INTEGER* AllocationSize,
                                      ULONG FileAttributes, ULONG ShareAccess, ULONG CreateDisposition,
                                      ULONG CreateOptions, void* EaBuffer, ULONG EaLength);
using PFN_ZwClose = NTSTATUS (*)(HANDLE Handle);
using PFN_ZwReadFile = NTSTATUS (*)(HANDLE FileHandle, HANDLE Event, void* ApcRoutine, void* ApcContext,
                                    IO_STATUS_BLOCK* IoStatusBlock, void* Buffer, ULONG Length,
                                    LARGE_INTEGER* ByteOffset, ULONG* Key);
using PFN_ZwWriteFile = PFN_ZwReadFile;
using PFN_ZwQueryInformationFile = NTSTATUS (*)(HANDLE FileHandle, IO_STATUS_BLOCK* IoStatusBlock,
                                                void* FileInformation, ULONG Length, ULONG FileInformationClass);
using PFN_ZwSetInformationFile = PFN_ZwQueryInformationFile;
using PFN_ZwQueryDirectoryFile = NTSTATUS (*)(HANDLE FileHandle, HANDLE Event, void* ApcRoutine, void* ApcContext,
                                              IO_STATUS_BLOCK* IoStatusBlock, void* FileInformation, ULONG Length,
                                              ULONG FileInformationClass, BOOLEAN ReturnSingleEntry,
                                              UNICODE_STRING* FileName, BOOLEAN RestartScan);
using PFN_RtlAnsiStringToUnicodeString = NTSTATUS (*)(UNICODE_STRING* DestinationString,
                                                      ANSI_STRING* SourceString, BOOLEAN AllocateDestinationString);
using PFN_RtlFreeUnicodeString = void (*)(UNICODE_STRING* UnicodeString);
using PFN_RtlInitAnsiString = void (*)(ANSI_STRING* DestinationString, const char* SourceString);
using PFN_RtlInitUnicodeString = void (*)(UNICODE_STRING* DestinationString, const WCHAR* SourceString);
using PFN_RtlConvertLongToLargeInteger = LARGE_INTEGER (*)(LONG SignedInteger);
using PFN_RtlLargeIntegerAdd = LARGE_INTEGER (*)(LARGE_INTEGER Addend1, LARGE_INTEGER Addend2);
using PFN_RtlLargeIntegerSubtract = LARGE_INTEGER (*)(LARGE_INTEGER Minuend, LARGE_INTEGER Subtrahend);

}  // extern "C"
