#pragma once
// What a screen test taps and looks for: the centre of a shown button on the screen, a tap on it,
// and the popup of an id while it is shown and not closing.

#include <gtest/gtest.h>

#include <optional>

#include "game/PopupID.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/input/Input.h"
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

// Taps a shown button's centre as a finger would, then runs three frames; a button that is not on
// the screen fails the test.
inline void TapButton(engine::Engine& engine, engine::ui::Button* b) {
    std::optional<engine::Vec2> p = ButtonCentre(b);
    ASSERT_TRUE(p) << "the button is on the screen";
    engine::Input::InjectTap(*p);
    engine.RunFrames(3);
}

template <class T>
T* ShownPopup(game::PopupID id) {
    game::PopupManager* m = game::PopupManager::Instance();
    auto* p = m ? dynamic_cast<T*>(m->GetPopup(id)) : nullptr;
    return p && p->isShown() && !p->isClosing ? p : nullptr;
}

}  // namespace uitest
