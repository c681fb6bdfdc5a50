// The process-wide code conversion service: single codes between Unicode and
// the code set of a character-set kind (fonts/code_types.h). The platform
// layer supplies the service (`GOSFactory::createCodePageConverter`); this
// class fixes its operations and makes the one instance.
//
// Threads: `instance` may be called from any thread; the service is made
// once, under the unit's lock. The conversions keep no state.
//
// Lifetime: the instance belongs to an exit-time owner that deletes it when
// the process ends. Deleting the instance earlier forgets it (and the unit's
// lock), so that the next `instance` makes a new one.
#pragma once

#include "platform/win32/windows_types.h"

class GUnicodeConverter {
public:
    GUnicodeConverter() = default;
    GUnicodeConverter(const GUnicodeConverter&) = delete;
    GUnicodeConverter& operator=(const GUnicodeConverter&) = delete;

    /// The Unicode value of `code` in the set of `kind`.
    virtual WORD toUnicode(WORD code, int kind) = 0;
    /// The code of `kind` for a Unicode value: a single byte in the low byte,
    /// a double-byte code with its lead byte in the high byte; 0 when the set
    /// has no code for the value.
    virtual WORD fromUnicode(WORD value, int kind) = 0;
    virtual ~GUnicodeConverter();

    /// The process-wide service, made on first use through the installed
    /// platform services; null when there are none or they make no service.
    /// A lock failure is critical.
    static GUnicodeConverter* instance();
    /// Deletes the service made by `instance`, if any, before process exit
    /// would (the kernel-mode module's heap must be empty when it stops);
    /// not while another thread may use it.
    static void release();
};
