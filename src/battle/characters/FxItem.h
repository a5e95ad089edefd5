#pragma once
// FxItem: the pooled effect object every hit, impact and animation effect is made of. When
// emitted it plays one of its clips at random; its lifetime comes from its template (autoKill +
// liveTime). Over that lifetime it can grow from growFrom to growTo times the scale it was given
// (hit effects get a random scale from their emitter) and fade out.

#include <string>
#include <vector>

#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class SortingGroup;
class SpriteRenderer;
}  // namespace engine

namespace game {

class FxItem : public engine::ComponentT<FxItem, Item> {
public:
    engine::Ref<engine::SortingGroup> sortingGroup;
    // Sound names; empty entries are dropped when the template is checked.
    std::vector<std::string> clips;
    float growFrom = 1, growTo = 1;
    bool fadeOut = false;

    // Drops empty clip names and finds the sorting group (the template's authoring step).
    void Validate();

    void Initialize() override;
    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Apply(float k);
    engine::Vec3 baseScale_{1, 1, 1};
    bool baseRead_ = false;
};

}  // namespace game
