/*
 * Produces repeatable pseudo-random numbers from a linear congruential step. Evaluate either
 * advances last or, given a key, mixes the key's hash with seed and leaves last alone. Value
 * scales that result to a fraction, on which Range and Index build. A separate Mersenne Twister
 * supplies the seeds of default-constructed generators.
 */
#include "core/URandom.h"

#include <cmath>

namespace game {

namespace {

// Wrapping 64-bit arithmetic: the step is defined on two's complement overflow.
int64_t Wrap(uint64_t v) {
    return static_cast<int64_t>(v);
}
int64_t Mul(int64_t x, int64_t y) {
    return Wrap(static_cast<uint64_t>(x) * static_cast<uint64_t>(y));
}
int64_t Add(int64_t x, int64_t y) {
    return Wrap(static_cast<uint64_t>(x) + static_cast<uint64_t>(y));
}
// C++ % keeps the sign of the dividend, as the step requires.
int64_t Step(int64_t x) {
    return Add(Mul(x, URandom::a), URandom::c) % URandom::m;
}

// Keys are hashed by UTF-16 code units, so non-ASCII keys hash the same as in the authored tools.
template <class F>
void ForEachUtf16Unit(std::string_view s, F&& f) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6) {
            len = 2, cp = b & 0x1F;
        } else if ((b >> 4) == 0xE) {
            len = 3, cp = b & 0x0F;
        } else if ((b >> 3) == 0x1E) {
            len = 4, cp = b & 0x07;
        }
        if (len > 1) {
            if (i + len > s.size()) {
                cp = 0xFFFD, len = 1;
            } else {
                for (size_t k = 1; k < len; ++k) {
                    auto cb = static_cast<unsigned char>(s[i + k]);
                    if ((cb >> 6) != 0x2) {
                        // Skips only the bytes accepted so far, so the offending byte is read
                        // again as the start of the next character: C3 41 yields FFFD, then 41.
                        cp = 0xFFFD, len = k;
                        break;
                    }
                    cp = (cp << 6) | (cb & 0x3F);
                }
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: 1F600 leaves F600, which gives D83D and
            // DE00.
            cp -= 0x10000;
            f(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            f(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            f(static_cast<uint16_t>(cp));
        }
    }
}

}  // namespace

URandom::URandom() {
    std::uniform_int_distribution<int64_t> dist(-2147483648LL, 2147483646LL);
    seed = last = dist(genericRandom());
}

int64_t URandom::GetCode(std::string_view key) {
    int64_t code = c;
    ForEachUtf16Unit(key, [&](uint16_t ch) {
        // A zero unit counts as -1, since multiplying by 0 would erase the hash of everything
        // before it.
        int64_t v = ch == 0 ? -1 : ch;
        code = Step(Mul(code, v));
    });
    return code;
}

int64_t URandom::Evaluate(int64_t current, RandomKey key) {
    if (!key) {
        last = Step(current);
        return last;
    }
    return Step(Mul(seed, GetCode(*key)));
}

float URandom::Value(RandomKey key) {
    float x = static_cast<float>(Evaluate(last, key));
    // The factor is about 1 / 2^32. Step can return a negative remainder, so fabs folds it into
    // the positive range; 2147483648 and its negative both give 0.5.
    return std::fabs(x * 2.3283064e-10f);
}

float URandom::Range(float min, float max, RandomKey key) {
    float low = min < max ? min : max, high = min < max ? max : min;
    return low + (high - low) * Value(key);
}

int32_t URandom::Range(int32_t min, int32_t max, RandomKey key) {
    int32_t low = min < max ? min : max, high = min < max ? max : min;
    // The + 1 makes high reachable, and int64 keeps it from overflowing. For 1..6 the span is 6,
    // so a Value of 0.5 gives floor(1 + 3) = 4.
    float span = static_cast<float>(static_cast<int64_t>(high) + 1 - low);
    float v = std::floor(static_cast<float>(low) + span * Value(key));
    // Through int64 so the one-past-the-end draw of the full int range wraps instead of being UB.
    return static_cast<int32_t>(static_cast<int64_t>(v));
}

int32_t URandom::Index(int32_t count, RandomKey key) {
    int32_t i = Range(0, count - 1, key);
    return i >= count ? count - 1 : (i < 0 ? 0 : i);
}

void URandom::InvokeCase(const Case& outcome, RandomKey key) {
    // An empty case draws nothing, so the sequence does not advance.
    if (outcome.events.empty()) return;
    // The second test skips an empty std::function, whose call would throw.
    if (const auto* action = ValueByProbability(outcome.events, key); action && *action) (*action)();
}

std::mt19937& URandom::genericRandom() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

void URandom::SeedGeneric(uint32_t value) {
    genericRandom().seed(value);
}

URandom& URandom::main() {
    // Seeded from genericRandom on first use, so SeedGeneric affects this generator's seed only
    // when called earlier.
    static URandom instance;
    return instance;
}

URandom& URandom::staticMain() {
    static URandom instance(12);
    return instance;
}

}  // namespace game
