#pragma once
// The animated pictures and the small shared parts of the hero, bonus and unit screens: a hero's
// interface skeleton kept per hero under a place (hidden and reused, never made twice), the
// title ribbon of a panel, and a video or gold mark on a button.
//
//     HeroPicture::Show(spawnedHeros, heroTf, ItemID::Danh_Gan_3, skin, AnimID::UI, 10);
//
// Pictures play on real time, so they move while a popup has stopped game time.

#include <map>
#include <string>

#include "battle/characters/AnimID.h"
#include "board/ItemID.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

using SpawnedHeros = std::map<ItemID, engine::Ref<engine::SkeletonGraphic>>;

struct HeroPicture {
    // Hides every picture of `spawned`, then shows the hero's (skin set, set-up pose) or makes it
    // under `place` at its origin, scale 1, last among its siblings. Null when the hero has no
    // interface skeleton (logged by the loader).
    static engine::SkeletonGraphic* Show(SpawnedHeros& spawned, engine::ui::RectTransform* place, ItemID heroID,
                                         int skinIdx, AnimID animID, int animIdx);
    // The skin of a unit shown on a popup: 2 in the Noel theme, else 1.
    static int ThemeSkin();
    // A ribbon with a title across the top edge of a panel; returns the title text.
    static engine::ui::Text* Ribbon(engine::SceneObject* panel, std::string title, float width = 340);
    // Dark text for the light panels.
    static engine::ui::Text* PanelText(engine::ui::RectTransform* rt, std::string text, float size);
};

}  // namespace game
