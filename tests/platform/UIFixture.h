#pragma once
// A headless engine with input, tweens and the UI, and one overlay canvas over a 450 x 975
// screen (one canvas unit per pixel), plus helpers that place elements by screen rectangle.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineFixture.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UI.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

class UITest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng().AddSystem(std::make_unique<InputSystem>());
        ui = &eng().AddSystem(std::make_unique<UISystem>());
        eng().AddSystem(std::make_unique<TweenSystem>());
        canvas = MakeCanvas("Canvas", 0);
    }

    Canvas* MakeCanvas(const std::string& name, int order, const std::string& layer = "UI") {
        SceneObject* o = SceneObject::Create(name);
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = order;
        c->sortingLayerName = layer;
        return c;
    }

    // An element covering a screen rectangle (pixels, y down) of a full-screen parent.
    SceneObject* Place(SceneObject* parent, const std::string& name, Rect screen, Vec2 pivot = {0, 1}) {
        SceneObject* o = SceneObject::Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot(pivot);
        rt->SetSizeDelta({screen.w, screen.h});
        rt->SetAnchoredPosition({screen.x + pivot.x * screen.w, -(screen.y + (1 - pivot.y) * screen.h)});
        return o;
    }
    SceneObject* Place(Canvas* c, const std::string& name, Rect screen) {
        return Place(&c->gameObject(), name, screen);
    }

    // A button with a solid image that counts its clicks.
    Button* MakeButton(SceneObject* parent, const std::string& name, Rect screen, int* clicks) {
        SceneObject* o = Place(parent, name, screen);
        o->AddComponent<ui::Image>();
        auto* b = o->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Frames(int n = 1) { eng().RunFrames(n); }
    // A tap, and frames until it has been delivered.
    void Tap(Vec2 p) {
        Input::InjectTap(p);
        Frames(3);
    }
    void Drag(Vec2 from, Vec2 to, int steps = 8) {
        Input::InjectDrag(from, to, steps);
        Frames(steps + 4);
    }

    UISystem* ui = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace uitest
