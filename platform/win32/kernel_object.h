// The objects behind the platform's kernel handles (semaphores, files). A
// handle is registered while it is open, so a call given a handle that was
// never made or is already closed fails with ERROR_INVALID_HANDLE instead
// of touching freed memory.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

/// An object that WaitForSingleObject can wait on (semaphores, mutexes).
class WaitableObject : public KernelObject {
public:
    /// Waits at most `milliseconds` (INFINITE: without end, 0: not at all);
    /// answers WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD wait(DWORD milliseconds) = 0;
};

/// Waits on a semaphore or a mutex, as its object does.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

/// Registers the object and answers its handle.
HANDLE openKernelHandle(std::unique_ptr<KernelObject> object);

KernelObject* findKernelObject(HANDLE handle);
/// Moves on whenever a handle closes: a handle looked up while it stands
/// still names the same object, which may be used again without a look-up.
std::uint64_t kernelHandleClosings();
void invalidHandle();

/// The handles open in the process: a test's check that nothing leaks.
size_t openKernelHandleCount();

/// Unregisters and deletes the handle's object.
BOOL CloseHandle(HANDLE handle);

/// The open object of `handle` when it is a T, else null (last error
/// ERROR_INVALID_HANDLE). The object stays valid until the handle is closed.
template <class T>
T* kernelObjectAs(HANDLE handle) {
    T* object = dynamic_cast<T*>(findKernelObject(handle));
    if (!object)
        invalidHandle();
    return object;
}
