// What the compact settings encoding needs of the graphics classes (the
// graphics state and the two Huewise attributes) without including them:
// the graphics folder installs an implementation at start-up. Until one is
// installed, a tree holding such an object does not encode, and a stream
// holding one decodes without it.
#pragma once

#include "platform/win32/windows_types.h"

#include <array>
#include <cstddef>

class MPersistent;

class GCompactGraphicsRecords {
public:
    static constexpr std::size_t kHuewiseChoices = 6;
    static constexpr std::size_t kEnhancedChoices = 8;
    using Choices = std::array<BYTE, kEnhancedChoices>;

    virtual ~GCompactGraphicsRecords() = default;

    /// A new, empty graphics state (the caller owns it).
    virtual MPersistent* newState(DWORD objectId) const = 0;
    /// Puts the choices of a Huewise attribute (six) or of an enhanced one
    /// (eight) into `choices`, in record order, and answers how many; 0 for
    /// any other object.
    virtual std::size_t huewiseChoices(const MPersistent& attribute, Choices& choices) const = 0;
    /// New attributes with those choices, in record order (the caller owns
    /// them); the first `kHuewiseChoices` are read for a Huewise attribute.
    virtual MPersistent* newHuewise(DWORD objectId, const Choices& choices) const = 0;
    virtual MPersistent* newHuewiseEnhanced(DWORD objectId, const Choices& choices) const = 0;

    /// Installs the records the encoding uses (null: none). The object is
    /// borrowed and must stay until it is replaced.
    static void install(const GCompactGraphicsRecords* records);
    static const GCompactGraphicsRecords* installed();
};
