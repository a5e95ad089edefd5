#pragma once
// Frame time, read anywhere on the main thread. The Engine advances it once per frame:
// - headless: a fixed-step clock, each frame is exactly 1/targetFrameRate real seconds (no sleeping),
//   so a run is reproducible;
// - windowed: the wall clock, paced to targetFrameRate, one frame's step capped at maximumDeltaTime.
// Game time (time, deltaTime) is real time multiplied by timeScale; timeScale 0 stops it.
// Inside a fixed physics step deltaTime() returns fixedDeltaTime().

#include <cstdint>

namespace engine {

class Time {
public:
    static float time() { return static_cast<float>(s().time); }
    static double timeAsDouble() { return s().time; }
    static float unscaledTime() { return static_cast<float>(s().unscaledTime); }
    static double unscaledTimeAsDouble() { return s().unscaledTime; }
    static float deltaTime() { return s().inFixedStep ? s().fixedDeltaTime : s().deltaTime; }
    static float unscaledDeltaTime() { return s().unscaledDeltaTime; }
    static float fixedDeltaTime() { return s().fixedDeltaTime; }
    static float timeScale() { return s().timeScale; }
    static float maximumDeltaTime() { return s().maximumDeltaTime; }
    // Number of the frame now running; 0 before the first frame.
    static int64_t frameCount() { return s().frameCount; }
    static int targetFrameRate() { return s().targetFrameRate; }

    // Negative values are clamped to 0.
    static void SetTimeScale(float scale) { s().timeScale = scale > 0 ? scale : 0; }
    // Frames per second the loop aims for (and the headless step); values below 1 mean 60.
    static void SetTargetFrameRate(int fps) { s().targetFrameRate = fps >= 1 ? fps : 60; }
    static void SetFixedDeltaTime(float dt) { s().fixedDeltaTime = dt > 1e-4f ? dt : 1e-4f; }
    static void SetMaximumDeltaTime(float dt) { s().maximumDeltaTime = dt > 1e-3f ? dt : 1e-3f; }

    struct State {
        double time = 0;
        double unscaledTime = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        float maximumDeltaTime = 1.0f / 3.0f;
        int64_t frameCount = 0;
        int targetFrameRate = 60;
        bool inFixedStep = false;
    };
    // The clock's state; written by the Engine only.
    static State& s() {
        static State state;
        return state;
    }
};

}  // namespace engine
