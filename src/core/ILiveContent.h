#pragma once
// Base component of every object the content registry emits. Live objects are kept in one list
// (`all`, in registration order) so other parts find, count and remove them by type and condition
// instead of holding references of their own. Main thread only.

#include <cstddef>
#include <functional>
#include <vector>

#include "core/LiveList.h"
#include "platform/scene/CachedCast.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace game {

class ILiveContent : public engine::Component {
public:
    ~ILiveContent() override;

    // The template this object was copied from; empty for objects made otherwise.
    engine::Ref<engine::SceneObject> original;

    // Called when the object is registered (Add).
    virtual void Initialize() {}
    // Called when the object is removed.
    virtual void OnKill() {}
    // Removes the object from `all`, calls OnKill and destroys its scene object.
    virtual void Kill();

    // Whether both are copies of one template, or one is the other's template.
    bool EqualContent(const ILiveContent* other) const;

    // Whether the object is registered now (from the start of its Initialize until its removal).
    bool isRegistered() const { return inLife_; }

    // Runs clone.Initialize(), then appends clone to `all`.
    static void Add(ILiveContent& clone);

    // Live objects that are T, in registration order; when given, only copies of `original` and
    // only those for which condition holds.
    template <class T>
    static std::vector<T*> GetAll(const std::function<bool(T&)>& condition = nullptr,
                                  const engine::SceneObject* original = nullptr);
    template <class T>
    static int Count(const std::function<bool(T&)>& condition = nullptr,
                     const engine::SceneObject* original = nullptr);
    template <class T>
    static bool Contains(const std::function<bool(T&)>& condition = nullptr,
                         const engine::SceneObject* original = nullptr);

    // Kills every live object (each once) and empties `all`.
    static void KillEverything();

    // The live list itself (for counting and tests).
    static const detail::LiveList<ILiveContent>& all() { return List(); }

protected:
    ILiveContent() = default;
    // A copy is not registered and remembers the same template.
    ILiveContent(const ILiveContent& other) : engine::Component(other), original(other.original) {}

    // Takes the object out of `all` (no callbacks); false when it was not in it.
    bool Unregister();

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static detail::LiveList<ILiveContent>& List();
    template <class T, class F>
    static void Search(const std::function<bool(T&)>& condition, const engine::SceneObject* original,
                       F&& found);

    size_t allIndex_ = kNone;
    bool inLife_ = false;
};

template <class T, class F>
void ILiveContent::Search(const std::function<bool(T&)>& condition, const engine::SceneObject* original,
                          F&& found) {
    // Snapshot first: a condition may kill objects.
    for (ILiveContent* live : List().Snapshot()) {
        if (!live->IsAlive()) continue;
        if (original && live->original.Get() != original) continue;
        T* t = engine::CachedCast<T>(live);
        if (!t) continue;
        if (condition && !condition(*t)) continue;
        if (!found(t)) return;
    }
}

template <class T>
std::vector<T*> ILiveContent::GetAll(const std::function<bool(T&)>& condition,
                                     const engine::SceneObject* original) {
    std::vector<T*> out;
    Search<T>(condition, original, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
int ILiveContent::Count(const std::function<bool(T&)>& condition, const engine::SceneObject* original) {
    int n = 0;
    Search<T>(condition, original, [&](T*) {
        ++n;
        return true;
    });
    return n;
}

template <class T>
bool ILiveContent::Contains(const std::function<bool(T&)>& condition, const engine::SceneObject* original) {
    bool any = false;
    Search<T>(condition, original, [&](T*) {
        any = true;
        return false;
    });
    return any;
}

}  // namespace game
