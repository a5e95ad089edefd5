#pragma once
// A board cell: column `x` and row `y`. A record of the saved formation, so it keeps exactly
// these two fields. An absent position is an empty std::optional<int2>; optional's comparison
// gives the rule the board relies on (two absent positions are equal, absent and present are not).

#include <cstdint>

namespace game {

struct int2 {
    int32_t x = 0;
    int32_t y = 0;

    constexpr int2() = default;
    constexpr int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    constexpr int2 Clone() const { return *this; }
    constexpr bool operator==(const int2&) const = default;
};

}  // namespace game
