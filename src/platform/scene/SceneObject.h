#pragma once
// SceneObject: a node of the scene tree with a name, an active flag, a layer, a tag, a Transform,
// components (owned) and children (owned).
//
// - Roots belong to a Scene; detached roots (templates, pool storage) belong to whoever holds the
//   unique_ptr from CreateDetached() and are never active in the hierarchy, so nothing in them is
//   updated.
// - activeInHierarchy: activeSelf of the object and all its ancestors, inside a loaded scene,
//   and not destroyed.
// - Destroy(obj) is deferred: Refs read empty at once, OnDisable runs at once, OnDestroy and the
//   freeing of memory happen at the end of the frame (at once when no Engine exists).
// - Walks over children (ForEachChild, ForEachInTree and the look-ups) lock the tree: children
//   added meanwhile are visited, removed ones are skipped, and the child lists are compacted only
//   once no walk is running.
// - Raw pointers returned here are valid for the current call; keep a Ref<T> across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/scene/CachedCast.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace engine {

class SceneObject;
class Scene;
class ObjectPool;

namespace detail {
struct Lifecycle;
class World;

// Depth of running tree walks; child lists are compacted only at depth 0.
inline int walkDepth = 0;
struct WalkLock {
    WalkLock() { ++walkDepth; }
    ~WalkLock() { --walkDepth; }
    WalkLock(const WalkLock&) = delete;
    WalkLock& operator=(const WalkLock&) = delete;
};

// Ordered owning list of children (or scene roots) with O(1) removal: removed entries leave a
// hole that is skipped and squeezed out later.
class ChildList {
public:
    size_t count() const { return items_.size() - holes_; }
    size_t rawSize() const { return items_.size(); }
    SceneObject* raw(size_t i) const { return items_[i].get(); }
    void Append(std::unique_ptr<SceneObject> o);
    void Insert(size_t liveIndex, std::unique_ptr<SceneObject> o);
    std::unique_ptr<SceneObject> Take(SceneObject* o);
    SceneObject* At(size_t liveIndex) const;
    size_t IndexOf(const SceneObject* o) const;
    void Compact() const;
    // Frees every object, last first.
    void Clear();

private:
    mutable std::vector<std::unique_ptr<SceneObject>> items_;
    mutable size_t holes_ = 0;
};

}  // namespace detail

class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return *owner_; }

    // ---- local values (relative to the parent) ----
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    // Rotation around z in degrees, counter-clockwise.
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    // ---- world values ----
    Vec3 position() const;
    void SetPosition(Vec3 p);
    float rotation() const;
    void SetRotation(float degrees);
    // World scale as the product of the scales up the tree (rotation ignored).
    Vec3 lossyScale() const;
    void SetLossyScale(Vec3 s);
    // Local-to-world matrix of the x/y plane; z is worldZ().
    const Mat3& worldMatrix() const;
    float worldZ() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec2 TransformDirection(Vec2 localDirection) const;
    // A number that changes whenever the world values may have changed (a change here or above),
    // so a cache keyed by it can skip unmoved objects. Never 0.
    uint64_t changeStamp() const {
        if (dirty_) Refresh();
        return stamp_;
    }

    // ---- tree ----
    Transform* parent() const;
    // Moves under newParent (nullptr: a root of the object's scene, or of the active scene when
    // it has none). keepWorld keeps the world position, rotation and scale. Refused (error line)
    // for a detached root, for a destroyed object, and when newParent is this object or below it.
    bool SetParent(Transform* newParent, bool keepWorld = true);
    Transform* root() const;
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    // Child by name path "a/b/c" below this transform, or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class SceneObject;
    friend struct detail::Lifecycle;
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    void MarkDirty();
    void Refresh() const;

    SceneObject* owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable Mat3 world_{};
    mutable float worldZ_ = 0;
    mutable float worldRotation_ = 0;
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool dirty_ = true;
    mutable uint64_t stamp_ = 0;
    static inline uint64_t lastStamp_ = 0;
};

class SceneObject final : public Object {
public:
    // A new object under parent; without a parent, a root of the scene being built (inside a
    // scene builder) or of the active scene. Active by default. Needs an Engine when it is a root.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
    // A detached root for templates and storage: in no scene, never updated.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name);
    ~SceneObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    int layer() const { return layer_; }
    void SetLayer(int layer);  // clamped to 0..31
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // The scene of this object's root; nullptr in a detached tree.
    Scene* scene() const;
    SceneObject* parent() const { return parent_; }
    SceneObject* root();
    size_t childCount() const { return children_.count(); }
    SceneObject* GetChild(size_t index) const { return children_.At(index); }

    // Calls f(SceneObject&) for every child in order (tree locked).
    template <class F>
    void ForEachChild(F&& f) const;
    // Calls f(SceneObject&) for this object, then its children depth-first (tree locked).
    // Without includeInactive, inactive objects and everything below them are skipped.
    // When f returns bool, returning false stops the walk.
    template <class F>
    void ForEachInTree(F&& f, bool includeInactive = true) const;

    // ---- components ----
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Adds an already made component (for example a Clone()); returns it.
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Self, then children depth-first (tree order).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Self, then each ancestor.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    size_t componentCount() const { return components_.size(); }
    Component* GetComponentAt(size_t i) const { return components_[i].get(); }

