#pragma once
// Makes the slots of a rectangular board from a slot template:
//
//     RectangularSquareGridGenerator grid{cellGrid, ItemID::Slot_0, 5, 6};
//     std::vector<Slot*> slots = grid.GenerateGrid();   // column by column, rows upward
//
// Slot (c, r) is named "Slot_<c>x<r>" and stands at (w c, h r, 0) in the world, (w, h) being the
// slot's cell size, under CellsParent.

#include <cstdint>
#include <vector>

#include "board/ItemID.h"
#include "platform/scene/SceneObject.h"

namespace game {

class Slot;

struct RectangularSquareGridGenerator {
    engine::SceneObject* CellsParent = nullptr;
    ItemID slotID = ItemID::Slot_0;
    int32_t Width = 5;
    int32_t Height = 6;

    // Emits Width x Height slots. A template that is not a Slot cannot be placed: its copy goes
    // back, an error is logged and the cell is left out.
    std::vector<Slot*> GenerateGrid() const;
};

}  // namespace game
