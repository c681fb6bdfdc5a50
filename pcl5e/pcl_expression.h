#pragma once

// The postfix expressions of command templates: parameter letters A to H,
// decimal literals and operators, evaluated over a stack of single-precision
// values. Every value is rounded to single precision when it is pushed, so
// a template's numbers come out the same on every machine.
//
// An expression that cannot be evaluated as written (a letter I to Z, a
// literal of more than seven digits or with two points, an operator short
// of operands, a 101st value) is refused: the caller stops expanding its
// template. Nothing is read past the text's terminating zero and nothing is
// written past the stack.

#include <array>

#include "platform/win32/windows_types.h"

/// The template parameters A to H, in that order.
using PclParameters = std::array<LONG, 8>;

class PclExpressionStack {
public:
    static constexpr LONG kCapacity = 100;

    void clear() { fDepth = 0; }

    /// Evaluates the tokens from `text` up to the next '%', pushing onto
    /// what earlier expressions left. Answers the position of that '%', or
    /// null when the expression is refused or the text ends first.
    const char* evaluate(const char* text, const PclParameters& parameters);

    /// Whether one more value can be pushed.
    bool hasRoom() const { return fDepth < kCapacity; }

    /// Takes the top value into `value`; false when the stack is empty.
    bool pop(float& value);

private:
    const char* token(const char* text, const PclParameters& parameters);
    const char* literal(const char* text);
    bool binary(char op);
    bool unary(char op);
    bool push(float value);

    std::array<float, kCapacity> fValues{};
    LONG fDepth = 0;
};
