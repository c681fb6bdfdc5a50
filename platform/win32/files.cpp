/*
 * Opens, creates and copies host files behind the platform's calls. CreateFileW turns access and
 * disposition into open flags, wraps the descriptor in a File and registers that as a kernel
 * handle, so closing the handle closes the descriptor. CopyFileW works on paths alone and
 * registers no handle. Both translate their paths through hostPath and report a failure as the
 * thread's last error.
 */
#include "platform/win32/files.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/kernel_object.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

// Owns the descriptor; copying is barred because a second owner would close the same number twice.
class File : public KernelObject {
public:
    explicit File(int fd) : fFd(fd) {}
    ~File() override { ::close(fFd); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

private:
    int fFd;
};

// Access without GENERIC_WRITE, 0 included, opens read-only. GENERIC_WRITE with CREATE_NEW gives
// O_CLOEXEC, O_WRONLY, O_CREAT and O_EXCL, where O_EXCL makes an existing file fail with EEXIST.
int openFlags(DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        flags |= O_RDWR;
    else if (access & GENERIC_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: return flags;
    }
}

DWORD errorOf(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
    }
}

}  // namespace

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if (!path || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // O_TRUNC needs write access on the host, as truncation does on the platform.
    if (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)
        access |= GENERIC_WRITE;
    // The mode matters only when the call creates the file, and the process umask still narrows
    // it.
    const int fd = ::open(hostPath(path).c_str(), openFlags(access, disposition), 0644);
    if (fd < 0) {
        SetLastError(errorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    return openKernelHandle(std::make_unique<File>(fd));
}

BOOL CopyFileW(const WCHAR* existing, const WCHAR* newFile, BOOL failIfExists) {
    if (!existing || !newFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::filesystem::path source = hostPath(existing);
    const std::filesystem::path target = hostPath(newFile);
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (failIfExists && std::filesystem::exists(target, error)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    // Copied beside the target first, then renamed over it.
    std::filesystem::path partial = target;
    // A name in the target's own directory lets the rename replace the target in one step, so an
    // old target stays whole until then.
    partial += ".partial";
    // `rename` returns nothing, so the comma expression tests the error it leaves.
    if (!std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing, error) ||
        (std::filesystem::rename(partial, target, error), error)) {
        std::filesystem::remove(partial, error);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
