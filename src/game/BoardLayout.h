#pragma once
// What the two level layouts (LevelPrefab, LevelBonusPrefab) share: the board they sit on, built
// fresh for every level, and the placing and reading of units on it.
//
//     LevelPrefab* map = BoardLayout::Build<LevelPrefab>("Map Prefab", ItemID::Slot_0);
//     map->SpawnContent(ItemID::Danh_Gan_1, {2, 0}, 1);
//
// The board object has the layout component and two children, "CellGrid" (the 30 slots, column
// by column, rows upward; also `allSlots`) and "Units".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/CharacterSide.h"
#include "board/DoiHinh.h"
#include "board/ItemID.h"
#include "board/int2.h"
#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace game {

class MainCharacter;
class Slot;

class BoardLayout : public engine::ComponentT<BoardLayout> {
public:
    static constexpr int32_t kWidth = 5;
    static constexpr int32_t kHeight = 6;

    int32_t level = 0;
    std::vector<engine::Ref<Slot>> allSlots;

    // A new board named name (a root of the active scene) with a T and its slots made from slotID.
    template <class T>
    static T* Build(std::string name, ItemID slotID = ItemID::Slot_0) {
        engine::SceneObject* board = engine::SceneObject::Create(std::move(name));
        T* layout = board->AddComponent<T>();
        layout->BuildGrid(slotID);
        return layout;
    }

    // ---- look-ups ----
    // The first slot at that position, or null.
    Slot* GetSlot(int2 position) const;
    // Player slots whose position is not in the saved formation, in board order.
    std::vector<Slot*> GetFreePlayerSlots(const DoiHinh& saved) const;
    // The units on the board in board order; only one side when given.
    std::vector<MainCharacter*> GetUnits(std::optional<CharacterSide> side = std::nullopt) const;

    // How far units may walk past the outer cells' centres (a unit stands a little below its
    // cell's centre; see Slot::kContentOffsetY).
    static constexpr float kBattlefieldMarginX = 0.4f;
    static constexpr float kBattlefieldMarginY = 0.5f;
    // The area units may move in during a battle (world units, x, y = lower-left corner): the
    // cells as they stand now plus the margins. Null when the board has no slots.
    std::optional<engine::Rect> Battlefield() const;

    // ---- placing ----
    // Emits a unit of id from the first unit template of that id into the slot at pos, sets it up
    // and gives it local scale `scale`. Null (logged) when no slot is there or no template has id.
    MainCharacter* SpawnContent(ItemID id, int2 pos, float scale);

    // Replaces the lists by the units of the board in board order (only one side when given):
    // identifier and a copy of the slot's position.
    template <class Formation>
    void FillFormation(Formation& formation, std::optional<CharacterSide> side) const;

    engine::SceneObject* cellGrid() const { return cellGrid_.Get(); }
    engine::SceneObject* units() const { return units_.Get(); }

    void RemapRefs(const engine::RefRemap& remap) override;

protected:
    void BuildGrid(ItemID slotID);

private:
    engine::Ref<engine::SceneObject> cellGrid_;
    engine::Ref<engine::SceneObject> units_;
};

}  // namespace game

#include "battle/characters/MainCharacter.h"
#include "board/Slot.h"

namespace game {

template <class Formation>
void BoardLayout::FillFormation(Formation& formation, std::optional<CharacterSide> side) const {
    formation.quanIDs.clear();
    formation.quanSlots.clear();
    for (const auto& ref : allSlots) {
        Slot* slot = ref.Get();
        if (!slot || (side && slot->side() != *side)) continue;
        MainCharacter* unit = slot->content();
        if (!unit || !slot->position()) continue;
        formation.quanIDs.push_back(unit->id);
        formation.quanSlots.push_back(slot->position()->Clone());
    }
}

}  // namespace game
