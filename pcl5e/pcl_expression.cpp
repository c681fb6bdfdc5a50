#include "pcl5e/pcl_expression.h"

#include <cmath>
#include <limits>

// Division by zero yields an infinity or a NaN, which has no integer
// truncation and so is refused where it is printed or tested; that relies
// on IEEE arithmetic.
static_assert(std::numeric_limits<float>::is_iec559);

// This file is compiled with -ffp-contract=off. Each operation's result is
// rounded to single precision before the next operation reads it; fusing a
// product and a following sum into one multiply-add would skip that rounding
// and can move a value to the other side of an integer, which truncation
// then turns into a different number on the page.

namespace {

// Seven decimal digits always fit the 24-bit significand exactly.
constexpr int kMaxLiteralDigits = 7;
constexpr std::array<float, kMaxLiteralDigits + 1> kPowersOfTen = {
    1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f, 10000000.0f};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isParameter(char c) {
    return c >= 'A' && c <= 'H';
}

bool isBinary(char c) {
    switch (c) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=':
        return true;
    default:
        return false;
    }
}

float apply(char op, float a, float b) {
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    case '<': return a < b ? 1.0f : 0.0f;
    case '>': return a > b ? 1.0f : 0.0f;
    default:  return a == b ? 1.0f : 0.0f;
    }
}

}  // namespace

const char* PclExpressionStack::evaluate(const char* text, const PclParameters& parameters) {
    while (text && *text != '%')
        text = *text == '\0' ? nullptr : token(text, parameters);
    return text;
}

bool PclExpressionStack::pop(float& value) {
    if (fDepth == 0)
        return false;
    value = fValues[static_cast<size_t>(--fDepth)];
    return true;
}

const char* PclExpressionStack::token(const char* text, const PclParameters& parameters) {
    const char c = *text;
    if (isParameter(c))
        return push(static_cast<float>(parameters[static_cast<size_t>(c - 'A')])) ? text + 1 : nullptr;
    if (c >= 'I' && c <= 'Z')
        return nullptr;
    if (isDigit(c) || c == '.')
        return literal(text);
    if (isBinary(c))
        return binary(c) ? text + 1 : nullptr;
    if (c == '!' || c == 'i')
        return unary(c) ? text + 1 : nullptr;
    return text + 1;  // blanks and other characters only separate tokens
}

const char* PclExpressionStack::literal(const char* text) {
    LONG digits = 0;
    LONG whole = 0;
    LONG fractionDigits = 0;
    bool point = false;
    for (; isDigit(*text) || *text == '.'; ++text) {
        if (*text == '.') {
            if (point)
                return nullptr;
            point = true;
            continue;
        }
        if (++digits > kMaxLiteralDigits)
            return nullptr;
        whole = whole * 10 + (*text - '0');
        fractionDigits += point ? 1 : 0;
    }
    if (digits == 0)
        return nullptr;
    const float value = static_cast<float>(whole) / kPowersOfTen[static_cast<size_t>(fractionDigits)];
    return push(value) ? text : nullptr;
}

bool PclExpressionStack::binary(char op) {
    if (fDepth < 2)
        return false;
    const float b = fValues[static_cast<size_t>(--fDepth)];
    const float a = fValues[static_cast<size_t>(--fDepth)];
    return push(apply(op, a, b));
}

bool PclExpressionStack::unary(char op) {
    if (fDepth < 1)
        return false;
    float& top = fValues[static_cast<size_t>(fDepth - 1)];
    top = op == '!' ? (top == 0.0f ? 1.0f : 0.0f) : std::trunc(top);
    return true;
}

bool PclExpressionStack::push(float value) {
    if (fDepth >= kCapacity)
        return false;
    fValues[static_cast<size_t>(fDepth++)] = value;
    return true;
}
