/*
 * Builds the grid of cells for a level, then answers questions about it by walking allSlots, the
 * one list the look-ups share. BuildGrid has to run first: until then every look-up finds nothing
 * and Battlefield returns null. SpawnContent joins both halves, finding a slot and a template
 * before it emits a unit.
 */
#include "game/BoardLayout.h"

#include <algorithm>
#include <cmath>

#include "board/RectangularSquareGridGenerator.h"
#include "core/Content.h"
#include "platform/Log.h"

namespace game {

void BoardLayout::BuildGrid(ItemID slotID) {
    engine::SceneObject& board = gameObject();
    engine::SceneObject* grid = engine::SceneObject::Create("CellGrid", &board);
    engine::SceneObject* units = engine::SceneObject::Create("Units", &board);
    cellGrid_ = engine::Ref<engine::SceneObject>(grid);
    units_ = engine::Ref<engine::SceneObject>(units);
    RectangularSquareGridGenerator generator{grid, slotID, kWidth, kHeight};
    // Cleared first, so the list holds just the slots of this grid.
    allSlots.clear();
    for (Slot* s : generator.GenerateGrid()) allSlots.emplace_back(s);
}

Slot* BoardLayout::GetSlot(int2 position) const {
    for (const auto& ref : allSlots)
        if (Slot* s = ref.Get(); s && s->position() == position) return s;
    return nullptr;
}

std::optional<engine::Rect> BoardLayout::Battlefield() const {
    float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const auto& ref : allSlots) {
        Slot* s = ref.Get();
        if (!s) continue;
        engine::Vec3 p = s->transform().position();
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    // Only true when no live slot was read, since the bounds then keep their starting infinities.
    if (left > right) return std::nullopt;
    // With outer centres at x 0 and 4 the area runs from -0.4 to 4.4, a width of 4.8.
    float minX = left - kBattlefieldMarginX, maxX = right + kBattlefieldMarginX;
    // The content offset shifts the lower edge alone, because units stand below their cell's
    // centre.
    float minY = bottom + Slot::kContentOffsetY - kBattlefieldMarginY, maxY = top + kBattlefieldMarginY;
    return engine::Rect{minX, minY, maxX - minX, maxY - minY};
}

std::vector<Slot*> BoardLayout::GetFreePlayerSlots(const DoiHinh& saved) const {
    std::vector<Slot*> free;
    for (const auto& ref : allSlots) {
        Slot* s = ref.Get();
        if (!s || s->side() != CharacterSide::Player || !s->position()) continue;
        bool taken = std::find(saved.quanSlots.begin(), saved.quanSlots.end(), *s->position()) !=
                     saved.quanSlots.end();
        if (!taken) free.push_back(s);
    }
    return free;
}

std::vector<MainCharacter*> BoardLayout::GetUnits(std::optional<CharacterSide> side) const {
    std::vector<MainCharacter*> out;
    for (const auto& ref : allSlots) {
        Slot* s = ref.Get();
        if (!s || (side && s->side() != *side)) continue;
        if (MainCharacter* unit = s->content()) out.push_back(unit);
    }
    return out;
}

MainCharacter* BoardLayout::SpawnContent(ItemID id, int2 pos, float scale) {
    Slot* slot = GetSlot(pos);
    if (!slot) {
        engine::Log::Error("No slot at ", pos.x, ",", pos.y, " for ", EnumUtil::ToString(id),
                           "; the unit is not placed");
        return nullptr;
    }
    // Both look-ups come before Emit, so a failure leaves the slot and its present unit untouched.
    MainCharacter* tmpl = MainCharacter::FindTemplate(id);
    if (!tmpl) {
        engine::Log::Error("No unit template for ", EnumUtil::ToString(id), "; nothing is placed at ", pos.x,
                           ",", pos.y);
        return nullptr;
    }
    MainCharacter* unit = Content::Emit<MainCharacter>(tmpl);
    if (!unit) return nullptr;
    slot->SetContent(unit);
    unit->Setup(id, AnimID::Idle);
    // Set last, after placing and Setup, so this scale is the one the caller gets.
    unit->transform().SetLocalScale({scale, scale, scale});
    return unit;
}

void BoardLayout::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(allSlots);
    remap.Remap(cellGrid_);
    remap.Remap(units_);
}

}  // namespace game
