/*
 * Keeps the table that owns the open kernel objects, with each object's address as its handle.
 * Look-ups compare the handle without dereferencing it, so a closed one is simply not found. The
 * mutex guards the table, not the objects in it: a pointer from findKernelObject lasts only until
 * its handle is closed.
 */
#include "platform/win32/kernel_object.h"

#include "platform/win32/error_codes.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// Never destroyed: handles are closed by other objects' destructors at exit,
// in an order no translation unit controls.
std::mutex& tableLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_map<HANDLE, std::unique_ptr<KernelObject>>& table() {
    static auto* objects = new std::unordered_map<HANDLE, std::unique_ptr<KernelObject>>;
    return *objects;
}

// Constant-initialised, so that it outlives every destructor at exit.
std::atomic<std::uint64_t> gClosings{0};

}  // namespace

HANDLE openKernelHandle(std::unique_ptr<KernelObject> object) {
    // Taken before the move below, which leaves `object` empty.
    HANDLE handle = object.get();
    std::lock_guard guard(tableLock());
    table().emplace(handle, std::move(object));
    return handle;
}

KernelObject* findKernelObject(HANDLE handle) {
    std::lock_guard guard(tableLock());
    const auto found = table().find(handle);
    return found == table().end() ? nullptr : found->second.get();
}

std::uint64_t kernelHandleClosings() {
    return gClosings.load(std::memory_order_acquire);
}

size_t openKernelHandleCount() {
    std::lock_guard guard(tableLock());
    return table().size();
}

void invalidHandle() {
    SetLastError(ERROR_INVALID_HANDLE);
}

BOOL CloseHandle(HANDLE handle) {
    // Declared outside the locked block, so the object's destructor runs after the mutex is
    // released and may close other handles without deadlock.
    std::unique_ptr<KernelObject> object;
    {
        std::lock_guard guard(tableLock());
        const auto found = table().find(handle);
        if (found == table().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(found->second);
        table().erase(found);
        gClosings.fetch_add(1, std::memory_order_release);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto* object = kernelObjectAs<WaitableObject>(handle);
    return object ? object->wait(milliseconds) : WAIT_FAILED;
}
