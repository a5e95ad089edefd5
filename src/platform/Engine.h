#pragma once
// Engine: the frame loop and owner of the scene state. Exactly one exists at a time (created by
// main or by a test fixture; RAII). See System.h for the phase order of a frame.
//
//     engine::Engine eng({.headless = true, .seed = 7});
//     eng.AddSystem(std::make_unique<MyRenderSystem>());
//     engine::SceneManager::LoadScene("GameScene");
//     eng.RunFrames(10);
//
// The engine core, by header:
//   Engine.h, System.h         frame loop and its extension point
//   Time.h, Random.h           clock and engine random numbers
//   Routine.h, Generator.h     routines (waits) and step-wise generators
//   scene/SceneObject.h        objects, Transform, Instantiate, Destroy, look-ups, RefRemap
//   scene/Component.h          components and their lifecycle; ComponentT for copies
//   scene/Ref.h                checked references
//   scene/ObjectPool.h         reuse of template copies
//   scene/Scene.h, scene/SceneManager.h   scenes, loading, DontDestroyOnLoad
//   scene/Layers.h             layer names and masks
//   Settings.h, Files.h, DataFolder.h, Log.h   stored settings, file helpers, data folder, log
//
// Headless engines use a fixed-step clock (1/targetFrameRate per frame, no sleeping); windowed
// ones the wall clock with frame pacing. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/System.h"

namespace engine {

class ObjectPool;
namespace detail {
class World;
}

struct EngineConfig {
    bool headless = true;
    uint64_t seed = 1;
    int targetFrameRate = 60;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine; Current() aborts with an error line when there is none.
    static Engine& Current();
    static Engine* TryCurrent() { return current_; }

    // Adds a system (called in the order added); returns it.
    template <class T>
    requires std::is_base_of_v<System, T> T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    // The first system of type T, or nullptr.
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    // Runs one frame (in the background only the systems that run while paused; see System.h).
    void RunFrame();
    // Runs n frames, stopping early once Quit() was called.
    void RunFrames(int64_t n);
    // Runs frames until pred() is true (checked before each frame) or maxFrames ran, or Quit();
    // returns whether pred() became true.
    bool RunUntil(const std::function<bool()>& pred, int64_t maxFrames);
    // Runs until Quit() (or maxFrames when >= 0); returns the number of frames run.
    int64_t Run(int64_t maxFrames = -1);
    // Asks the loop to stop after the current frame.
    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    bool headless() const { return config_.headless; }
    ObjectPool& pool() { return *pool_; }

private:
    void AdvanceClock();
    void RunPausedFrame();
    void Pace();

    static inline Engine* current_ = nullptr;
    EngineConfig config_;
    std::unique_ptr<detail::World> world_;
    std::unique_ptr<ObjectPool> pool_;
    std::vector<std::unique_ptr<System>> systems_;
    double fixedAccumulator_ = 0;
    int64_t lastFrameNanos_ = -1;
    bool quit_ = false;
};

}  // namespace engine
