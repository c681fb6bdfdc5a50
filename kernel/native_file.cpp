/*
 * Carries out file and directory operations through native calls whose addresses are kept in one
 * shared table, gBinding. KMFileBindingStart fills that table and has to run first; while it is
 * empty the operations answer null, false or -1. An open goes through small functions that turn
 * flags and share values into native masks, then through createNative, with narrow paths widened
 * by withName for just that call. Handles from the opens belong to the caller, who passes them to
 * the read, write, seek and close functions, while the functions that answer about a name open and
 * close a handle of their own.
 */
#include "kernel/native_file.h"

#include "kernel/debug_trace.h"
#include "kernel/exit_list.h"
#include "kernel/file_flags.h"
#include "kernel/heap.h"
#include "platform/win32/error_codes.h"
#include "platform/win32k/engine_errors.h"
#include "platform/win32k/engine_images.h"
#include "platform/win32k/native_types.h"

#include <cstring>
#include <functional>

namespace {

constexpr ULONG kSynchronize = 0x00100000;
constexpr ULONG kDelete = 0x00010000;
constexpr ULONG kGenericRead = 0x80000000;
constexpr ULONG kGenericWrite = 0x40000000;
constexpr ULONG kAttributeReadOnly = 0x01;
constexpr ULONG kAttributeNormal = 0x80;
constexpr ULONG kAttributeTemporary = 0x100;
// A synchronous handle keeps its own current position, which KMFileRead and KMFileWrite rely on
// because they pass no offset. The system demands kSynchronize in the access of such a handle, so
// each open here asks for both.
constexpr ULONG kSynchronous = 0x20;
constexpr ULONG kSynchronousNonDirectory = 0x60;
constexpr ULONG kSequentialOnly = 0x04;
constexpr ULONG kRandomAccess = 0x800;
constexpr ULONG kDeleteOnClose = 0x1000;
constexpr ULONG kCaseInsensitive = 0x40;
// Every name the layer opens is opened as itself: a link planted at a name
// in a shared directory never turns the open to another file.
constexpr ULONG kOpenAsItself = FILE_OPEN_REPARSE_POINT;
constexpr ULONG kShareAll = 7;
constexpr ULONG kShareNone = 0;
// One below the largest LONG: positions and byte counts up to it fit the signed results, and -1
// stays free to mean failure.
constexpr LONG kLargestPosition = 0x7FFFFFFE;
// The longest narrow path: its wide form must fit a counted string.
constexpr std::size_t kLongestPath = 0x7FFE;

// Outside KMFileBindingStart a non-null image means that each required pointer is set, because a
// partly filled table is emptied before that function returns. Only queryDirectory needs a null
// test of its own.
struct Binding {
    HANDLE image;
    PFN_ZwCreateFile createFile;
    PFN_ZwClose close;
    PFN_ZwReadFile readFile;
    PFN_ZwWriteFile writeFile;
    PFN_ZwQueryInformationFile queryInformation;
    PFN_ZwSetInformationFile setInformation;
    PFN_RtlAnsiStringToUnicodeString ansiToUnicode;
    PFN_RtlFreeUnicodeString freeUnicode;
    PFN_RtlInitAnsiString initAnsi;
    PFN_RtlInitUnicodeString initUnicode;
    PFN_RtlConvertLongToLargeInteger longToLarge;
    PFN_RtlLargeIntegerAdd largeAdd;
    PFN_RtlLargeIntegerSubtract largeSubtract;
    // Optional: without it no directory is listed.
    PFN_ZwQueryDirectoryFile queryDirectory;
};

Binding gBinding{};

bool bound() {
    return gBinding.image != nullptr;
}

// Looks the name up in gBinding.image, which must be loaded already. The result lets the lookups
// be chained with &&, so the chain ends at the first name that is absent.
template <typename F>
bool find(F& slot, const char* name) {
    slot = reinterpret_cast<F>(EngFindImageProcAddress(gBinding.image, const_cast<char*>(name)));
    return slot != nullptr;
}

// Runs at runtime stop through KMAtExit, and directly when binding fails. The image is unloaded
// before the table is cleared, since clearing drops the handle the unload needs.
void unbind() {
    EngUnloadImage(gBinding.image);
    gBinding = Binding{};
}

}  // namespace

