#pragma once
// DmgItem: the damage number that pops up over a unit that is hit. A pooled label on the scene's
// overlay canvas (SceneOverlay): it fades in, rises 80 canvas pixels and (for critical or dodged
// hits) grows, then fades out and returns to its pool, following its unit meanwhile. Player units'
// numbers use colors[0], enemies' colors[1], dodges (player) and critical hits (enemy) colors[2].
//
// A scene without an overlay canvas, or with a hidden one, shows no number: the label goes
// straight back to its pool.

#include <cstdint>
#include <string>
#include <vector>

#include "board/ContentPoolable.h"
#include "core/Direction.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class Camera;
}
namespace engine::ui {
class Canvas;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class MainCharacter;

class DmgItem : public engine::ComponentT<DmgItem, Item> {
public:
    // How far the text rises, in canvas pixels.
    static constexpr float kRise = 80;

    engine::Ref<engine::ui::Text> txtValue;
    std::vector<engine::Color> colors{engine::Color::FromBytes(255, 92, 80), engine::Color::FromBytes(255, 255, 255),
                                      engine::Color::FromBytes(255, 214, 64)};
    // The label's rectangle on the canvas, and the canvas it was put on.
    engine::Ref<engine::ui::RectTransform> rect;
    engine::Ref<engine::ui::Canvas> canvas;
    // World offset above the unit for a unit without a health bar (the authored 2 was set for
    // cells two units wide, ours are one).
    static constexpr engine::Vec3 kDefaultOffset{0, 1.3f, 0};
    // World gap between the top of the unit's health bar and the middle of the number, about
    // half the label's height, so the number starts just clear of the bar.
    static constexpr float kAboveBar = 0.22f;
    // World offset above the unit the number starts from, set by Show: just over the unit's bar.
    engine::Vec3 offset = kDefaultOffset;
    bool IsInit = false;
    bool isVisible = false;
    bool showing = false;
    engine::Ref<MainCharacter> root;

    // Shows dmg (already negative for damage) just above the unit's health bar.
    void Show(MainCharacter& unit, int32_t dmg, Direction hitDirection, bool isCrit, bool dodge);
    // The text shown for a hit.
    static std::string TextFor(int32_t dmg, bool dodge);

    void LateUpdate() override;
    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    // Puts the label over the unit's world position + offset; sets isVisible.
    void SetCanvasPos(const MainCharacter& unit);
    void FadeOutAndRelease();

    engine::Ref<engine::Camera> camera_;
};

}  // namespace game
