#include "platform/win32k/native_image.h"

#include "platform/win32/code_pages.h"
#include "platform/win32k/engine_memory.h"
#include "platform/win32k/engine_test_hooks.h"
#include "platform/win32k/native_types.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr ULONG GENERIC_READ = 0x80000000;
constexpr ULONG GENERIC_WRITE = 0x40000000;
constexpr ULONG FILE_READ_DATA = 0x0001;
constexpr ULONG FILE_WRITE_DATA = 0x0002;
constexpr ULONG FILE_APPEND_DATA = 0x0004;
constexpr ULONG FILE_ATTRIBUTE_READONLY = 0x01;
constexpr ULONG FILE_DELETE_ON_CLOSE = 0x1000;
constexpr NTSTATUS STATUS_BUFFER_OVERFLOW = static_cast<NTSTATUS>(0x80000005);

// An open directory's descriptor, shared by its handle and the handles
// opened in it, which may delete their files after it closed: it closes
// with the last of them.
using SharedDescriptor = std::shared_ptr<const int>;

SharedDescriptor sharedDescriptor(int fd) {
    return SharedDescriptor(new int(fd), [](const int* held) {
        ::close(*held);
        delete held;
    });
}

// Where a name is found: in a directory, or from the working directory.
struct NativeName {
    SharedDescriptor directory;
    std::string name;
    std::string path;  // the whole host path, for the tests' hooks
    int at() const { return directory ? *directory : AT_FDCWD; }
};

// What a native file handle points to.
struct NativeFile {
    int fd;   // -1 for a handle opened for no data access (deletion, a question)
    NativeName where;
    bool deleteOnClose;
    int shareFd;  // holds the handle's share of the file when `fd` cannot, or -1
    bool mayDelete;  // opened for deletion
    DIR* listing = nullptr;  // a directory's entries, once asked for
    SharedDescriptor self;  // a directory's `fd`, for the names opened in it
};

std::mutex gWithheldLock;
std::set<std::string, std::less<>> gWithheld;

NTSTATUS statusOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return STATUS_OBJECT_NAME_NOT_FOUND;
        case EEXIST:
            return STATUS_OBJECT_NAME_COLLISION;
        case ENOMEM:
            return STATUS_NO_MEMORY;
        case EMFILE:
        case ENFILE:
            return STATUS_TOO_MANY_OPENED_FILES;
        case ENOSPC:
            return STATUS_DISK_FULL;
        default:
            return STATUS_ACCESS_DENIED;
    }
}

NativeFile* fileOf(HANDLE handle) {
    return static_cast<NativeFile*>(handle);
}

// The name the attributes give: a whole path, or with a root directory a
// name in it, which is one part.
bool nameOf(const OBJECT_ATTRIBUTES* attributes, NativeName& where) {
    if (!attributes || !attributes->ObjectName)
        return false;
    const UNICODE_STRING& name = *attributes->ObjectName;
    if (name.Length % 2 || name.Length == 0 || !name.Buffer)
        return false;
    std::u16string_view wide(name.Buffer, name.Length / 2);
    if (wide.find(u'\0') != std::u16string_view::npos)
        return false;
    const NativeFile* root = fileOf(attributes->RootDirectory);
    if (!root) {
        if (wide.starts_with(u"\\??\\"))
            wide.remove_prefix(4);
        where.name = where.path = hostPath(wide);
        return true;
    }
    if (!root->self || wide.find_first_of(u"\\/") != std::u16string_view::npos || wide == u"." || wide == u"..")
        return false;
    where.name = hostPath(wide);
    where.path = root->where.path + "/" + where.name;
    where.directory = root->self;
    return true;
}

