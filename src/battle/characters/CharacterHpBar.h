#pragma once
// The health bar over a unit: CharacterHpBar is a module of the unit that shows a pooled
// CharacterHpBarItem (ItemID HpBar). The bar is hidden while the player arranges the board,
// shown when the battle starts, its fill is hp / maxHP wide, and it goes back to its pool when
// the unit merges into another or dies.

#include <cstdint>

#include "battle/characters/BaseCharacter.h"
#include "board/CharacterSide.h"
#include "core/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class CharacterHpBarItem : public engine::ComponentT<CharacterHpBarItem, Item> {
public:
    // The fill, scaled along x from its left edge; the back plate is any other renderer.
    engine::Ref<engine::SpriteRenderer> slider;
    engine::Color playerColor = engine::Color::FromBytes(96, 214, 84);
    engine::Color enemyColor = engine::Color::FromBytes(232, 72, 60);

    // Half the fill's width in its parent's units at full health (the fill shrinks to the left).
    float fillHalfWidth = 0.5f;

    // Fill width as a share of the full bar: x scale = share, left edge kept.
    void SetFill(float share);
    // Colours the fill for the unit's side.
    void SetData(CharacterSide side);
    // Shows or hides every renderer of the bar.
    void SetVisible(bool visible);
    void RemapRefs(const engine::RefRemap& remap) override;
};

class CharacterHpBar : public engine::ComponentT<CharacterHpBar, BaseCharacterModule> {
public:
    engine::Ref<CharacterHpBarItem> barItem;
    engine::Ref<engine::SpriteRenderer> slider;
    int32_t maxHP = 0;
    // Just above a unit's head at our board scale (cells one unit wide).
    static constexpr engine::Vec3 kStandardOffset{0, 1.05f, 0};
    engine::Vec3 offset = kStandardOffset;

    // The fill's width now (x scale), 0 without a bar.
    float fill() const;

    void Init() override;
    void OnUpdate() override;
    void OnDie() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void ShowValue(int32_t hp);
    void OnStartGame();
    void OnMerge(MainCharacter& unit);
    void StopListening();
    void ReleaseBar();

    const void* listenedData_ = nullptr;
    int hpListener_ = 0;
};

}  // namespace game
