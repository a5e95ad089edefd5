/*
 * Ties a component's enabled flag, live state and routines to the current world. SetEnabled
 * records the flag and leaves the transition to Lifecycle, StartRoutine accepts work only while
 * the component is live, and the world's scheduler does the starting and stopping.
 */
#include "platform/scene/Component.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/scene/World.h"

namespace engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() {
    // There may be no current world, so each step that needs one tests for it.
    auto* w = detail::World::current();
    if (w && (updateIndex_ >= 0 || lateUpdateIndex_ >= 0)) w->RemoveUpdate(*this);
    if (w && pendingFree_) w->Forget(*this);
    if (!routines_.empty()) StopAllRoutines();
}

Transform& Component::transform() const {
    return owner_->transform();
}

const std::string& Component::name() const {
    static const std::string none;
    return owner_ ? owner_->name() : none;
}

void Component::SetName(std::string name) {
    if (owner_) owner_->SetName(std::move(name));
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored here, so a component without an owner still keeps its setting.
    if (!owner_ || pendingFree_ || !IsAlive()) return;
    if (enabled) {
        if (owner_->activeInHierarchy()) detail::Lifecycle::Activate(*this);
    } else if (live_) {
        // Reached only when live, so disabling a component under an inactive object brings no
        // unmatched OnDisable.
        detail::Lifecycle::Disable(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    auto* w = detail::World::current();
    if (!w || !live_ || !routine.valid()) {
        Log::Error("StartRoutine: '", name(), "' is not active and enabled; routine not started");
        return {};
    }
    return RoutineHandle{w->routines().Start(*this, std::move(routine))};
}

void Component::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    auto* w = detail::World::current();
    for (detail::RoutineEntry* e : routines_) {
        if (e->id == handle.id) {
            // Leave the loop right after this: stopping can change routines_ and invalidate its
            // iterator.
            if (w) w->routines().Stop(e);
            return;
        }
    }
}

void Component::StopAllRoutines() {
    if (routines_.empty()) return;
    auto* w = detail::World::current();
    // Stopping runs RAII locals, which may start or stop routines here: work on a copy.
    std::vector<detail::RoutineEntry*> entries = routines_;
    for (detail::RoutineEntry* e : entries) {
        if (w) w->routines().Stop(e);
    }
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    if (!handle) return false;
    return std::any_of(routines_.begin(), routines_.end(), [&](const detail::RoutineEntry* e) {
        // An entry asked to stop may still be listed, but no longer counts as running.
        return e->id == handle.id && !e->stopRequested;
    });
}

}  // namespace engine
