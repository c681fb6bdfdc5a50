// The kernel layer's pseudo-random numbers: a linear congruential generator
// seeded from the engine's clock. The seed is 1 until seeded. Not for
// anything that must be unpredictable.
#pragma once

/// Seeds from EngQueryLocalTime.
void KMSeedRandom();
/// The next value, 0 to 32767.
int KMRandom();
