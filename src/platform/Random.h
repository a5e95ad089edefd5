#pragma once
// Engine random numbers (xoshiro128**), one sequence for the whole process. The Engine seeds it
// from --seed, so a headless run is reproducible. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform in [0, 1].
    static float Value();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive] (either order).
    static float Range(float minInclusive, float maxInclusive);
    // Next raw 32-bit value.
    static uint32_t NextUInt();
};

}  // namespace engine
