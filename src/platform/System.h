#pragma once
// Engine extension point (renderer, physics, input, audio, tweens). Add one with
// Engine::AddSystem; systems are called in the order added, in these phases of every frame:
//
//   1. BeginFrame()        input and other per-frame intake
//   2. FixedStep(dt)       zero or more times: fixed steps under game time (dt = fixedDeltaTime)
//   3. (components Start, then Update)  then System::Update()
//   4. (routines resume)
//   5. (components LateUpdate)          then System::LateUpdate()
//   6. Render()
//   7. EndFrame()          then the engine frees destroyed objects and switches scenes
//
// Systems are destroyed after every scene has been torn down, in reverse order of adding.
//
// While the game is in the background (AppEvents::IsPaused, the window minimised) a frame runs
// nothing of the game: the clock, fixed steps, components, routines and drawing all wait. Only
// the BeginFrame of systems that say RunsWhilePaused() is called, so the window's events (the
// return from the background, a close) and a stop request are still heard.

namespace engine {

class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual bool RunsWhilePaused() const { return false; }
};

}  // namespace engine
