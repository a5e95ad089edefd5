#include "core/NumberUtils.h"

#include <cstdlib>

namespace game {

namespace {

// |num| / 10^unitDigits with `decimals` decimals, rounded half away from zero, zeros trimmed.
std::string Scaled(int64_t num, int unitDigits, int decimals, char suffix) {
    // Magnitudes of int64 min still fit in unsigned.
    uint64_t mag = num < 0 ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
    uint64_t step = 1;
    for (int i = 0; i < unitDigits - decimals; ++i) step *= 10;
    uint64_t scaled = mag / step + (mag % step >= step / 2 ? 1 : 0);
    uint64_t pow = 1;
    for (int i = 0; i < decimals; ++i) pow *= 10;
    std::string frac = std::to_string(scaled % pow);
    frac.insert(0, static_cast<size_t>(decimals) - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string out = num < 0 ? "-" : "";
    out += std::to_string(scaled / pow);
    if (!frac.empty()) out += "." + frac;
    out += suffix;
    return out;
}

}  // namespace

std::string NumberUtils::ToKMB(int64_t num) {
    if (num > 999999999 || num < -999999999) return Scaled(num, 9, 3, 'B');
    if (num > 999999 || num < -999999) return Scaled(num, 6, 2, 'M');
    if (num >= -99999 && num <= 99999) return std::to_string(num);
    return Scaled(num, 3, 1, 'K');
}

int64_t NumberUtils::Rounding(int32_t value) {
    int64_t num = value;
    if (num >= -9999 && num <= 9999) return num;
    int64_t mag = num < 0 ? -num : num;
    int64_t step = mag < 100000 ? 10000 : (mag < 1000000 ? 100000 : 1000000);
    // Up, towards positive infinity: C++ division truncates, so only positive remainders move.
    int64_t q = num / step;
    if (num % step > 0) ++q;
    return q * step;
}

}  // namespace game
