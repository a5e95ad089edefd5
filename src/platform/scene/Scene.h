#pragma once
// Scene: a named set of root objects. Scenes are created and loaded by the SceneManager.
// A scene that is still being built (asynchronous load) is not loaded: its objects are not
// active in the hierarchy until it is.

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace engine {

namespace detail {
class World;
}

class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    // Root objects in order.
    std::vector<SceneObject*> GetRootObjects() const;
    size_t rootCount() const { return roots_.count(); }

private:
    friend class SceneObject;
    friend class Transform;
    friend class detail::World;
    friend struct detail::Lifecycle;
    explicit Scene(std::string name) : name_(std::move(name)) {}

    std::string name_;
    detail::ChildList roots_;
    bool loaded_ = false;
};

}  // namespace engine
