#pragma once
// Base of a component that publishes itself as the one `main` instance of its kind (the content
// registry, the audio player). The last one constructed wins. `main` is never cleared by hand;
// it reads null once that component is destroyed.

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace game {

template <class T>
class ComponentAssistant : public engine::Component {
public:
    // The published instance, or null when it was destroyed (or none was made).
    static T* main() {
        // Kept as the base type: a Ref to T cannot be made while T is still being constructed.
        auto* self = mainRef().Get();
        return self ? static_cast<T*>(self) : nullptr;
    }

protected:
    ComponentAssistant() { mainRef() = engine::Ref<ComponentAssistant>(this); }
    ComponentAssistant(const ComponentAssistant& other) : engine::Component(other) {
        mainRef() = engine::Ref<ComponentAssistant>(this);
    }

private:
    static engine::Ref<ComponentAssistant>& mainRef() {
        static engine::Ref<ComponentAssistant> ref;
        return ref;
    }
};

}  // namespace game
