/*
 * Builds a board by emitting one slot per cell from the content pool, then positioning, naming and
 * parenting it. Cells that fail are skipped, so an index in the result matches a cell only when
 * none failed.
 */
#include "board/RectangularSquareGridGenerator.h"

#include <algorithm>
#include <string>

#include "board/Slot.h"
#include "board/ContentPoolable.h"
#include "platform/Log.h"

namespace game {

std::vector<Slot*> RectangularSquareGridGenerator::GenerateGrid() const {
    std::vector<Slot*> slots;
    // Each side is clamped separately, since two negative sizes would multiply to a positive
    // count.
    slots.reserve(static_cast<size_t>(std::max(Width, 0) * std::max(Height, 0)));
    for (int32_t c = 0; c < Width; ++c) {
        for (int32_t r = 0; r < Height; ++r) {
            Item* item = ContentPoolable::Emit(slotID);
            Slot* slot = item ? item->GetComponent<Slot>() : nullptr;
            if (!slot) {
                engine::Log::Error("The template emitted for ", EnumUtil::ToString(slotID),
                                   " is not a Slot; cell ", c, "x", r, " is left out");
                if (item) item->Kill();
                continue;
            }
            // Must precede GetBounds(): the row sets the side, which picks the sprite that the
            // cell size is measured from.
            slot->SetPosition({c, r});
            slot->gameObject().SetName("Slot_" + std::to_string(c) + "x" + std::to_string(r));
            engine::Vec3 cell = slot->GetBounds();
            slot->transform().SetPosition(
                {cell.x * static_cast<float>(c), cell.y * static_cast<float>(r), 0});
            slots.push_back(slot);
            if (CellsParent) slot->transform().SetParent(&CellsParent->transform(), true);
        }
    }
    return slots;
}

}  // namespace game
