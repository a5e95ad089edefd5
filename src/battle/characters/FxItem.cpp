/*
 * Drives one effect from emission to its return to the pool. Initialize starts the sound and, when
 * there is something to animate, a tween that feeds Apply with k rising from 0 to 1 over liveTime.
 * Apply turns k into scale and alpha, and OnDespawn stops the tween.
 */
#include "battle/characters/FxItem.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "platform/Random.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tweens.h"

namespace game {

void FxItem::Validate() {
    std::erase_if(clips, [](const std::string& c) { return c.empty(); });
    sortingGroup = engine::Ref<engine::SortingGroup>(gameObject().GetComponent<engine::SortingGroup>());
}

void FxItem::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(sortingGroup);
}

void FxItem::Initialize() {
    Item::Initialize();
    if (!clips.empty()) AudioAssistant::PlaySound(clips[engine::Random::Range(0, static_cast<int>(clips.size()))]);
    baseRead_ = false;
    Apply(0);
    if (liveTime > 0 && (growFrom != growTo || fadeOut))
        engine::Tweens::Value<float>(gameObject(), 0.0f, 1.0f, liveTime, [this](const float& k) { Apply(k); })
            .SetTarget(&gameObject());
}

void FxItem::OnDespawn() {
    // The tween's callback holds this object's raw pointer, so it must end before the object goes
    // back to the pool.
    engine::Tweens::Kill(gameObject());
    baseRead_ = false;
    Item::OnDespawn();
}

void FxItem::Apply(float k) {
    // The scale the emitter gave (read on the first frame of the tween) is the base.
    if (!baseRead_ && k > 0) {
        baseScale_ = transform().localScale();
        baseRead_ = true;
    }
    if (baseRead_) transform().SetLocalScale(baseScale_ * (growFrom + (growTo - growFrom) * k));
    // Alpha falls slowly at first: 0.75 at k 0.5, 0 at k 1.
    if (fadeOut)
        if (engine::SpriteRenderer* r = gameObject().GetComponent<engine::SpriteRenderer>())
            r->color = r->color.WithAlpha(std::clamp(1 - k * k, 0.0f, 1.0f));
}

}  // namespace game
