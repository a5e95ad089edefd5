#pragma once
// Small value ranges with a text form "(min,max)" used by authored data.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// Inclusive integer range; `min` and `max` may be given in either order.
struct IntRange {
    int32_t min = 0;
    int32_t max = 0;

    constexpr IntRange() = default;
    constexpr IntRange(int32_t min_, int32_t max_) : min(min_), max(max_) {}
    // A single number n reads as the range (n, n).
    constexpr IntRange(int32_t n) : min(n), max(n) {}  // NOLINT(google-explicit-constructor)

    constexpr int32_t Min() const { return min < max ? min : max; }
    constexpr int32_t Max() const { return min < max ? max : min; }
    // Widened so the range of all int32 values does not overflow.
    constexpr int64_t interval() const { return Max() - static_cast<int64_t>(Min()); }
    constexpr int64_t count() const { return interval() + 1; }
    constexpr bool IsInRange(int32_t value) const { return Min() <= value && value <= Max(); }
    // t is clamped to 0..1; halves round to the even neighbour.
    int32_t Lerp(float t) const;
    constexpr IntRange GetClone() const { return *this; }
    std::string ToString() const;
    // Reads the first "(digits,digits)" in raw; throws std::invalid_argument with the format message.
    static IntRange Parse(std::string_view raw);

    constexpr bool operator==(const IntRange&) const = default;

    // Every integer from Min() to Max(), ascending.
    class iterator {
    public:
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;
        constexpr iterator() = default;
        constexpr explicit iterator(int64_t v) : v_(v) {}
        constexpr int32_t operator*() const { return static_cast<int32_t>(v_); }
        constexpr iterator& operator++() {
            ++v_;
            return *this;
        }
        constexpr iterator operator++(int) {
            iterator t = *this;
            ++v_;
            return t;
        }
        constexpr bool operator==(const iterator&) const = default;

    private:
        int64_t v_ = 0;
    };
    constexpr iterator begin() const { return iterator(Min()); }
    constexpr iterator end() const { return iterator(static_cast<int64_t>(Max()) + 1); }
};

// Float range; `min` and `max` may be given in either order.
struct FloatRange {
    float min = 0;
    float max = 0;

    constexpr FloatRange() = default;
    constexpr FloatRange(float min_, float max_) : min(min_), max(max_) {}
    constexpr FloatRange(float n) : min(n), max(n) {}  // NOLINT(google-explicit-constructor)

    constexpr float Min() const { return min < max ? min : max; }
    constexpr float Max() const { return min < max ? max : min; }
    constexpr float interval() const { return Max() - Min(); }
    constexpr bool IsInRange(float value) const { return Min() <= value && value <= Max(); }
    // t is clamped to 0..1.
    float Lerp(float t) const;
    constexpr FloatRange GetClone() const { return *this; }
    std::string ToString() const;
    // Reads the first "(float,float)" in raw (no sign, no exponent); throws std::invalid_argument.
    static FloatRange Parse(std::string_view raw);

    constexpr bool operator==(const FloatRange&) const = default;
};

// Shortest text that reads back as the same float, without locale ("1.5", "2", "0.25").
std::string FormatFloat(float value);

}  // namespace game
