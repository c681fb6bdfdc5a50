// Runs every reader operation on a font image, over glyphs and codes drawn
// from a seeded generator: the body of the mutation loop, the fuzz entry
// point and the replay of saved crash inputs. Nothing is checked but that
// each call returns; the sanitizers and the bounds of the image watch the
// reads.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstdint>
#include <vector>

/// Exercises a reader over `image` with `samples` glyphs and codes drawn
/// from `seed`, with and without table caching, and stores and restores
/// the reader with what it cached.
void exerciseReader(const std::vector<BYTE>& image, std::uint32_t seed, int samples);
