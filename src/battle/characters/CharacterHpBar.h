#pragma once
// The health bar over a unit: CharacterHpBar is a module of the unit that shows a pooled
// CharacterHpBarItem (ItemID HpBar). The bar is hidden while the player arranges the board,
// shown when the battle starts, its fill is hp / maxHP wide, and it goes back to its pool when
// the unit merges into another or dies.

#include <cstdint>
#include <optional>

#include "battle/characters/BaseCharacter.h"
#include "board/CharacterSide.h"
#include "board/ContentPoolable.h"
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
    // Half the bar's height in the item's own units: its top edge above its origin.
    float halfHeight = 0.05f;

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
    // Clearance between the top of the unit's art and the bar, in the unit's own units.
    static constexpr float kAboveArt = 0.12f;
    // An enlarged unit (a boss) reads from afar: its bar is this much bigger again than the
    // unit's own enlargement makes it.
    static constexpr engine::Vec3 kEnlargedBarScale{1.4f, 1.3f, 1};

    // The fill's width now (x scale), 0 without a bar.
    float fill() const;
    // World point at the middle of the bar's top edge (where it was last, once the bar has gone
    // with the unit's death); null before the bar was first placed.
    std::optional<engine::Vec3> TopWorld() const;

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
    // Where the bar sits and how big it is for the unit now.
    void Place(CharacterHpBarItem& bar, const MainCharacter& unit);

    // The top of the unit's art, taken at set-up (null: unknown, the offsets alone apply).
    std::optional<float> artTop_;
    // The bar's top edge in this module's space, as last placed.
    std::optional<engine::Vec3> top_;
    const void* listenedData_ = nullptr;
    int hpListener_ = 0;
};

}  // namespace game
