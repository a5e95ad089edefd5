#pragma once
// Reproducible random generator of the game core: a 32-bit linear congruential step on 64-bit
// integers. Unkeyed draws advance the sequence; a keyed draw depends only on the seed and the key,
// so the same key always gives the same value for the same seed.
// Not thread-safe: main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Range.h"

namespace game {

// Optional draw key: std::nullopt draws from the sequence, any text (even empty) is a key.
using RandomKey = std::optional<std::string_view>;

class URandom {
public:
    static constexpr int64_t a = 1664525;
    static constexpr int64_t c = 1013904223;
    static constexpr int64_t m = 4294967296;  // 2^32

    // A weighted value for ValueByProbability.
    template <class T>
    struct Event {
        T info{};
        float probability = 0;
    };
    // A set of actions of which InvokeCase runs one, chosen by probability.
    struct Case {
        std::vector<Event<std::function<void()>>> events;
    };

    URandom(int64_t seed, int64_t last) : seed(seed), last(last) {}
    explicit URandom(int64_t seed) : seed(seed), last(seed) {}
    // Seeded from the general random source (genericRandom).
    URandom();

    // The step: unkeyed advances `last` and returns it; keyed returns a number of seed and key only.
    int64_t Evaluate(int64_t current, RandomKey key = std::nullopt);
    static int64_t GetCode(std::string_view key);

    // In [0, 1]; 1.0 itself can occur because the step is rounded to a float.
    float Value(RandomKey key = std::nullopt);
    int Sign(RandomKey key = std::nullopt) { return Value(key) > 0.5f ? 1 : -1; }
    bool Chance(float probability, RandomKey key = std::nullopt) { return Value(key) < probability; }
    // Between the smaller and the larger bound.
    float Range(float min, float max, RandomKey key = std::nullopt);
    // low..high inclusive, computed in single precision; high + 1 when Value is exactly 1.
    int32_t Range(int32_t min, int32_t max, RandomKey key = std::nullopt);
    float Range(const FloatRange& r, RandomKey key = std::nullopt) { return Range(r.min, r.max, key); }
    int32_t Range(const IntRange& r, RandomKey key = std::nullopt) { return Range(r.min, r.max, key); }
    // An index from 0 to count - 1 (count > 0); the rare high + 1 draw is kept in bounds.
    int32_t Index(int32_t count, RandomKey key = std::nullopt);

    int64_t Seed(RandomKey key = std::nullopt) { return Evaluate(last, key); }
    URandom NewRandom(RandomKey key = std::nullopt) {
        int64_t s = Evaluate(last, key);
        return URandom(s, s);
    }

    // One of the values, or none when there are none.
    template <class T>
    std::optional<T> ValueRange(RandomKey key, std::initializer_list<T> values) {
        if (values.size() == 0) return std::nullopt;
        return values.begin()[Index(static_cast<int32_t>(values.size()), key)];
    }

    // Picks an entry with a chance proportional to its probability; none for no or empty list.
    // A single entry is returned without drawing.
    template <class T>
    const T* ValueByProbability(const std::vector<Event<T>>* values, RandomKey key = std::nullopt) {
        if (!values || values->empty()) return nullptr;
        if (values->size() == 1) return &(*values)[0].info;
        float sum = 0;
        for (const auto& e : *values) sum += e.probability;
        float r = sum * Value(key);
        for (const auto& e : *values) {
            r -= e.probability;
            if (r <= 0) return &e.info;
        }
        return nullptr;
    }
    template <class T>
    const T* ValueByProbability(const std::vector<Event<T>>& values, RandomKey key = std::nullopt) {
        return ValueByProbability(&values, key);
    }

    // Picks an element with a chance proportional to getWeight(element). Throws std::invalid_argument
    // naming "collection" or "getWeight" when either is missing; none for an empty collection.
    template <class T>
    const T* ValueByWeight(const std::vector<T>* collection,
                           const std::type_identity_t<std::function<float(const T&)>>& getWeight,
                           RandomKey key = std::nullopt) {
        if (!collection) throw std::invalid_argument("collection must not be null");
        if (collection->empty()) return nullptr;
        if (!getWeight) throw std::invalid_argument("getWeight must not be null");
        float sum = 0;
        for (const auto& e : *collection) sum += getWeight(e);
        float r = Range(0.0f, sum, key);
        for (const auto& e : *collection) {
            r -= getWeight(e);
            if (r <= 0) return &e;
        }
        return nullptr;
    }
    template <class T>
    const T* ValueByWeight(const std::vector<T>& collection,
                           const std::type_identity_t<std::function<float(const T&)>>& getWeight,
                           RandomKey key = std::nullopt) {
        return ValueByWeight(&collection, getWeight, key);
    }

    // Runs the action chosen by ValueByProbability when the case has events.
    void InvokeCase(const Case& outcome, RandomKey key = std::nullopt);

    int64_t seed;
    int64_t last;

    // The general source that seeds new generators; SeedGeneric makes runs reproducible.
    static std::mt19937& genericRandom();
    static void SeedGeneric(uint32_t value);
    // Shared generators: `main` with a random seed, `staticMain` with the fixed seed 12.
    static URandom& main();
    static URandom& staticMain();
};

}  // namespace game