WCHAR* KMWidePath(const char* path) {
    if (!path)
        return nullptr;
    const std::size_t length = std::strlen(path);
    if (length > kLongestPath)
        return nullptr;
    // Sized from the byte count of the narrow text: "abc" gets 16 bytes, where three wide
    // characters and a terminator take 8. At kLongestPath the sum is 131068, so the cast to ULONG
    // loses nothing.
    const auto bytes = static_cast<ULONG>(4 * length + 4);
    auto* wide = static_cast<WCHAR*>(KMMalloc(bytes));
    if (!wide)
        return nullptr;
    ULONG written = 0;
    // The extra byte converts the terminator too. In a multibyte code page the text may become
    // fewer wide characters than it has bytes, and then the string ends before wide[length], at
    // the converted terminator.
    EngMultiByteToUnicodeN(wide, bytes, &written, path, static_cast<ULONG>(length + 1));
    // The terminator came across with the text; this one guards a short
    // conversion.
    wide[length] = 0;
    return wide;
}

namespace {

// Leaves `access` unset and refuses when the access bits match none of the three modes.
bool accessOf(int flags, ULONG& access) {
    switch (flags & KM_O_ACCESS) {
        case KM_O_RDONLY: access = kGenericRead | kSynchronize; break;
        case KM_O_WRONLY: access = kGenericWrite | kSynchronize; break;
        case KM_O_RDWR: access = kGenericRead | kGenericWrite | kSynchronize; break;
        default: return false;
    }
    // The system grants delete-on-close only to a handle opened with delete access. optionsOf sets
    // that option for the same flag, so the two must change together.
    if (flags & KM_O_TEMPORARY)
        access |= kDelete;
    return true;
}

// The native mask says what others may still do, the reverse of a deny value: 1 lets them read, 2
// lets them write. KM_SH_DENYWR therefore gives 1. No case grants 4, shared deletion, so another
// open that asks for deletion is refused while such a handle is open.
bool shareOf(int share, ULONG& nativeShare) {
    switch (share) {
        case KM_SH_DENYRW: nativeShare = 0; return true;
        case KM_SH_DENYWR: nativeShare = 1; return true;
        case KM_SH_DENYRD: nativeShare = 2; return true;
        case KM_SH_DENYNO: nativeShare = 3; return true;
        default: return false;
    }
}

// Native dispositions: 1 opens what exists, 2 creates only, 3 opens or creates, 4 empties what
// exists, 5 empties or creates. KM_O_CREAT with KM_O_TRUNC gives 5; adding KM_O_EXCL gives 2,
// which fails on an existing name, so truncation no longer matters. Without KM_O_CREAT, KM_O_EXCL
// changes nothing.
ULONG dispositionOf(int flags) {
    const bool create = flags & KM_O_CREAT;
    const bool truncate = flags & KM_O_TRUNC;
    if (flags & KM_O_EXCL) {
        if (create)
            return 2;
        return truncate ? 4 : 1;
    }
    if (create)
        return truncate ? 5 : 3;
    return truncate ? 4 : 1;
}

// The permission counts only together with KM_O_CREAT. A temporary writable file gets 0x180; the
// system ignores the normal attribute when another stands beside it.
ULONG attributesOf(int flags, int permission) {
    ULONG attributes = (flags & KM_O_CREAT) && !(permission & KM_S_IWRITE) ? kAttributeReadOnly : kAttributeNormal;
    if (flags & (KM_O_TEMPORARY | KM_O_SHORT_LIVED))
        attributes |= kAttributeTemporary;
    return attributes;
}

ULONG optionsOf(int flags) {
    ULONG options = kSynchronousNonDirectory | kOpenAsItself;
    // Caching hints that exclude each other; when both flags are given, sequential wins.
    if (flags & KM_O_SEQUENTIAL)
        options |= kSequentialOnly;
    else if (flags & KM_O_RANDOM)
        options |= kRandomAccess;
    if (flags & KM_O_TEMPORARY)
        options |= kDeleteOnClose;
    return options;
}

// `name` is in the directory `root` (null: a whole path).
NTSTATUS createNative(HANDLE& handle, HANDLE root, UNICODE_STRING* name, ULONG access, ULONG attributes, ULONG share,
                      ULONG disposition, ULONG options) {
    OBJECT_ATTRIBUTES object{sizeof(OBJECT_ATTRIBUTES), root, name, kCaseInsensitive, nullptr, nullptr};
    IO_STATUS_BLOCK io{};
    // Cleared first so that a failed open leaves null: callers that look at the status alone, or
    // not at all, test the handle before closing it.
    handle = nullptr;
    return gBinding.createFile(&handle, access, &object, &io, nullptr, attributes, share, disposition, options,
                               nullptr, 0);
}

// For callers that want only the handle. Failures other than the two below set no last error here,
// and the functions that merely ask about a name call createNative directly to avoid setting one.
HANDLE openNative(HANDLE root, UNICODE_STRING* name, ULONG access, ULONG attributes, ULONG share, ULONG disposition,
                  ULONG options) {
    HANDLE handle = nullptr;
    const NTSTATUS status = createNative(handle, root, name, access, attributes, share, disposition, options);
    // The causes a caller can tell apart from the file's own faults.
    if (status == STATUS_TOO_MANY_OPENED_FILES)
        EngSetLastError(ERROR_TOO_MANY_OPEN_FILES);
    else if (status == STATUS_ACCESS_DENIED)
        EngSetLastError(ERROR_ACCESS_DENIED);
    return NT_SUCCESS(status) ? handle : nullptr;
}

// `path` in a counted string over a kernel heap block, for `use`; false when
// the layer is not bound or the path cannot be converted.
template <typename Use>
bool withName(const char* path, Use use) {
    if (!bound())
        return false;
    WCHAR* wide = KMWidePath(path);
    if (!wide)
        return false;
    UNICODE_STRING name{};
    gBinding.initUnicode(&name, wide);
    // `name` points into `wide` rather than holding a copy, so `use` must finish with it before
    // returning; the block is freed right after.
    use(name);
    KMFree(wide);
    // True means only that `use` ran, not that its open succeeded. Callers bring the outcome out
    // in a captured variable, whose starting value is their answer when `use` never runs.
    return true;
}

bool query(HANDLE handle, ULONG infoClass, void* information, ULONG length) {
    IO_STATUS_BLOCK io{};
    return NT_SUCCESS(gBinding.queryInformation(handle, &io, information, length, infoClass));
}

// Narrows a 64-bit position to the LONG the callers return. A length of 0x80000000 would turn
// negative in a plain cast; here it becomes -1 like anything else out of range.
LONG below(std::int64_t position) {
    return position >= 0 && position <= kLargestPosition ? static_cast<LONG>(position) : -1;
}

}  // namespace

