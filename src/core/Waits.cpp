/*
 * Supplies cached fixed-length waits, a restartable timer and a predicate wait with a time limit.
 * The two timer classes record their start on construction, and KeepWaiting compares it with the
 * current engine time.
 */
#include "core/Waits.h"

#include <unordered_map>

#include "platform/Time.h"

namespace game {

const engine::Wait WaitForSecondsCache::WAIT_ONE = engine::Wait::Seconds(1);
const engine::Wait WaitForSecondsCache::WAIT_TWO = engine::Wait::Seconds(2);
const engine::Wait WaitForSecondsCache::WAIT_REAL_ONE = engine::Wait::RealSeconds(1);
const engine::Wait WaitForSecondsCache::WAIT_REAL_TWO = engine::Wait::RealSeconds(2);

const engine::Wait& WaitForSecondsCache::Get(float seconds) {
    // Node-based map: references to its values stay valid as it grows.
    static std::unordered_map<float, engine::Wait> cache;
    // try_emplace keeps an entry already stored for the same seconds, so repeated calls return the
    // same object.
    return cache.try_emplace(seconds, engine::Wait::Seconds(seconds)).first->second;
}

const engine::Wait& WaitForSecondsCache::GetRealTime(float seconds) {
    // A map of its own, so equal durations in scaled and real time do not collide.
    static std::unordered_map<float, engine::Wait> cache;
    return cache.try_emplace(seconds, engine::Wait::RealSeconds(seconds)).first->second;
}

MyWaitForSeconds::MyWaitForSeconds(float seconds) : seconds_(seconds), start_(engine::Time::timeAsDouble()) {}

bool MyWaitForSeconds::KeepWaiting() {
    return engine::Time::timeAsDouble() - start_ < seconds_;
}

void MyWaitForSeconds::Reset() {
    start_ = engine::Time::timeAsDouble();
}

WaitForSecondsWhile::WaitForSecondsWhile(std::function<bool()> predicate, float delay)
    : predicate_(std::move(predicate)), delay_(delay), start_(engine::Time::timeAsDouble()) {}

bool WaitForSecondsWhile::KeepWaiting() {
    // The limit is tested first: once delay_ has passed, the predicate is no longer called.
    if (engine::Time::timeAsDouble() - start_ >= delay_) return false;
    // An empty predicate ends the wait at once.
    return predicate_ && predicate_();
}

}  // namespace game
