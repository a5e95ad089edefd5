#pragma once
// AnimEvent: lets clips of the engine's own animation system raise two named events by calling
// ThrowEvent and RefillEvent. Nothing in the battle listens to them.

#include "core/Event.h"
#include "platform/scene/Component.h"

namespace game {

class AnimEvent : public engine::ComponentT<AnimEvent> {
public:
    Event<> OnThrow;
    Event<> OnRefill;

    AnimEvent() = default;
    // A copy has no listeners.
    AnimEvent(const AnimEvent& other) : engine::ComponentT<AnimEvent>(other) {}

    void ThrowEvent() { OnThrow.Invoke(); }
    void RefillEvent() { OnRefill.Invoke(); }
};

}  // namespace game