void KMFileBindingStart() {
    gBinding = Binding{};
    WCHAR name[] = u"ntdll.dll";
    gBinding.image = EngLoadImage(name);
    if (!gBinding.image)
        return;
    const bool complete = find(gBinding.createFile, "ZwCreateFile") && find(gBinding.close, "ZwClose") &&
                          find(gBinding.readFile, "ZwReadFile") && find(gBinding.writeFile, "ZwWriteFile") &&
                          find(gBinding.queryInformation, "ZwQueryInformationFile") &&
                          find(gBinding.setInformation, "ZwSetInformationFile") &&
                          find(gBinding.ansiToUnicode, "RtlAnsiStringToUnicodeString") &&
                          find(gBinding.freeUnicode, "RtlFreeUnicodeString") &&
                          find(gBinding.initAnsi, "RtlInitAnsiString") &&
                          find(gBinding.initUnicode, "RtlInitUnicodeString") &&
                          find(gBinding.longToLarge, "RtlConvertLongToLargeInteger") &&
                          find(gBinding.largeAdd, "RtlLargeIntegerAdd") &&
                          find(gBinding.largeSubtract, "RtlLargeIntegerSubtract");
    // The release is registered only once all the required calls are found. A refused registration
    // undoes the binding as well, because nothing would unload the image at runtime stop.
    if (!complete || KMAtExit(unbind) != 0) {
        unbind();
        return;
    }
    // The result is ignored on purpose: a null pointer here only makes the two listing functions
    // answer false.
    find(gBinding.queryDirectory, "ZwQueryDirectoryFile");
}

HANDLE KMFileOpenW(const WCHAR* path, int flags, int permission) {
    return KMFileOpenShareW(path, flags, KM_SH_DENYNO, permission);
}

HANDLE KMFileOpenShareW(const WCHAR* path, int flags, int share, int permission) {
    ULONG access = 0;
    ULONG nativeShare = 0;
    // The last two tests also fill `access` and `nativeShare`, so both are set once the line is
    // passed.
    if (!bound() || !path || !accessOf(flags, access) || !shareOf(share, nativeShare))
        return nullptr;
    UNICODE_STRING name{};
    gBinding.initUnicode(&name, path);
    return openNative(nullptr, &name, access, attributesOf(flags, permission), nativeShare, dispositionOf(flags),
                      optionsOf(flags));
}

