#pragma once
// A float curve authored as keys (time, value), read with straight lines between the keys and
// held flat before the first and after the last. An empty curve reads 0.

#include <algorithm>
#include <utility>
#include <vector>

namespace game {

struct FloatCurve {
    std::vector<std::pair<float, float>> keys;  // sorted by time

    float Evaluate(float t) const {
        if (keys.empty()) return 0;
        if (t <= keys.front().first) return keys.front().second;
        if (t >= keys.back().first) return keys.back().second;
        auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                   [](float v, const std::pair<float, float>& k) { return v < k.first; });
        const auto& b = *it;
        const auto& a = *(it - 1);
        float span = b.first - a.first;
        if (span <= 0) return b.second;
        return a.second + (b.second - a.second) * (t - a.first) / span;
    }
};

}  // namespace game
