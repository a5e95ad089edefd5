#pragma once
// DmgItem: the damage number that pops up over a unit that is hit. A pooled label: it fades in,
// rises and (for critical or dodged hits) grows, then fades out and returns to its pool, following
// its unit meanwhile. Player units' numbers use colors[0], enemies' colors[1], dodges and
// critical hits colors[2].
//
// Placement goes through SetCanvasPos: until the interface canvas is in the game the label lives
// in the world, on the "UI" sorting layer, above the unit.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ContentPoolable.h"
#include "core/Direction.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class TextRenderer;
}

namespace game {

class MainCharacter;

class DmgItem : public engine::ComponentT<DmgItem, Item> {
public:
    engine::Ref<engine::TextRenderer> txtValue;
    std::vector<engine::Color> colors{engine::Color::FromBytes(255, 92, 80), engine::Color::FromBytes(255, 255, 255),
                                      engine::Color::FromBytes(255, 214, 64)};
    engine::Vec3 offset{0, 2, 0};
    bool IsInit = false;
    bool isVisible = true;
    bool showing = false;
    engine::Ref<MainCharacter> root;
    // How far the text rises (world units; 80 pixels on the canvas).
    float rise = 0.8f;

    // Shows dmg (already negative for damage) over root.
    void Show(MainCharacter& unit, int32_t dmg, Direction hitDirection, bool isCrit, bool dodge);
    // The text shown for a hit.
    static std::string TextFor(int32_t dmg, bool dodge);

    // Puts the label over a world position (the screen-to-canvas seam); sets isVisible.
    void SetCanvasPos(engine::Vec3 world);

    void LateUpdate() override;
    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void FadeOutAndRelease();
    void SetAlpha(float a);
};

}  // namespace game