bool lookAt(const NativeName& where, struct stat& info, bool itself) {
    return ::fstatat(where.at(), where.name.c_str(), &info, itself ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// Open flags for a disposition; false for one that does not exist.
bool dispositionFlags(ULONG disposition, int& flags) {
    static constexpr int kFlags[] = {O_CREAT | O_TRUNC, 0, O_CREAT | O_EXCL, O_CREAT, O_TRUNC, O_CREAT | O_TRUNC};
    if (disposition >= std::size(kFlags))
        return false;
    flags = kFlags[disposition];
    return true;
}

// The host's advisory locks carry the sharing of a file, across processes
// too: a handle that shares nothing (share 0) holds the file alone and is
// refused while any other handle is open on it, and every other handle is
// refused while one holds it alone. A handle that holds the file alone
// holds what the name names now: a remover that went first may have taken
// the name away. Answers false when refused; `shareFd` is the descriptor
// opened to hold the lock when the handle's own (`fd`) cannot, else -1.
bool takeShare(int fd, const NativeName& where, ULONG share, int& shareFd) {
    shareFd = -1;
    int holder = fd;
    if (holder < 0) {
        holder = shareFd = ::openat(where.at(), where.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (holder < 0)
            return true;  // nothing to read the file with, nothing to hold
    }
    struct stat held {};
    struct stat named {};
    const bool alone = share == 0;
    if (::flock(holder, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 &&
        (!alone || (::fstat(holder, &held) == 0 && lookAt(where, named, true) && held.st_dev == named.st_dev &&
                    held.st_ino == named.st_ino)))
        return true;
    if (shareFd >= 0)
        ::close(shareFd);
    shareFd = -1;
    return false;
}

// Whether a test has the disk refuse the file the `count` bytes a write at
// the file's position would add past its end.
bool growthRefused(const NativeFile& file, ULONG count) {
    struct stat info {};
    const off_t at = ::lseek(file.fd, 0, SEEK_CUR);
    if (at < 0 || ::fstat(file.fd, &info) != 0 || at + count <= info.st_size)
        return false;
    const auto end = static_cast<std::uint64_t>(at) + count;
    return win32k::moduleGrowthRefused(file.where.path, static_cast<ULONG>(std::min<std::uint64_t>(end, 0xFFFFFFFF)));
}

void complete(IO_STATUS_BLOCK* io, NTSTATUS status, std::uintptr_t information) {
    if (io) {
        io->Status = status;
        io->Information = information;
    }
}

// Copies `value` into the caller's `information` of `length` bytes.
template <typename Information>
NTSTATUS answer(const Information& value, void* information, ULONG length, std::uintptr_t& written) {
    if (length < sizeof value)
        return STATUS_INFO_LENGTH_MISMATCH;
    std::memcpy(information, &value, sizeof value);
    written = sizeof value;
    return STATUS_SUCCESS;
}

// Opens the host file when the handle reads, writes or creates; `fd` stays
// -1 otherwise. A file or directory made here is its maker's alone, as the
// default protection of a user's new files gives it. The open never waits:
// a FIFO at the name answers at once (and is refused as no file by
// `admit`).
NTSTATUS openData(const NativeName& where, ULONG desiredAccess, ULONG fileAttributes, ULONG createOptions,
                  int flags, int& fd) {
    const bool reads = desiredAccess & (GENERIC_READ | FILE_READ_DATA);
    const bool writes = desiredAccess & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA);
    if (!reads && !writes && flags == 0)
        return STATUS_SUCCESS;
    const int access = reads && writes ? O_RDWR : reads && !(flags & O_TRUNC) ? O_RDONLY : O_WRONLY;
    const mode_t mode = (fileAttributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
    if (createOptions & FILE_OPEN_REPARSE_POINT)
        flags |= O_NOFOLLOW;
    // A directory is made, then opened; one made that cannot be opened goes
    // again, as though it had never been made.
    bool made = false;
    if (createOptions & FILE_DIRECTORY_FILE) {
        made = (flags & O_CREAT) && ::mkdirat(where.at(), where.name.c_str(), 0700) == 0;
        if ((flags & O_CREAT) && !made && (errno != EEXIST || (flags & O_EXCL)))
            return statusOf(errno);
        flags = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_DIRECTORY;
    }
    fd = ::openat(where.at(), where.name.c_str(), access | flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd >= 0)
        return STATUS_SUCCESS;
    const int error = errno;
    if (made)
        ::unlinkat(where.at(), where.name.c_str(), AT_REMOVEDIR);
    return statusOf(error);
}

// Whether what the handle names may be had so: a directory only as one,
// data only from a file, and deletion only of the caller's own (the
// protection of a user's files gives that right to their owner alone).
NTSTATUS admit(int fd, const NativeName& where, ULONG desiredAccess, ULONG createOptions) {
    struct stat info {};
    const bool itself = createOptions & FILE_OPEN_REPARSE_POINT;
    const bool found = fd >= 0 ? ::fstat(fd, &info) == 0 : lookAt(where, info, itself);
    if (!found)
        return statusOf(errno);
    if (S_ISDIR(info.st_mode) != ((createOptions & FILE_DIRECTORY_FILE) != 0))
        return STATUS_ACCESS_DENIED;
    if (fd >= 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
        return STATUS_ACCESS_DENIED;
    if ((desiredAccess & DELETE) && info.st_uid != ::geteuid())
        return STATUS_ACCESS_DENIED;
    return STATUS_SUCCESS;
}

// The file goes as itself: what now stands at its name, when another put
// it there, stays (a handle opened for deletion alone has only the name).
bool deleteFile(const NativeFile& file) {
    struct stat held {};
    struct stat named {};
    const int open = file.fd >= 0 ? file.fd : file.shareFd;
    if (open >= 0 && ::fstat(open, &held) == 0 &&
        (!lookAt(file.where, named, true) || held.st_dev != named.st_dev || held.st_ino != named.st_ino)) {
        errno = ENOENT;
        return false;
    }
    return ::unlinkat(file.where.at(), file.where.name.c_str(), S_ISDIR(held.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

NTSTATUS setDisposition(NativeFile& file, IO_STATUS_BLOCK* io, const void* information, ULONG length) {
    NTSTATUS status = STATUS_SUCCESS;
    FILE_DISPOSITION_INFORMATION disposition{};
    if (length < sizeof disposition) {
        status = STATUS_INFO_LENGTH_MISMATCH;
    } else if (!file.mayDelete) {
        status = STATUS_ACCESS_DENIED;
    } else {
        std::memcpy(&disposition, information, sizeof disposition);
        file.deleteOnClose = disposition.DeleteFile != 0;
    }
    complete(io, status, 0);
    return status;
}

// One entry a call, the next the directory lists after the last one
// answered; "." and ".." are left out. An entry that does not fit the
// buffer is answered by the next call with room.
NTSTATUS nextName(NativeFile& file, IO_STATUS_BLOCK* io, void* information, ULONG length, bool restart) {
    if (!file.listing) {
        const int copy = ::dup(file.fd);
        file.listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!file.listing) {
            if (copy >= 0)
                ::close(copy);
            complete(io, STATUS_NO_MEMORY, 0);
            return STATUS_NO_MEMORY;
        }
    } else if (restart) {
        ::rewinddir(file.listing);
    }
    for (;;) {
        const long at = ::telldir(file.listing);
        const dirent* entry = ::readdir(file.listing);
        if (!entry) {
            complete(io, STATUS_NO_MORE_FILES, 0);
            return STATUS_NO_MORE_FILES;
        }
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        const std::u16string name = widenText(entry->d_name, CP_UTF8);
        const ULONG bytes = static_cast<ULONG>(name.size() * sizeof(WCHAR));
        const ULONG needed = offsetof(FILE_NAMES_INFORMATION, FileName) + bytes;
        if (length < needed) {
            ::seekdir(file.listing, at);
            complete(io, STATUS_BUFFER_OVERFLOW, 0);
            return STATUS_BUFFER_OVERFLOW;
        }
        const FILE_NAMES_INFORMATION head{0, 0, bytes, {0}};
        std::memcpy(information, &head, offsetof(FILE_NAMES_INFORMATION, FileName));
        std::memcpy(static_cast<char*>(information) + offsetof(FILE_NAMES_INFORMATION, FileName), name.data(), bytes);
        complete(io, STATUS_SUCCESS, needed);
        return STATUS_SUCCESS;
    }
}

extern "C" {

NTSTATUS ZwCreateFile(HANDLE* FileHandle, ULONG DesiredAccess, OBJECT_ATTRIBUTES* ObjectAttributes,
                      IO_STATUS_BLOCK* IoStatusBlock, LARGE_INTEGER* /*AllocationSize*/, ULONG FileAttributes,
                      ULONG ShareAccess, ULONG CreateDisposition, ULONG CreateOptions, void* /*EaBuffer*/,
                      ULONG /*EaLength*/) {
    NativeName where;
    int flags = 0;
    if (!FileHandle || !dispositionFlags(CreateDisposition, flags) || !nameOf(ObjectAttributes, where)) {
        complete(IoStatusBlock, STATUS_INVALID_PARAMETER, 0);
        return STATUS_INVALID_PARAMETER;
    }
    *FileHandle = nullptr;
    int fd = -1;
    NTSTATUS status = openData(where, DesiredAccess, FileAttributes, CreateOptions, flags, fd);
    if (NT_SUCCESS(status))
        status = admit(fd, where, DesiredAccess, CreateOptions);
    int shareFd = -1;
    if (NT_SUCCESS(status) && (fd >= 0 || (DesiredAccess & DELETE)) && !takeShare(fd, where, ShareAccess, shareFd))
        status = STATUS_SHARING_VIOLATION;
    NativeFile* file = nullptr;
    if (NT_SUCCESS(status)) {
        const bool directory = fd >= 0 && (CreateOptions & FILE_DIRECTORY_FILE);
        file = new (std::nothrow) NativeFile{fd,      where, (CreateOptions & FILE_DELETE_ON_CLOSE) != 0,
                                             shareFd, (DesiredAccess & DELETE) != 0,
                                             nullptr, directory ? sharedDescriptor(fd) : nullptr};
        if (!file)
            status = STATUS_NO_MEMORY;
    }
    if (!NT_SUCCESS(status)) {
        if (fd >= 0)
            ::close(fd);
        if (shareFd >= 0)
            ::close(shareFd);
        complete(IoStatusBlock, status, 0);
        return status;
    }
    *FileHandle = file;
    complete(IoStatusBlock, STATUS_SUCCESS, 1);
    return STATUS_SUCCESS;
}

NTSTATUS ZwClose(HANDLE Handle) {
    NativeFile* file = fileOf(Handle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    NTSTATUS status = STATUS_SUCCESS;
    if (file->deleteOnClose && !deleteFile(*file))
        status = statusOf(errno);
    if (file->fd >= 0 && !file->self && ::close(file->fd) != 0 && status == STATUS_SUCCESS)
        status = STATUS_ACCESS_DENIED;
    if (file->shareFd >= 0)
        ::close(file->shareFd);
    if (file->listing)
        ::closedir(file->listing);
    delete file;
    return status;
}

NTSTATUS ZwReadFile(HANDLE FileHandle, HANDLE /*Event*/, void* /*ApcRoutine*/, void* /*ApcContext*/,
                    IO_STATUS_BLOCK* IoStatusBlock, void* Buffer, ULONG Length, LARGE_INTEGER* ByteOffset,
                    ULONG* /*Key*/) {
    NativeFile* file = fileOf(FileHandle);
    if (!file || file->fd < 0 || (!Buffer && Length)) {
        complete(IoStatusBlock, STATUS_INVALID_HANDLE, 0);
        return STATUS_INVALID_HANDLE;
    }
    if (ByteOffset && ::lseek(file->fd, ByteOffset->QuadPart, SEEK_SET) < 0) {
        complete(IoStatusBlock, STATUS_INVALID_PARAMETER, 0);
        return STATUS_INVALID_PARAMETER;
    }
    ULONG done = 0;
    while (done < Length) {
        const ssize_t got = ::read(file->fd, static_cast<char*>(Buffer) + done, Length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            complete(IoStatusBlock, statusOf(errno), done);
            return statusOf(errno);
        }
        if (got == 0)
            break;
        done += static_cast<ULONG>(got);
    }
    const NTSTATUS status = done == 0 && Length > 0 ? STATUS_END_OF_FILE : STATUS_SUCCESS;
    complete(IoStatusBlock, status, done);
    return status;
}

NTSTATUS ZwWriteFile(HANDLE FileHandle, HANDLE /*Event*/, void* /*ApcRoutine*/, void* /*ApcContext*/,
                     IO_STATUS_BLOCK* IoStatusBlock, void* Buffer, ULONG Length, LARGE_INTEGER* ByteOffset,
                     ULONG* /*Key*/) {
    NativeFile* file = fileOf(FileHandle);
    if (!file || file->fd < 0 || (!Buffer && Length)) {
        complete(IoStatusBlock, STATUS_INVALID_HANDLE, 0);
        return STATUS_INVALID_HANDLE;
    }
    if (ByteOffset && ::lseek(file->fd, ByteOffset->QuadPart, SEEK_SET) < 0) {
        complete(IoStatusBlock, STATUS_INVALID_PARAMETER, 0);
        return STATUS_INVALID_PARAMETER;
    }
    if (growthRefused(*file, Length)) {
        complete(IoStatusBlock, STATUS_DISK_FULL, 0);
        return STATUS_DISK_FULL;
    }
    ULONG done = 0;
    while (done < Length) {
        const ssize_t put = ::write(file->fd, static_cast<const char*>(Buffer) + done, Length - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            complete(IoStatusBlock, statusOf(errno), done);
            return statusOf(errno);
        }
        done += static_cast<ULONG>(put);
    }
    complete(IoStatusBlock, STATUS_SUCCESS, done);
    return STATUS_SUCCESS;
}

NTSTATUS ZwQueryInformationFile(HANDLE FileHandle, IO_STATUS_BLOCK* IoStatusBlock, void* FileInformation,
                                ULONG Length, ULONG FileInformationClass) {
    NativeFile* file = fileOf(FileHandle);
    NTSTATUS status = STATUS_SUCCESS;
    std::uintptr_t written = 0;
    const bool named = FileInformationClass == FileInternalInformation || FileInformationClass == FileStandardInformation;
    if (!file || (file->fd < 0 && !named) || !FileInformation) {
        status = STATUS_INVALID_HANDLE;
    } else if (FileInformationClass == FilePositionInformation) {
        const off_t here = ::lseek(file->fd, 0, SEEK_CUR);
        status = here < 0 ? statusOf(errno)
                          : answer(FILE_POSITION_INFORMATION{{here}}, FileInformation, Length, written);
    } else if (named) {
        // A handle opened for no data access answers for what it opened.
        struct stat info {};
        const int open = file->fd >= 0 ? file->fd : file->shareFd;
        if (open >= 0 ? ::fstat(open, &info) != 0 : !lookAt(file->where, info, true))
            status = statusOf(errno);
        else if (FileInformationClass == FileInternalInformation)
            status = answer(FILE_INTERNAL_INFORMATION{{static_cast<std::int64_t>(info.st_ino)}}, FileInformation,
                            Length, written);
        else
            status = answer(FILE_STANDARD_INFORMATION{{static_cast<std::int64_t>(info.st_blocks) * 512},
                                                      {info.st_size},
                                                      static_cast<ULONG>(info.st_nlink),
                                                      0,
                                                      0},
                            FileInformation, Length, written);
    } else {
        status = STATUS_INVALID_INFO_CLASS;
    }
    complete(IoStatusBlock, status, written);
    return status;
}

NTSTATUS ZwSetInformationFile(HANDLE FileHandle, IO_STATUS_BLOCK* IoStatusBlock, void* FileInformation,
                              ULONG Length, ULONG FileInformationClass) {
    NativeFile* file = fileOf(FileHandle);
    if (file && FileInformation && FileInformationClass == FileDispositionInformation)
        return setDisposition(*file, IoStatusBlock, FileInformation, Length);
    NTSTATUS status = STATUS_SUCCESS;
    LARGE_INTEGER value{};
    if (!file || file->fd < 0 || !FileInformation) {
        status = STATUS_INVALID_HANDLE;
    } else if (FileInformationClass != FilePositionInformation && FileInformationClass != FileEndOfFileInformation) {
        status = STATUS_INVALID_INFO_CLASS;
    } else if (Length < sizeof value) {
        status = STATUS_INFO_LENGTH_MISMATCH;
    } else {
        std::memcpy(&value, FileInformation, sizeof value);
        if (value.QuadPart < 0)
            status = STATUS_INVALID_PARAMETER;
        else if (FileInformationClass == FilePositionInformation)
            status = ::lseek(file->fd, value.QuadPart, SEEK_SET) < 0 ? statusOf(errno) : STATUS_SUCCESS;
        else
            status = ::ftruncate(file->fd, value.QuadPart) != 0 ? statusOf(errno) : STATUS_SUCCESS;
    }
    complete(IoStatusBlock, status, 0);
    return status;
}

NTSTATUS ZwQueryDirectoryFile(HANDLE FileHandle, HANDLE /*Event*/, void* /*ApcRoutine*/, void* /*ApcContext*/,
                              IO_STATUS_BLOCK* IoStatusBlock, void* FileInformation, ULONG Length,
                              ULONG FileInformationClass, BOOLEAN /*ReturnSingleEntry*/, UNICODE_STRING* FileName,
                              BOOLEAN RestartScan) {
    NativeFile* file = fileOf(FileHandle);
    if (!file || file->fd < 0 || !FileInformation || FileName) {
        complete(IoStatusBlock, STATUS_INVALID_PARAMETER, 0);
        return STATUS_INVALID_PARAMETER;
    }
    if (FileInformationClass != FileNamesInformation) {
        complete(IoStatusBlock, STATUS_INVALID_INFO_CLASS, 0);
        return STATUS_INVALID_INFO_CLASS;
    }
    return nextName(*file, IoStatusBlock, FileInformation, Length, RestartScan != 0);
}

NTSTATUS RtlAnsiStringToUnicodeString(UNICODE_STRING* DestinationString, ANSI_STRING* SourceString,
                                      BOOLEAN AllocateDestinationString) {
    if (!DestinationString || !SourceString || (SourceString->Length && !SourceString->Buffer))
        return STATUS_INVALID_PARAMETER;
    const std::u16string wide =
        widenText(std::string_view(SourceString->Buffer, SourceString->Length), CP_ACP);
    if (wide.size() * 2 > 0xFFFC)
        return STATUS_INVALID_PARAMETER;
    const auto bytes = static_cast<USHORT>(wide.size() * 2);
    if (AllocateDestinationString) {
        auto* buffer = static_cast<WCHAR*>(EngAllocMem(0, bytes + 2u, 0));
        if (!buffer)
            return STATUS_NO_MEMORY;
        DestinationString->Buffer = buffer;
        DestinationString->MaximumLength = static_cast<USHORT>(bytes + 2);
    } else if (!DestinationString->Buffer || DestinationString->MaximumLength < bytes) {
        return STATUS_BUFFER_OVERFLOW;
    }
    std::memcpy(DestinationString->Buffer, wide.data(), bytes);
    if (DestinationString->MaximumLength >= bytes + 2)
        DestinationString->Buffer[wide.size()] = 0;
    DestinationString->Length = bytes;
    return STATUS_SUCCESS;
}

void RtlFreeUnicodeString(UNICODE_STRING* UnicodeString) {
    if (!UnicodeString)
        return;
    EngFreeMem(UnicodeString->Buffer);
    *UnicodeString = UNICODE_STRING{0, 0, nullptr};
}

void RtlInitAnsiString(ANSI_STRING* DestinationString, const char* SourceString) {
    const std::size_t length = SourceString ? std::min<std::size_t>(std::strlen(SourceString), 0xFFFE) : 0;
    *DestinationString = ANSI_STRING{static_cast<USHORT>(length),
                                     static_cast<USHORT>(SourceString ? length + 1 : 0),
                                     const_cast<char*>(SourceString)};
}

void RtlInitUnicodeString(UNICODE_STRING* DestinationString, const WCHAR* SourceString) {
    std::size_t length = 0;
    while (SourceString && SourceString[length] && length < 0x7FFE)
        ++length;
    *DestinationString = UNICODE_STRING{static_cast<USHORT>(length * 2),
                                        static_cast<USHORT>(SourceString ? length * 2 + 2 : 0),
                                        const_cast<WCHAR*>(SourceString)};
}

LARGE_INTEGER RtlConvertLongToLargeInteger(LONG SignedInteger) {
    return LARGE_INTEGER{SignedInteger};
}

LARGE_INTEGER RtlLargeIntegerAdd(LARGE_INTEGER Addend1, LARGE_INTEGER Addend2) {
    return LARGE_INTEGER{static_cast<std::int64_t>(static_cast<std::uint64_t>(Addend1.QuadPart) +
                                                   static_cast<std::uint64_t>(Addend2.QuadPart))};
}

LARGE_INTEGER RtlLargeIntegerSubtract(LARGE_INTEGER Minuend, LARGE_INTEGER Subtrahend) {
    return LARGE_INTEGER{static_cast<std::int64_t>(static_cast<std::uint64_t>(Minuend.QuadPart) -
                                                   static_cast<std::uint64_t>(Subtrahend.QuadPart))};
}

}  // extern "C"

struct Export {
    std::string_view name;
    void* address;
};

const Export kExports[] = {
    {"ZwCreateFile", reinterpret_cast<void*>(&ZwCreateFile)},
    {"ZwClose", reinterpret_cast<void*>(&ZwClose)},
    {"ZwReadFile", reinterpret_cast<void*>(&ZwReadFile)},
    {"ZwWriteFile", reinterpret_cast<void*>(&ZwWriteFile)},
    {"ZwQueryInformationFile", reinterpret_cast<void*>(&ZwQueryInformationFile)},
    {"ZwSetInformationFile", reinterpret_cast<void*>(&ZwSetInformationFile)},
    {"ZwQueryDirectoryFile", reinterpret_cast<void*>(&ZwQueryDirectoryFile)},
    {"RtlAnsiStringToUnicodeString", reinterpret_cast<void*>(&RtlAnsiStringToUnicodeString)},
    {"RtlFreeUnicodeString", reinterpret_cast<void*>(&RtlFreeUnicodeString)},
    {"RtlInitAnsiString", reinterpret_cast<void*>(&RtlInitAnsiString)},
    {"RtlInitUnicodeString", reinterpret_cast<void*>(&RtlInitUnicodeString)},
    {"RtlConvertLongToLargeInteger", reinterpret_cast<void*>(&RtlConvertLongToLargeInteger)},
    {"RtlLargeIntegerAdd", reinterpret_cast<void*>(&RtlLargeIntegerAdd)},
    {"RtlLargeIntegerSubtract", reinterpret_cast<void*>(&RtlLargeIntegerSubtract)},
};

}  // namespace

namespace win32k {

void* nativeExport(std::string_view name) {
    for (const Export& e : kExports) {
        if (e.name == name)
            return e.address;
    }
    return nullptr;
}

bool nativeExportWithheld(std::string_view name) {
    std::lock_guard guard(gWithheldLock);
    return gWithheld.find(name) != gWithheld.end();
}

void withholdNativeExport(std::string_view name) {
    std::lock_guard guard(gWithheldLock);
    gWithheld.emplace(name);
}

void offerAllNativeExports() {
    std::lock_guard guard(gWithheldLock);
    gWithheld.clear();
}

}  // namespace win32k
