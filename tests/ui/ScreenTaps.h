#pragma once
// What a screen test taps and looks for: the centre of a shown button on the screen, and the
// popup of an id while it is shown and not closing.

#include <optional>

#include "game/PopupID.h"
#include "platform/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "ui/PopupManager.h"

namespace uitest {

inline std::optional<engine::Vec2> ButtonCentre(engine::ui::Button* b) {
    if (!b || !b->gameObject().activeInHierarchy()) return std::nullopt;
    auto r = engine::ui::RectTransformUtility::ScreenRect(*engine::ui::RectTransform::Of(b->gameObject()));
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

template <class T>
T* ShownPopup(game::PopupID id) {
    game::PopupManager* m = game::PopupManager::Instance();
    auto* p = m ? dynamic_cast<T*>(m->GetPopup(id)) : nullptr;
    return p && p->isShown() && !p->isClosing ? p : nullptr;
}

}  // namespace uitest
