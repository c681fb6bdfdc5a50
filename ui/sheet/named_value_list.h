// A named list of (name, value) pairs, newest first, that remembers whether
// it was changed: a font memory module's fonts with their enabled flags.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <utility>
#include <vector>

class GNamedValueList {
public:
    GNamedValueList(std::u16string name, std::u16string location, int kind)
        : fName(std::move(name)), fLocation(std::move(location)), fKind(kind) {}
    virtual ~GNamedValueList() = default;

    /// Puts the pair first unless the name is listed (exact comparison);
    /// a new pair marks the list modified.
    virtual void add(const std::u16string& name, int value);
    /// Sets the listed name's value and marks the list modified; 0 when
    /// the name is not listed.
    virtual int setValue(const std::u16string& name, int value);
    /// The name's value; 1 when it is not listed.
    virtual int valueOf(const std::u16string& name) const;
    virtual void setModified(int flag) { fModified = flag; }

    bool contains(const std::u16string& name) const;
    /// The value of the index-th pair from the head, with its name in
    /// `name`; 0 and an empty name past the end.
    int itemAt(int index, std::u16string& name) const;
    const std::u16string& name() const { return fName; }
    const std::u16string& location() const { return fLocation; }
    int kind() const { return fKind; }
    int count() const { return static_cast<int>(fPairs.size()); }
    int modified() const { return fModified; }

private:
    using Pair = std::pair<std::u16string, int>;
    /// The pair's position, or -1.
    int indexOf(const std::u16string& name) const;

    std::u16string fName;
    std::u16string fLocation;
    int fKind;
    std::vector<Pair> fPairs;
    int fModified = 0;
};
