/*
 * Keeps a linked list with one record per thread, each heading a chain of nodes by key. Set
 * appends what is missing, Get reads and Take unlinks, finding their place through the same two
 * searches while holding one semaphore. A null semaphore means the storage is not running, and
 * those three calls then answer 0 or null. Start needs the exit list up, since it registers the
 * semaphore's deletion there.
 */
#include "kernel/thread_local_storage.h"

#include "kernel/exit_list.h"
#include "kernel/heap.h"
#include "kernel/semaphore.h"

#include <atomic>
#include <new>

namespace {

struct ValueNode {
    std::uint32_t key;
    void* value;
    ValueNode* next;
};

struct ThreadRecord {
    void* threadId;
    ValueNode* values;
    ThreadRecord* next;
};

std::atomic<std::uint32_t> gLastKey{0};
HSEMAPHORE gThreadLocalStorageSemaphore = nullptr;
ThreadRecord* gThreadLocalStorageRecords = nullptr;

template <typename T>
T* threadLocalStorageMake(const T& fields) {
    void* memory = KMOperatorNew(sizeof(T));
    return memory ? new (memory) T(fields) : nullptr;
}

// Answers the link that points at the thread's record, or the null link ending the list, so a
// caller can append or unlink through it without tracking a predecessor. The caller holds the
// semaphore.
ThreadRecord** recordSlot(void* threadId) {
    ThreadRecord** slot = &gThreadLocalStorageRecords;
    while (*slot && (*slot)->threadId != threadId)
        slot = &(*slot)->next;
    return slot;
}

ValueNode** valueSlot(ThreadRecord* record, std::uint32_t key) {
    ValueNode** slot = &record->values;
    while (*slot && (*slot)->key != key)
        slot = &(*slot)->next;
    return slot;
}

void deleteSemaphore() {
    KMSemaphoreDelete(gThreadLocalStorageSemaphore);
}

}  // namespace

std::uint32_t KMThreadLocalKey() {
    // The atomic increment gives concurrent callers different keys without the semaphore; the
    // first after a start is 1.
    return ++gLastKey;
}

int KMThreadLocalSet(std::uint32_t key, void* value) {
    if (!gThreadLocalStorageSemaphore)
        return 0;
    KMSemaphoreHold hold(gThreadLocalStorageSemaphore);
    void* const thread = PsGetCurrentThreadId();
    ThreadRecord** record = recordSlot(thread);
    if (!*record) {
        // The node comes first, so no record is linked without a value; if the record then fails,
        // the list's end stays null and the node is released.
        ValueNode* node = threadLocalStorageMake(ValueNode{key, value, nullptr});
        if (!node)
            return 0;
        *record = threadLocalStorageMake(ThreadRecord{thread, node, nullptr});
        if (!*record) {
            KMOperatorDelete(node);
            return 0;
        }
        return 1;
    }
    ValueNode** slot = valueSlot(*record, key);
    if (*slot)
        return 0;
    *slot = threadLocalStorageMake(ValueNode{key, value, nullptr});
    return *slot ? 1 : 0;
}

void* KMThreadLocalGet(std::uint32_t key) {
    if (!gThreadLocalStorageSemaphore)
        return nullptr;
    KMSemaphoreHold hold(gThreadLocalStorageSemaphore);
    ThreadRecord* record = *recordSlot(PsGetCurrentThreadId());
    if (!record)
        return nullptr;
    ValueNode* node = *valueSlot(record, key);
    return node ? node->value : nullptr;
}

void* KMThreadLocalTake(std::uint32_t key) {
    if (!gThreadLocalStorageSemaphore)
        return nullptr;
    KMSemaphoreHold hold(gThreadLocalStorageSemaphore);
    ThreadRecord** recordAt = recordSlot(PsGetCurrentThreadId());
    ThreadRecord* record = *recordAt;
    if (!record)
        return nullptr;
    ValueNode** slot = valueSlot(record, key);
    ValueNode* node = *slot;
    if (!node)
        return nullptr;
    void* const value = node->value;
    *slot = node->next;
    KMOperatorDelete(node);
    // Set never links an empty record, so this is where one can become empty.
    if (!record->values) {
        *recordAt = record->next;
        KMOperatorDelete(record);
    }
    return value;
}

bool KMThreadLocalStart() {
    gLastKey = 0;
    gThreadLocalStorageRecords = nullptr;
    if (!KMSemaphoreCreate(gThreadLocalStorageSemaphore))
        return false;
    // Unregistered, the semaphore would outlive the stop, so start deletes it here and fails.
    if (KMAtExit(deleteSemaphore) != 0) {
        KMSemaphoreDelete(gThreadLocalStorageSemaphore);
        return false;
    }
    return true;
}
