#include "pcl5e/pcl_template_engine.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <limits>

#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_number_format.h"

// Every reader below looks at a character only after the one before it was
// found not to be the terminating zero, and answers null to stop the
// expansion; so a template cut short anywhere is never read past its end.

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool pclTemplateEngineIsParameter(char c) {
    return c >= 'A' && c <= 'H';
}

// Moves to just behind the "%e" or "%E" (the target) that belongs to the
// condition being skipped: nested conditions are passed over whole, and a
// "%E" at the outer level does not end a search for "%e", since every
// condition carries its "%e". Without a target the skip ends at the end.
const char* skipPast(const char* at, char target) {
    std::size_t nesting = 0;
    while (*at != '\0') {
        if (*at != '%' || at[1] == '\0') {
            ++at;
            continue;
        }
        const char c = at[1];
        at += 2;
        if (c == 'i')
            ++nesting;
        else if (c == 'E' && nesting > 0)
            --nesting;
        else if (c == target && nesting == 0)
            return at;
    }
    return at;
}

}  // namespace

void GPclTemplateEngine::reset() {
    fTemplate = nullptr;
    fParameters.fill(0);
    fSevenBit = FALSE;
}

void GPclTemplateEngine::setSevenBit(BOOL flag) {
    fSevenBit = flag;
}

void GPclTemplateEngine::setOutputBuffer(PclBuffer* buffer) {
    fOutputBuffer = buffer;
}

void GPclTemplateEngine::setTemplate(const char* text) {
    fTemplate = text;
}

bool GPclTemplateEngine::setParameter(char letter, LONG value) {
    if (!pclTemplateEngineIsParameter(letter))
        return false;
    fParameters[static_cast<std::size_t>(letter - 'A')] = value;
    return true;
}

LONG GPclTemplateEngine::expandToBuffer() {
    fTarget = Target::OutputBuffer;
    return expand();
}

LONG GPclTemplateEngine::expandToMemory(std::span<BYTE> destination) {
    fTarget = Target::Memory;
    fMemoryTarget = destination;
    const LONG produced = expand();
    fMemoryTarget = {};
    return produced;
}

LONG GPclTemplateEngine::expand() {
    fProduced = 0;
    fStack.clear();
    if (expandPlain())
        return fProduced;
    for (const char* at = fTemplate; at && *at != '\0';)
        at = step(at);
    return fProduced;
}

// Nearly every template is literal text, escaped bytes and parameters
// printed in decimal. Such a template is put together in one pass and
// handed to the buffer at once, as the expansion proper would produce it;
// anything else, or a value that single precision would round, leaves the
// template to the expansion proper before a byte is produced.
bool GPclTemplateEngine::expandPlain() {
    constexpr LONG kExactInFloat = LONG{1} << 24;
    constexpr std::size_t kLongestStep = 11;  // a 32-bit decimal with its sign
    if (fTarget != Target::OutputBuffer || !fOutputBuffer || !fTemplate)
        return false;
    std::array<BYTE, 64> bytes;
    std::size_t length = 0;
    for (const char* at = fTemplate; *at != '\0';) {
        if (length + kLongestStep > bytes.size())
            return false;
        if (*at == '#') {
            if (at[1] == '\0' || at[2] == '\0')
                return false;
            bytes[length++] = static_cast<BYTE>(hexDigit(at[1]) << 4 | hexDigit(at[2]));
            at += 3;
        } else if (*at != '%') {
            bytes[length++] = static_cast<BYTE>(*at++);
        } else if (at[1] == '%' || at[1] == '0') {
            bytes[length++] = at[1] == '%' ? BYTE{'%'} : BYTE{0};
            at += 2;
        } else if (at[1] == 'f' && pclTemplateEngineIsParameter(at[2]) && at[3] == '%' && at[4] == 'A' &&
                   at[5] == '0') {
            const LONG value = fParameters[static_cast<std::size_t>(at[2] - 'A')];
            if (value < -kExactInFloat || value > kExactInFloat)
                return false;
            char* text = reinterpret_cast<char*>(bytes.data() + length);
            length += static_cast<std::size_t>(std::to_chars(text, text + kLongestStep, value).ptr - text);
            at += 6;
        } else {
            return false;
        }
    }
    produceRun(bytes.data(), length);
    return true;
}

const char* GPclTemplateEngine::step(const char* at) {
    if (*at == '#')
        return escapedByte(at + 1);
    if (*at == '%')
        return directive(at + 1);
    const char* end = at + 1;
    while (*end != '\0' && *end != '#' && *end != '%')
        ++end;
    produceRun(reinterpret_cast<const BYTE*>(at), static_cast<std::size_t>(end - at));
    return end;
}

