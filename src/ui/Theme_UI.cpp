/*
 * Switches listed scene objects on or off by theme, applying the scene's current theme whenever
 * the component is enabled.
 */
#include "ui/Theme_UI.h"

#include "game/BaseScene.h"

#include "platform/scene/SceneObject.h"
#include "ui/SpriteManager.h"

namespace game {

void Theme_UI::SetActive(bool isActive) { gameObject().SetActive(isActive); }

void Theme_UI::Apply(Theme current) {
    // References that resolve to nothing are skipped. An object listed under two themes keeps the
    // state the later entry gives it.
    for (const ThemeItems& items : themeObjectsList)
        for (const auto& r : items.listObjects)
            if (engine::SceneObject* o = r.Get()) o->SetActive(items.theme == current);
}

void Theme_UI::OnEnable() { Apply(BaseScene::theme); }

void Theme_UI::RemapRefs(const engine::RefRemap& remap) {
    for (ThemeItems& items : themeObjectsList) remap.Remap(items.listObjects);
}

}  // namespace game
