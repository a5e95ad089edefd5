#pragma once
// Walks and edits of the scene tree.

#include <string_view>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace game {

struct SceneTreeUtil {
    // The children in index order; with all, each child followed at once by all its descendants.
    static std::vector<engine::Transform*> AllChild(const engine::Transform& node, bool all = true);
    // The node itself, then AllChild.
    static std::vector<engine::Transform*> AndAllChild(engine::Transform& node, bool all = true);
    // Walks path (split at "\" and "/"), each step matching the first descendant of that name;
    // null when a step fails or the walk ends at the start node.
    static engine::Transform* GetChildByPath(engine::Transform& node, std::string_view path);
    // Destroys every child. Destruction is deferred to the end of the frame either way (the
    // children's Refs read empty at once); immediate also detaches them at once, so childCount()
    // reads 0 straight away.
    static void DestroyChilds(engine::Transform& node, bool immediate = false);
    // Identity rotation, zero position, unit scale (local).
    static void Reset(engine::Transform& node);
    // Sets the layer of the object and all its descendants by name; false for an unknown name.
    static bool SetLayerRecursive(engine::SceneObject& object, std::string_view layerName);
};

}  // namespace game
