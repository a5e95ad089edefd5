/*
 * Drives the program frame by frame. RunFrames(), RunUntil() and Run() all repeat RunFrame(),
 * which advances the clock, takes the systems and the world through their phases in a fixed order,
 * then processes scene loads, saves settings and sleeps off the rest of the frame. While the
 * application is paused, a much shorter frame runs instead. Clock and random state are global, so
 * the constructor resets them and admits one engine at a time.
 */
#include "platform/Engine.h"

#include <chrono>
#include <exception>
#include <thread>

#include "platform/AppEvents.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/World.h"

namespace engine {

namespace {
int64_t NowNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Calls a system phase; an exception is logged and the frame goes on.
template <class F>
void Guard(const char* phase, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("System ", phase, " threw: ", e.what());
    } catch (...) {
        Log::Error("System ", phase, " threw an unknown exception");
    }
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(config) {
    if (current_) {
        Log::Error("Engine: another Engine is running; only one may exist at a time");
        std::terminate();
    }
    current_ = this;
    Time::s() = Time::State{};
    Time::SetTargetFrameRate(config_.targetFrameRate);
    Random::InitState(config_.seed);
    world_ = std::make_unique<detail::World>();
    pool_ = std::make_unique<ObjectPool>();
}

Engine::~Engine() {
    // Scenes first (their callbacks may still use the pool and systems), then pooled copies.
    world_.reset();
    pool_.reset();
    while (!systems_.empty()) systems_.pop_back();
    Settings::SaveIfDirty(/*ignoreBackOff=*/true);
    // Cleared last, so callbacks that run while scenes, pool and systems are torn down can still
    // reach Current().
    current_ = nullptr;
}

Engine& Engine::Current() {
    if (!current_) {
        Log::Error("Engine::Current: no Engine exists");
        std::terminate();
    }
    return *current_;
}

void Engine::AdvanceClock() {
    Time::State& t = Time::s();
    float realDt;
    // Headless frames ignore the wall clock: at 60 frames a second each one is exactly 1/60 s, so
    // a run does not depend on the speed of the machine.
    if (config_.headless) {
        realDt = 1.0f / static_cast<float>(t.targetFrameRate);
    } else {
        int64_t now = NowNanos();
        // A negative lastFrameNanos_ means there is no earlier frame to measure from, so the
        // nominal step is used.
        realDt = lastFrameNanos_ < 0 ? 1.0f / static_cast<float>(t.targetFrameRate)
                                     : static_cast<float>(double(now - lastFrameNanos_) * 1e-9);
        lastFrameNanos_ = now;
        // After a long stall the game sees at most this step. Both the scaled and the unscaled
        // time lose the rest.
        if (realDt > t.maximumDeltaTime) realDt = t.maximumDeltaTime;
    }
    ++t.frameCount;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    // Only game time is scaled: with timeScale 0 it stands still while unscaledTime goes on.
    t.deltaTime = realDt * t.timeScale;
    t.time += t.deltaTime;
}

void Engine::Pace() {
    if (config_.headless) return;
    const int64_t frameNanos = 1'000'000'000LL / Time::targetFrameRate();
    // Counted from the start of the frame, as AdvanceClock() recorded it, so only the unused part
    // is slept. At 60 frames a second a frame that took 10 ms sleeps about 6.7 ms, and a late one
    // not at all.
    const int64_t due = lastFrameNanos_ + frameNanos;
    const int64_t now = NowNanos();
    if (due > now) std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
}

void Engine::RunPausedFrame() {
    // Neither the clock nor the world moves here; systems that opted in get BeginFrame and no
    // other phase.
    for (auto& s : systems_)
        if (s->RunsWhilePaused()) Guard("BeginFrame", [&] { s->BeginFrame(); });
    Settings::SaveIfDirty();
    // The time away is not one frame's step: the first frame back starts the clock afresh.
    lastFrameNanos_ = -1;
    // Minimised, a few checks a second are enough to hear the return.
    if (!config_.headless) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void Engine::RunFrame() {
    if (AppEvents::IsPaused()) {
        RunPausedFrame();
        return;
    }
    AdvanceClock();
    Time::State& t = Time::s();

    for (auto& s : systems_) Guard("BeginFrame", [&] { s->BeginFrame(); });

    // Fixed steps follow game time; a capped count keeps a slow frame from snowballing.
    fixedAccumulator_ += t.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding in the sum from delaying a step that is due. With a fixed
    // step of 0.02 s, a frame of 0.05 s runs two steps and carries 0.01 s over.
    while (fixedAccumulator_ + 1e-7 >= t.fixedDeltaTime && steps < 8) {
        t.inFixedStep = true;
        for (auto& s : systems_) Guard("FixedStep", [&] { s->FixedStep(t.fixedDeltaTime); });
        t.inFixedStep = false;
        fixedAccumulator_ -= t.fixedDeltaTime;
        ++steps;
    }
    // When eight steps were not enough, the backlog is dropped: 0.2 s at 0.02 s a step leaves 0.04
    // s, which is more than one step and becomes 0. A remainder below one step is kept.
    if (steps == 8 && fixedAccumulator_ > t.fixedDeltaTime) fixedAccumulator_ = 0;

    world_->RunStarts();
    world_->RunUpdate();
    for (auto& s : systems_) Guard("Update", [&] { s->Update(); });
    world_->routines().Tick();
    world_->RunLateUpdate();
    for (auto& s : systems_) Guard("LateUpdate", [&] { s->LateUpdate(); });
    for (auto& s : systems_) Guard("Render", [&] { s->Render(); });
    for (auto& s : systems_) Guard("EndFrame", [&] { s->EndFrame(); });

    world_->FreePending();
    const uint64_t activations = world_->activations();
    world_->ProcessLoads();
    // Run a second time so that whatever the loads left pending does not wait for the next frame.
    world_->FreePending();
    // A scene load ends the pool's window of use: copies no recent scene took out are freed.
    if (world_->activations() != activations) pool_->TrimIdle();
    Settings::SaveIfDirty();
    Pace();
}

void Engine::RunFrames(int64_t n) {
    for (int64_t i = 0; i < n && !quit_; ++i) RunFrame();
}

bool Engine::RunUntil(const std::function<bool()>& pred, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames && !quit_; ++i) {
        if (pred()) return true;
        RunFrame();
    }
    // Asked once more after the loop, so a condition met by the last frame counts, and maxFrames 0
    // still tests it once.
    return pred();
}

int64_t Engine::Run(int64_t maxFrames) {
    int64_t n = 0;
    while (!quit_ && (maxFrames < 0 || n < maxFrames)) {
        RunFrame();
        ++n;
    }
    return n;
}

}  // namespace engine
