/*
 * Lists, searches, empties and resets parts of the scene tree. AllChild and AndAllChild share the
 * recursive Collect, and GetChildByPath lists the descendants anew for each step of its path. No
 * state is kept between calls.
 */
#include "core/SceneTreeUtil.h"

#include "platform/scene/Layers.h"

namespace game {

namespace {

void Collect(const engine::Transform& node, bool all, std::vector<engine::Transform*>& out) {
    for (size_t i = 0; i < node.childCount(); ++i) {
        engine::Transform* child = node.GetChild(i);
        // Pushing before recursing puts a parent ahead of its descendants: A with child A1, then
        // B, gives A, A1, B.
        out.push_back(child);
        if (all) Collect(*child, true, out);
    }
}

}  // namespace

std::vector<engine::Transform*> SceneTreeUtil::AllChild(const engine::Transform& node, bool all) {
    std::vector<engine::Transform*> out;
    Collect(node, all, out);
    return out;
}

std::vector<engine::Transform*> SceneTreeUtil::AndAllChild(engine::Transform& node, bool all) {
    std::vector<engine::Transform*> out{&node};
    Collect(node, all, out);
    return out;
}

engine::Transform* SceneTreeUtil::GetChildByPath(engine::Transform& node, std::string_view path) {
    engine::Transform* current = &node;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view step = path.substr(start, end - start);
        // After the last step this is path.size() + 1, which ends the loop.
        start = end + 1;
        if (step.empty()) continue;  // "a//b" and a leading or trailing separator
        engine::Transform* next = nullptr;
        // The match may lie at any depth. There is no backtracking: for "a/c" only the first "a"
        // is searched for "c".
        for (engine::Transform* t : AllChild(*current, true))
            if (t->gameObject().name() == step) {
                next = t;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return current == &node ? nullptr : current;
}

void SceneTreeUtil::DestroyChilds(engine::Transform& node, bool immediate) {
    std::vector<engine::SceneObject*> children;
    // The children are gathered first because detaching them would shift the indices during the
    // loop.
    for (size_t i = 0; i < node.childCount(); ++i) children.push_back(&node.GetChild(i)->gameObject());
    // Only a tree inside a scene can hand children to the scene's roots; a template's children
    // just wait for the deferred free.
    bool detach = immediate && node.gameObject().scene() != nullptr;
    for (engine::SceneObject* c : children) {
        if (detach) c->transform().SetParent(nullptr, true);
        engine::Destroy(c);
    }
}

void SceneTreeUtil::Reset(engine::Transform& node) {
    node.SetLocalRotation(0);
    node.SetLocalPosition({0, 0, 0});
    node.SetLocalScale({1, 1, 1});
}

bool SceneTreeUtil::SetLayerRecursive(engine::SceneObject& object, std::string_view layerName) {
    int layer = engine::Layers::NameToLayer(layerName);
    // An unknown name leaves the whole tree untouched.
    if (layer < 0) return false;
    object.ForEachInTree([layer](engine::SceneObject& o) { o.SetLayer(layer); });
    return true;
}

}  // namespace game