HANDLE KMFileOpen(const char* path, int flags, int permission) {
    return KMFileOpenShare(path, flags, KM_SH_DENYNO, permission);
}

HANDLE KMFileOpenShare(const char* path, int flags, int share, int permission) {
    return KMFileOpenShareIn(nullptr, path, flags, share, permission);
}

HANDLE KMFileOpenShareIn(HANDLE directory, const char* name, int flags, int share, int permission) {
    ULONG access = 0;
    ULONG nativeShare = 0;
    if (!accessOf(flags, access) || !shareOf(share, nativeShare))
        return nullptr;
    HANDLE handle = nullptr;
    // withName makes the bound and null path tests, so they are not repeated here; when it
    // refuses, `handle` stays null.
    withName(name, [&](UNICODE_STRING& wide) {
        handle = openNative(directory, &wide, access, attributesOf(flags, permission), nativeShare,
                            dispositionOf(flags), optionsOf(flags));
    });
    return handle;
}

// Listed, and deleted as the handle closes when it is empty. The handle
// shares the directory with no other: while it is open, no one else opens
// the directory itself (so a job's folder is taken over only when no job
// holds it), and the names in it are reached through the handle.
HANDLE KMDirectoryOpenIn(HANDLE directory, const char* name, bool make) {
    HANDLE handle = nullptr;
    withName(name, [&](UNICODE_STRING& wide) {
        // Disposition 2 fails when the name exists and 1 fails when it doesn't, so making and
        // taking over never stand in for each other. kDelete is asked for because kDeleteOnClose
        // needs it.
        handle =
            openNative(directory, &wide, FILE_LIST_DIRECTORY | kDelete | kSynchronize, kAttributeNormal, kShareNone,
                       make ? 2 : 1, FILE_DIRECTORY_FILE | kSynchronous | kOpenAsItself | kDeleteOnClose);
    });
    return handle;
}

int KMFileClose(HANDLE handle) {
    if (!bound() || !handle)
        return -1;
    return NT_SUCCESS(gBinding.close(handle)) ? 0 : -1;
}

LONG KMFileRead(HANDLE handle, void* buffer, ULONG count) {
    // The limit keeps the transferred count within a LONG, so a success can't be mistaken for -1.
    if (!bound() || !handle || count > static_cast<ULONG>(kLargestPosition))
        return -1;
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = gBinding.readFile(handle, nullptr, nullptr, nullptr, &io, buffer, count, nullptr, nullptr);
    // Only a read that starts at the end gets this status. With 10 bytes left and a count of 64
    // the call succeeds and the answer is 10.
    if (status == STATUS_END_OF_FILE)
        return 0;
    return NT_SUCCESS(status) ? static_cast<LONG>(io.Information) : -1;
}

LONG KMFileWrite(HANDLE handle, const void* buffer, ULONG count) {
    if (!bound() || !handle || count > static_cast<ULONG>(kLargestPosition))
        return -1;
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = gBinding.writeFile(handle, nullptr, nullptr, nullptr, &io, const_cast<void*>(buffer),
                                               count, nullptr, nullptr);
    return NT_SUCCESS(status) ? static_cast<LONG>(io.Information) : -1;
}

LONG KMFileSeek(HANDLE handle, LONG offset, int origin) {
    if (!bound() || !handle)
        return -1;
    // Zero is already the base for origin 0; the other origins replace it with a queried value.
    LARGE_INTEGER base = gBinding.longToLarge(0);
    if (origin == 1) {
        FILE_POSITION_INFORMATION position{};
        if (!query(handle, FilePositionInformation, &position, sizeof position))
            return -1;
        base = position.CurrentByteOffset;
    } else if (origin == 2) {
        FILE_STANDARD_INFORMATION standard{};
        if (!query(handle, FileStandardInformation, &standard, sizeof standard))
            return -1;
        base = standard.EndOfFile;
    } else if (origin != 0) {
        return -1;
    }
    // The offset is widened with its sign and added in 64 bits. In a 100-byte file, -20 from the
    // end gives 80, while -120 gives -20 and is refused. The test comes before the position is
    // set, so a refused seek leaves the handle where it was.
    FILE_POSITION_INFORMATION target{gBinding.largeAdd(base, gBinding.longToLarge(offset))};
    if (below(target.CurrentByteOffset.QuadPart) < 0)
        return -1;
    IO_STATUS_BLOCK io{};
    if (!NT_SUCCESS(gBinding.setInformation(handle, &io, &target, sizeof target, FilePositionInformation)))
        return -1;
    return below(target.CurrentByteOffset.QuadPart);
}

