// Where the stand-ins keep what the platform would keep between runs (the
// registry, printers, printer data, spooled jobs): files under one root
// directory, `PD_ROOT` when set, else `.pdroot` in the working directory.
// The root is looked up on every use, so a test can give itself a fresh one.
//
// Every file is replaced whole and atomically (a temporary file in the same
// directory, then a rename), so a process that reads never sees half a value
// and several processes can share the store.
#pragma once

#include "platform/win32/windows_types.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdstore {

std::filesystem::path root();
/// The same as text, cheaper to build names on.
std::string rootText();
/// True while the root is still `root` (as rootText answered it).
bool rootIs(const std::string& root);

/// Replaces `file` with `bytes`; answers false (and leaves the old file) when
/// it cannot, or when a test has made the store refuse writes.
bool replaceFile(const std::filesystem::path& file, std::span<const BYTE> bytes);
/// The same, except that a file already holding `bytes` is left as it is
/// (a write nonetheless: a store that refuses writes refuses it).
bool updateFile(const std::filesystem::path& file, std::span<const BYTE> bytes);
/// The whole file, or nothing when it cannot be read.
std::optional<std::vector<BYTE>> readFile(const std::filesystem::path& file);
bool removeFile(const std::filesystem::path& file);

/// A file-system name for a platform name that compares without regard to
/// case: ASCII letters folded to lower case, every byte but letters, digits,
/// '-' and '_' of its UTF-8 form as %XX.
std::string foldedName(std::u16string_view name);

/// Lets only the next `count` writes through; the ones after fail, until
/// called again with a negative count (no limit, the default).
void failWritesAfter(int count);

}  // namespace pdstore
