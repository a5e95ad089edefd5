/*
 * Keeps one random engine behind a mutex; drawing and seeding both go through it, so a seed fixes
 * the sequence of later draws.
 */
#include "core/CollectionUtil.h"

namespace game {

namespace {

struct SharedSource {
    std::mutex lock;
    std::mt19937 engine{std::random_device{}()};
};

SharedSource& Source() {
    static SharedSource source;
    return source;
}

}  // namespace

int detail::SharedDraw::operator()(int lo, int hi) const {
    return CollectionUtil::RandomInt(lo, hi);
}

int CollectionUtil::RandomInt(int min, int max) {
    if (min > max)
        throw std::invalid_argument("RandomInt: min " + std::to_string(min) + " is above max " +
                                    std::to_string(max));
    if (min == max) return min;
    auto& s = Source();
    std::lock_guard<std::mutex> guard(s.lock);
    // The distribution includes both ends, hence max - 1: for 0 and 3 it yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(s.engine);
}

void CollectionUtil::SeedRandom(uint32_t seed) {
    auto& s = Source();
    std::lock_guard<std::mutex> guard(s.lock);
    s.engine.seed(seed);
}

}  // namespace game