LONG KMFileLength(HANDLE handle) {
    FILE_STANDARD_INFORMATION standard{};
    if (!bound() || !handle || !query(handle, FileStandardInformation, &standard, sizeof standard))
        return -1;
    return below(standard.EndOfFile.QuadPart);
}

LONG KMFileTell(HANDLE handle) {
    FILE_POSITION_INFORMATION position{};
    if (!bound() || !handle || !query(handle, FilePositionInformation, &position, sizeof position))
        return -1;
    return below(position.CurrentByteOffset.QuadPart);
}

int KMFileDelete(const char* path) {
    return KMFileDeleteIn(nullptr, path);
}

int KMFileDeleteIn(HANDLE directory, const char* path) {
    KMFileTrace("***** IN KMFileDelete(ANSI) *****\n");
    // The trace's %s can't take a null pointer; withName refuses the null path below.
    KMFileTrace("filename ='%s'\n", path ? path : "");
    HANDLE handle = nullptr;
    withName(path, [&](UNICODE_STRING& name) {
        // Opening with delete-on-close is the deletion request, and the close below carries it
        // out. Sharing nothing makes the open fail while another handle has the file open for
        // reading, writing or deletion.
        handle = openNative(directory, &name, kDelete | kSynchronize, kAttributeNormal, 0, 1,
                            kDeleteOnClose | kSynchronousNonDirectory | kOpenAsItself);
    });
    if (!handle)
        return -1;
    return NT_SUCCESS(gBinding.close(handle)) ? 0 : -1;
}

// A question about the name alone: no data is asked for, so no share is
// taken and a held file answers too. The engine's last error is left as
// it was.
bool KMFileExists(const char* path) {
    return KMFileExistsIn(nullptr, path);
}

bool KMFileExistsIn(HANDLE directory, const char* path) {
    bool exists = false;
    withName(path, [&](UNICODE_STRING& name) {
        HANDLE handle = nullptr;
        const NTSTATUS status = createNative(handle, directory, &name, FILE_READ_ATTRIBUTES | kSynchronize,
                                             kAttributeNormal, kShareAll, 1, kSynchronousNonDirectory | kOpenAsItself);
        // A refusal also proves that something stands at the name, such as denied access or a
        // directory met by the non-directory option, so success is not required.
        exists = status != STATUS_OBJECT_NAME_NOT_FOUND;
        if (handle)
            gBinding.close(handle);
    });
    return exists;
}

// The same question with deletion asked for, which the system grants the
// owner alone: another user's file is refused by its name, unopened.
bool KMFileMayDelete(const char* path) {
    return KMFileMayDeleteIn(nullptr, path, false);
}

bool KMFileMayDeleteIn(HANDLE directory, const char* path, bool isDirectory) {
    bool granted = false;
    // The two kinds exclude each other: a file asked for as a directory, or the reverse, fails to
    // open and the answer is false.
    const ULONG kind = isDirectory ? FILE_DIRECTORY_FILE | kSynchronous : kSynchronousNonDirectory;
    withName(path, [&](UNICODE_STRING& name) {
        HANDLE handle = nullptr;
        // Only the right is asked for. Without delete-on-close among the options, closing the
        // handle leaves the file in place. Any failure answers false, a missing name or a sharing
        // conflict included.
        granted = NT_SUCCESS(createNative(handle, directory, &name, kDelete | kSynchronize, kAttributeNormal,
                                          kShareAll, 1, kind | kOpenAsItself));
        if (handle)
            gBinding.close(handle);
    });
    return granted;
}

// `index` is written only when both the open and the query succeed; otherwise it keeps the
// caller's value and the answer is -1.
int KMFileIndexIn(HANDLE directory, const char* path, bool isDirectory, std::uint64_t& index) {
    int answer = -1;
    const ULONG kind = isDirectory ? FILE_DIRECTORY_FILE | kSynchronous : kSynchronousNonDirectory;
    withName(path, [&](UNICODE_STRING& name) {
        HANDLE handle = nullptr;
        if (NT_SUCCESS(createNative(handle, directory, &name, FILE_READ_ATTRIBUTES | kSynchronize, kAttributeNormal,
                                    kShareAll, 1, kind | kOpenAsItself)))
            answer = KMFileIndex(handle, index);
        if (handle)
            gBinding.close(handle);
    });
    return answer;
}