    // Kept across scene loads (moves this object's root into the persistent scene).
    bool isDontDestroyOnLoad() const;
    // Whether look-ups that skip inactive objects consider this object active (in a detached
    // tree: activeSelf of it and its ancestors).
    bool activeForLookup() const;
    // The pool that made this copy, or nullptr.
    ObjectPool* pool() const { return pool_; }

private:
    friend class Transform;
    friend class Scene;
    friend class ObjectPool;
    friend class detail::ChildList;
    friend struct detail::Lifecycle;
    friend class detail::World;
    explicit SceneObject(std::string name);

    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    detail::ChildList children_;
    SceneObject* parent_ = nullptr;
    Scene* rootScene_ = nullptr;  // set on roots only
    uint32_t slot_ = 0;           // index in the parent's (or scene's) child list
    int layer_ = 0;
    std::string tag_ = "Untagged";
    ObjectPool* pool_ = nullptr;
    uint64_t poolKey_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool pendingFree_ = false;
};

// Maps objects and components of a copied tree's source to their copies (see Component::RemapRefs).
class RefRemap {
public:
    // Points r at the copy when it referred into the source tree; otherwise leaves it alone.
    template <class T>
    void Remap(Ref<T>& r) const {
        if (T* p = r.Get()) {
            if (Object* m = Find(p)) r = Ref<T>(static_cast<T*>(m));
        }
    }
    template <class T>
    void Remap(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) Remap(r);
    }
    // The copy of a source object or component, or nullptr when it was not part of the copy.
    Object* Find(const Object* source) const;
    template <class T>
    T* Map(T* source) const {
        Object* m = source ? Find(source) : nullptr;
        return m ? static_cast<T*>(m) : source;
    }

    void Add(const Object* source, Object* copy) { pairs_.emplace_back(source, copy); }
    void Seal();
    size_t size() const { return pairs_.size(); }

private:
    std::vector<std::pair<const Object*, Object*>> pairs_;
    bool sorted_ = false;
};

// Deep copy of source (objects, components, children) under parent, or as a root of the active
// scene. Inner Refs are remapped; outer ones are kept. The copy is awoken/enabled when it lands
// in an active place. Works for templates (detached trees) and live objects alike.
SceneObject* Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
SceneObject* Instantiate(const SceneObject& source, Vec3 position, float rotation,
                         SceneObject* parent = nullptr);
// Copies the component's object; returns the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& component, SceneObject* parent = nullptr);

// Deferred destruction (see above). Null or already destroyed: nothing happens.
void Destroy(SceneObject* object);
void Destroy(Component* component);
template <class T>
void Destroy(const Ref<T>& r) {
    Destroy(r.Get());
}

// Every T on objects of the loaded scenes (active scene, then the persistent scene), tree order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

namespace detail {
// Roots of the loaded scenes, active scene first (for FindObjectsOfType).
std::vector<SceneObject*> LoadedRoots();
}  // namespace detail

// ============================== template definitions ==============================

template <class F>
void SceneObject::ForEachChild(F&& f) const {
    detail::WalkLock lock;
    for (size_t i = 0; i < children_.rawSize(); ++i) {
        if (SceneObject* c = children_.raw(i)) f(*c);
    }
}

template <class F>
void SceneObject::ForEachInTree(F&& f, bool includeInactive) const {
    if (!includeInactive && !activeForLookup()) return;
    detail::WalkLock lock;
    auto visit = [&](SceneObject& o) -> bool {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, SceneObject&>, bool>) {
            return f(o);
        } else {
            f(o);
            return true;
        }
    };
    if (!visit(const_cast<SceneObject&>(*this))) return;
    if (children_.rawSize() == 0) return;
    // Explicit stack of (object, next child index) so deep trees cannot overflow.
    std::vector<std::pair<const SceneObject*, size_t>> stack;
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children_.rawSize()) {
            stack.pop_back();
            continue;
        }
        SceneObject* c = node->children_.raw(next++);
        if (!c || (!includeInactive && !c->activeSelf_)) continue;
        if (!visit(*c)) return;
        stack.emplace_back(c, 0);
    }
}

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::unique_ptr<Component>(std::move(c)));
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->pendingFree_) continue;
        if (T* t = CachedCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->pendingFree_) continue;
        if (T* t = CachedCast<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInTree(
        [&](SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachInTree(
        [&](SceneObject& o) {
            for (const auto& c : o.components_) {
                if (c->pendingFree_) continue;
                if (T* t = CachedCast<T>(c.get())) out.push_back(t);
            }
        },
        includeInactive);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeForLookup()) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}
template <class T, class... Args>
T* Component::AddComponent(Args&&... args) const {
    return owner_->AddComponent<T>(std::forward<Args>(args)...);
}

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& component, SceneObject* parent) {
    const SceneObject& src = component.gameObject();
    size_t index = 0;
    for (; index < src.componentCount(); ++index) {
        if (src.GetComponentAt(index) == &component) break;
    }
    SceneObject* copy = Instantiate(src, parent);
    if (!copy || index >= copy->componentCount()) return nullptr;
    return dynamic_cast<T*>(copy->GetComponentAt(index));
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (SceneObject* root : detail::LoadedRoots()) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (SceneObject* root : detail::LoadedRoots()) {
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

}  // namespace engine
