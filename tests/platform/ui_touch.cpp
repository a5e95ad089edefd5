#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"

using namespace uitest;

namespace {

class Touch : public UITest {};

TEST_F(Touch, TopmostElementTakesTheTouch) {
    // Two overlapping buttons on the first canvas, one on a second canvas made later with a lower
    // order, one on a canvas of a lower sorting layer with a high order.
    int a = 0, b = 0, low = 0, back = 0;
    MakeButton(&canvas->gameObject(), "a", {0, 0, 200, 200}, &a);
    MakeButton(&canvas->gameObject(), "b", {100, 100, 200, 200}, &b);  // later sibling: on top
    Canvas* below = MakeCanvas("below", -1);
    MakeButton(&below->gameObject(), "low", {0, 0, 400, 400}, &low);
    Canvas* background = MakeCanvas("background", 100, "Background");
    MakeButton(&background->gameObject(), "back", {0, 0, 450, 975}, &back);
    Frames();

    struct Case {
        Vec2 at;
        const char* hit;
        std::vector<int> clicks;  // a, b, low, back after the tap
    };
    const Case cases[] = {
        {{50, 50}, "a", {1, 0, 0, 0}},     {{150, 150}, "b", {1, 1, 0, 0}},  // b lies over a
        {{250, 250}, "b", {1, 2, 0, 0}},   {{350, 50}, "low", {1, 2, 1, 0}},
        {{420, 900}, "back", {1, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ui->Raycast(c.at));
        EXPECT_EQ(ui->Raycast(c.at)->name(), c.hit);
        Tap(c.at);
        EXPECT_EQ((std::vector<int>{a, b, low, back}), c.clicks) << "tap at " << c.at.x << ", " << c.at.y;
    }

    // Raising the lower canvas's order puts it on top of the first one.
    below->sortingOrder = 5;
    Frames();
    Tap({50, 50});
    EXPECT_EQ(low, 2);
    EXPECT_EQ(a, 1);
}

TEST_F(Touch, CanvasGroupsAndBlockersDecideWhoGetsIt) {
    int under = 0, over = 0;
    MakeButton(&canvas->gameObject(), "under", {0, 0, 300, 300}, &under);
    SceneObject* panel = Place(canvas, "panel", {0, 0, 300, 300});
    auto* group = panel->AddComponent<CanvasGroup>();
    Button* top = MakeButton(panel, "over", {0, 0, 150, 150}, &over);
    auto* label = SceneObject::Create("label", &top->gameObject());
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<Text>()->SetText("OK");
    Frames();

    Tap({50, 50});  // on the label: the button above it takes the click
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(UISystem::IsTouchOnUI());

    group->interactable = false;  // still blocks, no click
    Tap({50, 50});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    group->blocksRaycasts = false;  // touches pass through to what is behind
    Tap({50, 50});
    EXPECT_EQ(under, 1);

    group->blocksRaycasts = true;
    group->interactable = true;
    top->SetInteractable(false);
    Tap({50, 50});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);

    // A clear full-screen image blocks everything behind it; one without raycastTarget does not.
    SceneObject* shade = Place(canvas, "shade", {0, 0, 450, 975});
    auto* shadeImage = shade->AddComponent<ui::Image>();
    shadeImage->SetColor(Color::Clear());
    Frames();
    Tap({200, 200});
    EXPECT_EQ(under, 1);
    EXPECT_TRUE(UISystem::IsPointerOverUI());
    shadeImage->raycastTarget = false;
    Frames();
    Tap({200, 200});
    EXPECT_EQ(under, 2);
    Input::InjectTouchMove({440, 960});
    Frames();
    EXPECT_FALSE(UISystem::IsPointerOverUI());
}

TEST_F(Touch, ClickOnlyOnReleaseInsideWithPressFeedback) {
    int clicks = 0;
    Button* b = MakeButton(&canvas->gameObject(), "b", {100, 100, 100, 100}, &clicks);
    Frames();

    Input::InjectTouchDown({150, 150});
    Frames();
    EXPECT_TRUE(b->isPressed());
    EXPECT_FLOAT_EQ(b->visualScale(), 0.92f);
    EXPECT_LT(b->visualTint().r, 1.0f);
    EXPECT_EQ(clicks, 0) << "no click on the way down";

    Input::InjectTouchMove({300, 300});  // off the button: feedback off, still held
    Frames();
    EXPECT_FALSE(b->isPressed());
    Input::InjectTouchUp({300, 300});
    Frames();
    EXPECT_EQ(clicks, 0) << "released outside";

    Input::InjectTouchDown({150, 150});
    Input::InjectTouchMove({400, 400});
    Input::InjectTouchMove({160, 160});  // back in before release
    Input::InjectTouchUp({160, 160});
    Frames(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isPressed());

    // Pressed elsewhere and released on the button: no click either.
    Input::InjectTouchDown({400, 400});
    Input::InjectTouchMove({150, 150});
    Input::InjectTouchUp({150, 150});
    Frames(4);
    EXPECT_EQ(clicks, 1);

    // A listener that replaces the listeners and destroys the button is safe.
    b->onClick.AddListener([&] {
        b->onClick.RemoveAllListeners();
        Destroy(&b->gameObject());
    });
    Tap({150, 150});
    EXPECT_EQ(clicks, 2);
    Tap({150, 150});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Touch, ToggleAndSliderFollowTheTouch) {
    SceneObject* t = Place(canvas, "toggle", {0, 0, 100, 50});
    t->AddComponent<ui::Image>();
    auto* toggle = t->AddComponent<Toggle>();
    SceneObject* check = Place(t, "check", {0, 0, 50, 50});
    toggle->graphic = check->AddComponent<ui::Image>();
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    toggle->SetIsOnWithoutNotify(false);

    SceneObject* s = Place(canvas, "slider", {100, 500, 200, 40});
    s->AddComponent<ui::Image>();  // the track takes the touches
    auto* slider = s->AddComponent<Slider>();
    SceneObject* area = Place(s, "fill area", {0, 0, 0, 0});
    area->GetComponent<RectTransform>()->Stretch();
    SceneObject* fill = Place(area, "fill", {0, 0, 0, 0});
    fill->AddComponent<ui::Image>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Frames();

    Tap({25, 25});
    Tap({75, 25});
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(check->GetComponent<ui::Image>()->enabled());

    Tap({150, 520});  // a quarter along
    EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
    Drag({150, 520}, {350, 500});  // past the end: clamped to 1
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
    auto r = RectTransformUtility::ScreenRect(*slider->fillRect);
    EXPECT_NEAR(r->w, 200, 1e-3f) << "the fill follows the value";

    slider->wholeNumbers = true;
    slider->maxValue = 4;
    Tap({160, 520});  // 0.3 of 4 = 1.2 -> 1
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    Frames();
    EXPECT_NEAR(RectTransformUtility::ScreenRect(*slider->fillRect)->w, 50, 1e-3f);
}

}  // namespace