LONG KMFileLinks(HANDLE handle) {
    FILE_STANDARD_INFORMATION standard{};
    if (!bound() || !handle || !query(handle, FileStandardInformation, &standard, sizeof standard))
        return -1;
    return static_cast<LONG>(standard.NumberOfLinks);
}

int KMFileIndex(HANDLE handle, std::uint64_t& index) {
    FILE_INTERNAL_INFORMATION internal{};
    if (!bound() || !handle || !query(handle, FileInternalInformation, &internal, sizeof internal))
        return -1;
    index = static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
    return 0;
}

int KMFileSetLength(HANDLE handle, LONG length) {
    if (!bound() || !handle || length < 0)
        return -1;
    // A smaller length cuts the file and a larger one extends it, but the handle's position stays.
    // After a cut from 100 to 40 bytes, a position of 70 is still 70, so seek before writing on.
    FILE_END_OF_FILE_INFORMATION end{gBinding.longToLarge(length)};
    IO_STATUS_BLOCK io{};
    return NT_SUCCESS(gBinding.setInformation(handle, &io, &end, sizeof end, FileEndOfFileInformation)) ? 0 : -1;
}

int KMFileSetDeleteOnClose(HANDLE handle, bool deletes) {
    if (!bound() || !handle)
        return -1;
    FILE_DISPOSITION_INFORMATION disposition{static_cast<BOOLEAN>(deletes ? 1 : 0)};
    IO_STATUS_BLOCK io{};
    return NT_SUCCESS(gBinding.setInformation(handle, &io, &disposition, sizeof disposition,
                                              FileDispositionInformation))
               ? 0
               : -1;
}

namespace {

// Hands each entry's narrow name to `each` until the directory has no more.
bool listOpen(HANDLE directory, const std::function<void(const char*)>& each) {
    // Holds one entry at a time, aligned so that it can be read as the structure. A 255-character
    // name takes 510 bytes plus a short header, well within the size.
    alignas(FILE_NAMES_INFORMATION) unsigned char entry[1024];
    for (bool first = true;; first = false) {
        IO_STATUS_BLOCK io{};
        // Asks for a single entry per call. The scan restarts only on the first pass, so a handle
        // listed before begins again from the top; restarting on each pass would return the first
        // entry endlessly.
        const NTSTATUS status = gBinding.queryDirectory(directory, nullptr, nullptr, nullptr, &io, entry, sizeof entry,
                                                        FileNamesInformation, 1, nullptr, first ? 1 : 0);
        if (status == STATUS_NO_MORE_FILES)
            return true;
        // Names already handed to `each` are not taken back, so false can follow a partial
        // listing.
        if (!NT_SUCCESS(status))
            return false;
        const auto* names = reinterpret_cast<const FILE_NAMES_INFORMATION*>(entry);
        char narrow[sizeof entry];
        ULONG written = 0;
        // FileNameLength counts bytes, and the name has no terminator. One byte of `narrow` is
        // held back so that the terminator below fits even when the conversion fills the rest.
        EngUnicodeToMultiByteN(narrow, sizeof narrow - 1, &written, names->FileName, names->FileNameLength);
        narrow[written] = 0;
        // The pointer is good only during this call, since the buffer goes with the pass. `each`
        // must copy a name it wants to keep.
        each(narrow);
    }
}

}  // namespace

bool KMFileList(const char* directory, const std::function<void(const char*)>& each) {
    if (!bound() || !gBinding.queryDirectory)
        return false;
    bool listed = false;
    withName(directory, [&](UNICODE_STRING& name) {
        HANDLE handle = nullptr;
        createNative(handle, nullptr, &name, FILE_LIST_DIRECTORY | kSynchronize, kAttributeNormal, kShareAll, 1,
                     FILE_DIRECTORY_FILE | kSynchronous);
        if (!handle)
            return;
        listed = listOpen(handle, each);
        gBinding.close(handle);
    });
    return listed;
}

// Reads through a handle the caller keeps and closes. A directory held by KMDirectoryOpenIn shares
// nothing, so KMFileList's own open of it is refused and this is the way to list it.
bool KMDirectoryList(HANDLE directory, const std::function<void(const char*)>& each) {
    return bound() && gBinding.queryDirectory && directory && listOpen(directory, each);
}
