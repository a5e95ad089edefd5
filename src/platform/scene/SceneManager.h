#pragma once
// Scenes by name. A builder creates a scene's objects (SceneObject::Create without a parent puts
// roots into the scene being built). A stepped builder is a Generator<float> yielding progress
// 0..1 and runs one step per frame in an asynchronous load.
//
// Loading (both forms) happens at the end of a frame: every root of the active scene that is not
// kept (DontDestroyOnLoad) is destroyed, the new scene becomes the active one, and its objects
// are awoken and enabled. LoadScene does it all at the end of the current frame (a stepped
// builder runs to completion there); LoadSceneAsync builds over several frames (at least two)
// and reports progress (0..0.9 while building, 1 when done) and isDone. Requests run in order.
// All functions need a current Engine: without one, activeScene() and persistentScene() abort
// with an error line, the others log an error and do nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Generator.h"
#include "platform/scene/Scene.h"

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;
using SteppedSceneBuilder = std::function<Generator<float>(Scene&)>;

// Progress of an asynchronous load.
class SceneLoad {
public:
    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

private:
    friend class detail::World;
    std::string sceneName_;
    float progress_ = 0;
    bool done_ = false;
};

class SceneManager {
public:
    // Registers (or replaces) a builder; the registry outlives engines.
    static void Register(std::string name, SceneBuilder builder);
    static void RegisterStepped(std::string name, SteppedSceneBuilder builder);
    static bool IsRegistered(std::string_view name);

    // Loads at the end of this frame; false (error line) for an unknown name.
    static bool LoadScene(std::string_view name);
    // Starts loading over the next frames; nullptr (error line) for an unknown name.
    static std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
    static bool isLoading();

    static Scene& activeScene();
    // The always-loaded scene that holds objects kept across loads.
    static Scene& persistentScene();
    // Roots of the loaded scenes, the active scene first, then the persistent one (for systems
    // that walk everything, such as the renderer: root->ForEachInTree(f, false)).
    static std::vector<SceneObject*> LoadedRootObjects();
    // Keeps the object's root across scene loads.
    static void DontDestroyOnLoad(SceneObject& object);

    // Called with the old and the new scene's names each time a loaded scene becomes the active
    // one (after the old scene's objects are gone and the new ones awake). The registry outlives
    // engines: its owner removes the listener. Returns an id for RemoveActiveSceneChanged.
    using SceneChanged = std::function<void(const std::string& oldName, const std::string& newName)>;
    static int AddActiveSceneChanged(SceneChanged listener);
    static void RemoveActiveSceneChanged(int id);
};

}  // namespace engine
