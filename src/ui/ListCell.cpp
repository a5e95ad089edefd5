/*
 * Attaches the cell before resetting its local pose, so the reset is relative to the list; a null
 * parent keeps the current one.
 */
#include "ui/ListCell.h"

namespace game {

void PlaceListCell(engine::SceneObject& cell, engine::ui::RectTransform* parent) {
    engine::Transform& t = cell.transform();
    if (parent) t.SetParent(&parent->transform(), false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetLocalRotation(0);
    cell.SetActive(true);
}

}  // namespace game
