#include "core/ILiveContent.h"

namespace game {

detail::LiveList<ILiveContent>& ILiveContent::List() {
    static detail::LiveList<ILiveContent> list;
    return list;
}

ILiveContent::~ILiveContent() {
    // Destroyed without Kill (its scene was unloaded, a parent was destroyed): leave no dangling entry.
    Unregister();
}

bool ILiveContent::Unregister() {
    if (!inLife_) return false;
    inLife_ = false;
    if (allIndex_ != kNone) {
        size_t pos = allIndex_;
        allIndex_ = kNone;
        List().Remove(pos, [](ILiveContent* moved, size_t, size_t to) { moved->allIndex_ = to; });
    }
    return true;
}

void ILiveContent::Add(ILiveContent& clone) {
    if (clone.inLife_) return;  // already live: registering twice would kill it twice later
    clone.inLife_ = true;
    clone.Initialize();
    // Initialize (or a spawn listener) may have removed it again at once.
    if (!clone.inLife_ || !clone.IsAlive()) return;
    clone.allIndex_ = List().Add(&clone);
}

void ILiveContent::Kill() {
    Unregister();
    OnKill();
    engine::Destroy(&gameObject());
}

bool ILiveContent::EqualContent(const ILiveContent* other) const {
    if (!other) return false;
    if (other == this) return true;
    const engine::SceneObject* mine = original.Get();
    const engine::SceneObject* theirs = other->original.Get();
    if (mine && theirs) return mine == theirs;
    return mine == &other->gameObject() || theirs == &gameObject();
}

void ILiveContent::KillEverything() {
    auto snapshot = List().Snapshot();
    std::vector<engine::Ref<ILiveContent>> refs(snapshot.begin(), snapshot.end());
    for (auto& r : refs)
        if (ILiveContent* live = r.Get(); live && live->isRegistered()) live->Kill();
    // Objects that did not leave through Kill (a Kill override that keeps them) are dropped too.
    for (auto& r : refs)
        if (ILiveContent* live = r.Get()) live->allIndex_ = kNone, live->inLife_ = false;
    List().Clear();
}

}  // namespace game
