#pragma once
// Theme_UI: objects that belong to one theme (the Noel decorations, the normal ones). When the
// component is enabled every listed object is shown exactly when its entry's theme is the
// scene's theme (BaseScene::theme).

#include <vector>

#include "game/Theme.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace game {

struct ThemeItems {
    Theme theme = Theme::Normal;
    std::vector<engine::Ref<engine::SceneObject>> listObjects;
};

class Theme_UI : public engine::ComponentT<Theme_UI> {
public:
    std::vector<ThemeItems> themeObjectsList;

    // Shows or hides the component's own object.
    void SetActive(bool isActive);
    // Shows the objects of that theme and hides the others.
    void Apply(Theme current);

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
