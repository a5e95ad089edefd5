#pragma once
// Pooled cells of the screens' scroll lists (cards, heroes, shop, collection): each is taken from
// the pool, laid under the list's content and filled by its screen; the list's grid places it.

#include <string_view>

#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace game {

// Lays a cell under a list's content: at its origin, unscaled, unturned, shown.
void PlaceListCell(engine::SceneObject& cell, engine::ui::RectTransform* parent);

// A pooled copy of template `id` as its T, laid under `parent`. When the template gives no T the
// copy goes back, one error line names the list (`list`, e.g. "The shop") and the id, and the
// answer is nullptr: the screen goes on without that cell.
template <class T>
T* EmitListCell(ItemID id, engine::ui::RectTransform* parent, std::string_view list) {
    Item* item = ContentPoolable::Emit(id);
    T* cell = item ? item->gameObject().GetComponent<T>() : nullptr;
    if (!cell) {
        if (item) item->Kill();
        engine::Log::Error(list, " has no cell template for ", EnumUtil::ToString(id), "; the cell is left out");
        return nullptr;
    }
    PlaceListCell(cell->gameObject(), parent);
    return cell;
}

}  // namespace game