const char* GPclTemplateEngine::escapedByte(const char* at) {
    if (at[0] == '\0' || at[1] == '\0')
        return nullptr;
    produce(static_cast<BYTE>(hexDigit(at[0]) << 4 | hexDigit(at[1])));
    return at + 2;
}

const char* GPclTemplateEngine::directive(const char* at) {
    switch (*at) {
    case '\0':
        return nullptr;
    case '%':
        produce('%');
        return at + 1;
    case '0':
        produce(0);
        return at + 1;
    case 'f':
        return expressionForm(at + 1, false);
    case 'i':
        return expressionForm(at + 1, true);
    case 'e':
        return skipPast(at + 1, 'E');
    case 'E':
        return at + 1;
    default:
        return directForm(at);
    }
}

// Most directives print one parameter as a plain decimal ("%fA%A0"); a
// value that single precision holds exactly prints as the integer it is,
// without the round trip through the stack and the formatter.
const char* GPclTemplateEngine::expressionForm(const char* at, bool condition) {
    constexpr LONG kExactInFloat = LONG{1} << 24;
    if (!condition && pclTemplateEngineIsParameter(at[0]) && at[1] == '%' && at[2] == 'A' && at[3] == '0' &&
        fStack.hasRoom()) {
        const LONG value = fParameters[static_cast<std::size_t>(at[0] - 'A')];
        if (value >= -kExactInFloat && value <= kExactInFloat) {
            char text[12];
            const char* end = std::to_chars(text, text + sizeof text, value).ptr;
            produceRun(reinterpret_cast<const BYTE*>(text), static_cast<std::size_t>(end - text));
            return at + 4;
        }
    }
    const char* close = fStack.evaluate(at, fParameters);
    float value = 0.0f;
    if (!close || !fStack.pop(value))
        return nullptr;
    const std::optional<LONG> whole = pclTruncate(value);
    if (!whole)
        return nullptr;
    const char* next = print(close + 1, PclNumber{value, *whole});
    if (next && condition && *whole == 0)
        return skipPast(next, 'e');
    return next;
}

// The direct form hands the formats a single-precision value of 0, which
// only the integer formats ignore; F and G would print a number unrelated
// to the operand, so they are refused.
const char* GPclTemplateEngine::directForm(const char* at) {
    LONG operand = 0;
    const char* close = directOperand(at, operand);
    if (!close || close[1] == 'F' || close[1] == 'G')
        return nullptr;
    return print(close + 1, PclNumber{0.0f, operand});
}

const char* GPclTemplateEngine::directOperand(const char* at, LONG& operand) const {
    if (pclTemplateEngineIsParameter(at[0]) && at[1] == '%') {
        operand = fParameters[static_cast<std::size_t>(at[0] - 'A')];
        return at + 1;
    }
    if (at[0] < '1' || at[0] > '9')
        return nullptr;
    const char* end = at;
    while (*end >= '0' && *end <= '9')
        ++end;
    if (*end != '%')
        return nullptr;
    const auto result = std::from_chars(at, end, operand);
    return result.ec == std::errc() ? end : nullptr;
}

const char* GPclTemplateEngine::print(const char* at, PclNumber number) {
    if (at[0] == 's')
        return at + 1;
    if (at[0] == '\0' || at[1] == '\0')
        return nullptr;
    PclFormattedNumber text;
    if (!pclFormatNumber(at[0], at[1], number, fSevenBit != FALSE, text))
        return nullptr;
    produceRun(text.bytes.data(), text.length);
    return at + 2;
}

// The buffer takes a run as it takes its bytes one by one; memory, the
// rare target, keeps the byte-wise bounds.
void GPclTemplateEngine::produceRun(const BYTE* bytes, std::size_t count) {
    if (fTarget == Target::Memory || !fOutputBuffer) {
        for (std::size_t i = 0; i < count; ++i)
            produce(bytes[i]);
        return;
    }
    pclBufferPutBytes(fOutputBuffer, bytes, static_cast<LONG>(count));
    constexpr LONG kMost = std::numeric_limits<LONG>::max();
    fProduced = static_cast<LONG>(count) > kMost - fProduced ? kMost : fProduced + static_cast<LONG>(count);
}

void GPclTemplateEngine::produce(BYTE byte) {
    const auto index = static_cast<std::size_t>(fProduced);
    if (fTarget == Target::Memory) {
        if (index < fMemoryTarget.size())
            fMemoryTarget[index] = byte;
    } else if (fOutputBuffer) {
        pclBufferPutByte(fOutputBuffer, byte);
    }
    if (fProduced < std::numeric_limits<LONG>::max())
        ++fProduced;
}
