#pragma once
// Shared waits for timed routines.

#include <functional>
#include <memory>

#include "platform/Routine.h"

namespace game {

// Ready-made waits and one shared wait per distinct number of seconds. Main thread only.
struct WaitForSecondsCache {
    static const engine::Wait WAIT_ONE;       // 1 s game time
    static const engine::Wait WAIT_TWO;       // 2 s game time
    static const engine::Wait WAIT_REAL_ONE;  // 1 s real time
    static const engine::Wait WAIT_REAL_TWO;  // 2 s real time

    // The game-time wait of that many seconds (the same object for the same number).
    static const engine::Wait& Get(float seconds);
    // The real-time wait of that many seconds.
    static const engine::Wait& GetRealTime(float seconds);
};

// A poll-able wait on game time: waits while (now - start) < seconds; Reset restarts it.
class MyWaitForSeconds : public engine::CustomWait {
public:
    explicit MyWaitForSeconds(float seconds);
    bool KeepWaiting() override;
    void Reset();
    float seconds() const { return seconds_; }

private:
    float seconds_;
    double start_;
};

// Waits while predicate holds, but no longer than delay seconds (game time) after it was made.
class WaitForSecondsWhile : public engine::CustomWait {
public:
    WaitForSecondsWhile(std::function<bool()> predicate, float delay);
    bool KeepWaiting() override;

private:
    std::function<bool()> predicate_;
    float delay_;
    double start_;
};

}  // namespace game
