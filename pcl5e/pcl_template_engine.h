#pragma once

// The command template engine of the PCL 5e writer: turns a command
// template (literal characters, "#hh" escaped bytes and '%' directives over
// the parameters A to H) into the bytes of one PCL or GL/2 command. The
// writer never formats a number itself: it sets the parameters a template
// uses, sets the template and expands it into its output buffer.
//
// Directives: "%%" a percent sign, "%0" a zero byte, "%f<expression>%<format>
// <width>" a computed number, "%i<expression>%<format><width>" a condition
// whose zero result skips to behind the matching "%e", "%e" skipping to
// behind the matching "%E", "%E" nothing, and "%<operand>%<format><width>"
// with a parameter letter or a decimal as the operand. Format 's' takes no
// width character.
//
// Malformed templates: the expansion stops at the first construct it
// cannot carry out as written (an escape or directive cut short by the
// template's end, a missing format or width character, a format that is not
// a letter, a refused expression, a direct operand that is neither a
// parameter nor a 32-bit decimal, the formats F and G in the direct form, a
// value with no 32-bit truncation). What was produced before it stays, and
// nothing is read past the template's terminating zero.
//
// Ownership: the engine borrows the output buffer and the template, which
// must outlive the expansions that use them. Threads: one engine belongs to
// one writer.

#include <span>

#include "pcl5e/pcl_expression.h"
#include "platform/win32/windows_types.h"

struct PclBuffer;
struct PclNumber;

class GPclTemplateEngine {
public:
    /// No template, parameters A to H 0, 7-bit form off. The output buffer
    /// stays bound.
    void reset();

    /// Selects the 7-bit form of format G (flag not 0) or the 8-bit form.
    void setSevenBit(BOOL flag);
    BOOL sevenBit() const { return fSevenBit; }

    /// Binds the writer's buffer (borrowed). Until one is bound, expansions
    /// to the buffer produce bytes that go nowhere.
    void setOutputBuffer(PclBuffer* buffer);

    /// Sets the zero-terminated template (borrowed) that the next expansions
    /// read; null means none, which produces nothing.
    void setTemplate(const char* text);

    /// Sets parameter `letter` (A to H); parameters keep their values
    /// between expansions. Answers false, changing nothing, for any other
    /// letter.
    bool setParameter(char letter, LONG value);

    /// Expands the template into the output buffer and answers the bytes
    /// produced, also those a buffer in error dropped.
    LONG expandToBuffer();

    /// Expands the template into `destination`, with no terminating zero,
    /// and answers the bytes produced. Bytes past the end of `destination`
    /// are not stored, so an answer above its size means the command did not
    /// fit and must not be used.
    LONG expandToMemory(std::span<BYTE> destination);

private:
    enum class Target { OutputBuffer, Memory };

    LONG expand();
    bool expandPlain();
    const char* step(const char* at);
    const char* escapedByte(const char* at);
    const char* directive(const char* at);
    const char* expressionForm(const char* at, bool condition);
    const char* directForm(const char* at);
    const char* directOperand(const char* at, LONG& operand) const;
    const char* print(const char* at, PclNumber number);
    void produce(BYTE byte);
    /// `produce` for each of `count` bytes, handed to the buffer at once.
    void produceRun(const BYTE* bytes, std::size_t count);

    const char* fTemplate = nullptr;     // borrowed
    PclBuffer* fOutputBuffer = nullptr;  // borrowed: the writer owns its buffer
    std::span<BYTE> fMemoryTarget;       // borrowed for one expansion
    LONG fProduced = 0;
    Target fTarget = Target::OutputBuffer;
    PclParameters fParameters{};
    PclExpressionStack fStack;
    BOOL fSevenBit = FALSE;
};
