// The conversions between 8-bit and wide strings used for file names, export
// names and printer data, and the name a platform path opens a file by.
#pragma once

#include <string>
#include <string_view>

/// Widens every byte to one character of the same value. Answers 1.
int toWideString(const std::string& narrow, std::u16string& wide);
/// Plain ASCII narrows byte for byte; anything else goes through the
/// platform's wide-to-multibyte conversion. Answers 1.
int toNarrowString(const std::u16string& wide, std::string& narrow);
/// `narrow` widened as the two-argument form does.
std::u16string toWideString(const std::string& narrow);
/// `wide` narrowed as the two-argument form does.
std::string toNarrowString(const std::u16string& wide);

/// The text in the ANSI code page; a character it cannot hold becomes '?'.
/// The kernel flavour converts through the engine.
std::string narrowAnsi(std::u16string_view wide);
/// ANSI code-page text widened to UTF-16, through the engine in the kernel
/// flavour.
std::u16string widenAnsi(std::string_view text);

#ifndef PD_KERNEL
/// The text in UTF-8, for what people read in the host's reports and the
/// files they write; the kernel flavour has no such conversion.
std::string narrowUtf8(std::u16string_view wide);
#endif

/// The name the kit's files (RWFile) open the platform path `path` by: the
/// host's name in user mode; in the kernel flavour the path as the engine
/// takes it, which the kernel layer's files open, or empty for a path that
/// is not plain ASCII (refused rather than guessed at).
std::string fileSystemPath(std::u16string_view path);
