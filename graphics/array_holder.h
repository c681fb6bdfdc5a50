// The record by which an array is handed to a graphic or a text object. On
// the way in, the flag asks the receiver to copy the array; inside an object
// it says that the object owns the storage and frees it. The data may start
// after the storage (a graphic that moves its first point elsewhere), so the
// storage pointer is what is freed.
//
// The record itself frees nothing: its holder calls `release` when it owns
// the storage.
#pragma once

#include "platform/win32/windows_types.h"

#include <algorithm>
#include <new>

template <class T>
struct GArrayHolder {
    LONG fOwned = 0;
    T* fStorage = nullptr;
    T* fData = nullptr;
    DWORD fCount = 0;

    GArrayHolder() = default;
    /// An array to be copied (`copy` 1) or referred to (`copy` 0).
    GArrayHolder(T* data, DWORD count, LONG copy) : fOwned(copy), fStorage(data), fData(data), fCount(count) {}

    /// Copies the elements into storage the holder owns, unless it owns them
    /// already or has none. Answers false (nothing changed) when the
    /// allocation failed.
    bool makeOwned() {
        if (fOwned || fCount == 0 || !fData)
            return true;
        T* copy = new (std::nothrow) T[fCount];
        if (!copy)
            return false;
        std::copy(fData, fData + fCount, copy);
        adopt(copy, fCount);
        return true;
    }

    /// Takes over `storage` of `count` elements as owned.
    void adopt(T* storage, DWORD count) {
        fOwned = 1;
        fStorage = storage;
        fData = storage;
        fCount = count;
    }

    /// Frees owned storage and leaves the holder empty (owned 0).
    void release() {
        if (fOwned)
            delete[] fStorage;
        *this = GArrayHolder();
    }
};
