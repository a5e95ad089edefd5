#pragma once
// A board cell: a pooled Item holding at most one unit. Rows below Area_Y are the player's, the
// others the enemy's. Every slot whose side becomes Player joins allPlayerSlots, the set the drag
// input searches for the nearest cell; a game scene empties it (InitAll) before building its
// board, so it then holds exactly that board's 15 player cells.
//
// Units are moved only by putting them into another slot:
//     target->SetContent(unit);   // unit leaves its old slot, takes target's side and layer

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "board/CharacterSide.h"
#include "board/int2.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace game {

class MainCharacter;

// Which sprite the cell of a slot draws for each side, and the cell size to use while that
// sprite is not loaded (headless runs without art). Sits on the slot's model next to its
// SpriteRenderer.
class SlotModel : public engine::ComponentT<SlotModel> {
public:
    std::string playerSprite = "board/slot_player";
    std::string enemySprite = "board/slot_enemy";
    engine::Vec3 size{1, 1, 0};
};

class Slot : public engine::ComponentT<Slot, Item> {
public:
    // Rows with y below this are player rows.
    static constexpr int32_t Area_Y = 3;
    // Units stand this far below the cell's centre.
    static constexpr float kContentOffsetY = -0.2f;
    // Engine layers of the units of each side.
    static constexpr int kPlayerUnitLayer = 11;
    static constexpr int kEnemyUnitLayer = 10;
    // Cells draw over the board background (order 0), their glow over the cells.
    static constexpr int kCellOrder = 1;

    // Every player-side slot in the order its side was set (see InitAll).
    static inline std::vector<engine::Ref<Slot>> allPlayerSlots;

    engine::Ref<engine::SceneObject> model;      // draws the cell; its bounds are the cell size
    engine::Ref<engine::SceneObject> highlight;  // shown while highlighted

    // Shows or hides the highlight.
    void Highlight(bool on);
    bool isHighlighted() const;

    // The unit standing here, or null. A unit that was killed (back in the pool) or that has been
    // put into another slot no longer counts.
    // (Templates, here and in SetContent, so the board names the unit type without including it:
    // they are compiled where units are known.)
    template <class Unit = MainCharacter>
    Unit* content() const {
        Unit* unit = static_cast<Unit*>(content_.Get());
        if (!unit || !unit->isRegistered() || unit->slot.Get() != this) return nullptr;
        return unit;
    }
    // Puts a unit here: it becomes a child of the slot at (0, -0.2, 0), leaves the slot it stood
    // in (that slot becomes empty), and takes this slot's side and unit layer. Null only empties
    // this slot; the unit that stood here keeps its own back-reference.
    template <class Unit>
    void SetContent(Unit* unit) {
        content_ = engine::Ref<ILiveContentPoolable>(unit);
        if (!unit) return;
        unit->transform().SetParent(&transform(), false);
        unit->transform().SetLocalPosition({0, kContentOffsetY, 0});
        Slot* previous = unit->slot.Get();
        if (previous && previous != this) previous->SetContent(nullptr);
        unit->slot = engine::Ref<Slot>(this);
        unit->characterSide = side_;
        unit->gameObject().SetLayer(side_ == CharacterSide::Player ? kPlayerUnitLayer : kEnemyUnitLayer);
    }
    void SetContent(std::nullptr_t) { content_.Reset(); }

    // Column and row; empty until set.
    const std::optional<int2>& position() const { return position_; }
    // Sets the position and, from its row, the side.
    void SetPosition(int2 p);

    CharacterSide side() const { return side_; }
    // Player appends the slot to allPlayerSlots.
    void SetSide(CharacterSide s);

    // Width, height and depth of the model's renderer bounds (the cell size): the drawn sprite's,
    // or SlotModel's size while the sprite is not loaded; zero without a model.
    engine::Vec3 GetBounds() const;

    // Empties allPlayerSlots.
    static void InitAll();
    // The live player slot whose world position is nearest to point (x, y at z = 0); null when none.
    static Slot* GetNearestPlayerSlot(engine::Vec3 point);

    // A slot template: a model drawing the cell sprite, a highlight drawing its glow (hidden), a
    // trigger box the size of the cell on the layer "Slot". Sprites come from the loaded art
    // (engine::Sprites); cellSize is the size used without them. Owned by the caller; register
    // it with the content registry.
    static std::unique_ptr<engine::SceneObject> MakeTemplate(ItemID id = ItemID::Slot_0,
                                                             engine::Vec3 cellSize = {1, 1, 0});

    // The same, kept for the life of the process and registered with registry.
    static Slot& RegisterTemplate(Content& registry, ItemID id = ItemID::Slot_0);

    void RemapRefs(const engine::RefRemap& remap) override;
    // Each life starts empty, without a position, on the enemy side (pooled copies are reused).
    void Initialize() override;

private:
    engine::Ref<ILiveContentPoolable> content_;  // a MainCharacter
    std::optional<int2> position_;
    CharacterSide side_ = CharacterSide::Enemy;
};

}  // namespace game
