#pragma once
// Short number texts for prices and rewards, independent of the locale.

#include <cstdint>
#include <string>

namespace game {

struct NumberUtils {
    // 99999 -> "99999", 150000 -> "150K", 1234567 -> "1.23M", 1500000000 -> "1.5B".
    // Decimals are rounded half away from zero and trailing zeros dropped.
    static std::string ToKMB(int64_t num);
    // -9999..9999 unchanged; otherwise rounded up to a multiple of 10000 (5 digits), 100000 (6 digits)
    // or 1000000 (more). The result is 64-bit because rounding int32 max up does not fit in 32.
    static int64_t Rounding(int32_t num);
};

}  // namespace game
