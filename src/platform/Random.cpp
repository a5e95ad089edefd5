/*
 * Keeps one four-word generator state for the process, and every public draw moves it forward
 * through NextUInt. InitState spreads a 64-bit seed over the four words with two SplitMix steps.
 * The integer Range may take several draws and an empty range takes none, so a change in call
 * order or arguments shifts all later results.
 */
#include "platform/Random.h"

namespace engine {

namespace {
uint32_t state[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    state[0] = uint32_t(a);
    state[1] = uint32_t(a >> 32);
    state[2] = uint32_t(b);
    state[3] = uint32_t(b >> 32);
    if ((state[0] | state[1] | state[2] | state[3]) == 0) state[0] = 1;  // all-zero is a fixed point
}

uint32_t Random::NextUInt() {
    uint32_t result = Rotl(state[1] * 5, 7) * 9;
    uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 11);
    return result;
}

float Random::Value() {
    // The top 24 bits fit a float exactly. Dividing by 16777215, the largest of them, makes both 0
    // and 1 reachable.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint32_t span = static_cast<uint32_t>(int64_t(maxExclusive) - int64_t(minInclusive));
    // Lemire's multiply-shift with rejection: unbiased.
    uint64_t m = uint64_t(NextUInt()) * span;
    uint32_t low = uint32_t(m);
    if (low < span) {
        // Equals 2^32 mod span. For Range(-2, 3) span is 5 and threshold 1, so only low == 0 is
        // redrawn.
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = uint64_t(NextUInt()) * span;
            low = uint32_t(m);
        }
    }
    return static_cast<int>(int64_t(minInclusive) + int64_t(m >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace engine
