// The kit's ordered vector of values: insertion order kept, every positional
// access checked against the number of entries. `Allocator` gives the
// storage, as a standard container's does.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/// The kit's collection index error: a position at or past the last entry.
class RWBoundsErr : public std::out_of_range {
public:
    RWBoundsErr(std::size_t index, std::size_t entries)
        : std::out_of_range("index " + std::to_string(index) + " out of range 0.." +
                            std::to_string(entries)) {}
};

template <class T, class Allocator = std::allocator<T>>
class RWTValOrderedVector {
public:
    std::size_t entries() const { return fItems.size(); }
    bool isEmpty() const { return fItems.empty(); }

    T& operator[](std::size_t i) { return fItems[checked(i)]; }
    const T& operator[](std::size_t i) const { return fItems[checked(i)]; }

    void insert(T item) { fItems.push_back(std::move(item)); }
    void insertAt(std::size_t i, T item) {
        if (i > fItems.size())
            throw RWBoundsErr(i, fItems.size());
        fItems.insert(fItems.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
    }
    /// Takes the entry out; later entries move down.
    T removeAt(std::size_t i) {
        T item = std::move(fItems[checked(i)]);
        fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(i));
        return item;
    }
    void clear() { fItems.clear(); }
    /// Room for `count` entries without moving them again.
    void reserve(std::size_t count) { fItems.reserve(count); }

    auto begin() { return fItems.begin(); }
    auto end() { return fItems.end(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::size_t checked(std::size_t i) const {
        if (i >= fItems.size())
            throw RWBoundsErr(i, fItems.size());
        return i;
    }

    std::vector<T, Allocator> fItems;
};
