#include <gtest/gtest.h>

#include <vector>

#include "UIFixture.h"

using namespace uitest;

namespace {

// A list of ten 100-unit cells in a 300 x 400 viewport at screen (50, 100).
class Scroll : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        SceneObject* view = Place(canvas, "viewport", {50, 100, 300, 400});
        view->AddComponent<ui::Image>();
        list = view->AddComponent<ScrollRect>();
        SceneObject* c = SceneObject::Create("content", view);
        auto* rt = c->AddComponent<RectTransform>();
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({0, 0});
        rt->SetAnchoredPosition({0, 0});
        auto* grid = c->AddComponent<GridLayoutGroup>();
        grid->cellSize = {300, 100};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 1;
        c->AddComponent<ContentSizeFitter>();
        for (int i = 0; i < 10; ++i) {
            Button* b = MakeButton(c, "cell", {0, 0, 1, 1}, nullptr);
            b->onClick.AddListener([this, i] { clicked.push_back(i); });
        }
        list->content = rt;
        content = rt;
        Frames();
    }
    float y() const { return content->anchoredPosition().y; }
    // Holds the touch down and moves it by dy screen pixels in steps of one frame each.
    void Pull(Vec2 at, float dy, int steps = 10) {
        Input::InjectTouchDown(at);
        Frames();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectTouchMove({at.x, at.y + dy * i / steps});
            Frames();
        }
    }
    void Release() {
        Input::InjectTouchUp(Input::touchPosition());
        Frames();
    }

    ScrollRect* list = nullptr;
    RectTransform* content = nullptr;
    std::vector<int> clicked;
};

TEST_F(Scroll, DragMovesTheContentAndInertiaCarriesItOn) {
    EXPECT_NEAR(content->size().y, 1000, 1e-3f);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
    Pull({200, 400}, -200);  // finger up by 200: the list follows it
    // It follows the finger from where the drag began (the first 20 pixel step).
    EXPECT_NEAR(y(), 180, 1e-3f);
    Release();
    float atRelease = y();
    EXPECT_GT(list->velocity(), 100);
    Frames(30);
    EXPECT_GT(y(), atRelease + 20) << "glides on";
    eng().RunUntil([&] { return list->velocity() == 0; }, 600);
    EXPECT_EQ(list->velocity(), 0);
    EXPECT_GE(y(), 0);
    EXPECT_LE(y(), 600 + 1e-3f);
    EXPECT_TRUE(clicked.empty()) << "a drag is no click";
}

TEST_F(Scroll, PullPastTheEndSpringsBackOrStops) {
    Pull({200, 200}, 200);  // pull down at the top
    EXPECT_LT(y(), -10) << "shows a stretch";
    EXPECT_GT(y(), -190) << "less than the finger moved";
    Release();
    eng().RunUntil([&] { return y() > -0.01f && list->velocity() == 0; }, 120);
    EXPECT_NEAR(y(), 0, 0.01f);

    list->movementType = ScrollRect::MovementType::Clamped;
    Pull({200, 200}, 200);
    EXPECT_NEAR(y(), 0, 1e-3f);
    Release();

    list->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(y(), 600, 1e-3f);
    list->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(y(), 0, 1e-3f);
}

TEST_F(Scroll, CellsClickWhenTappedAndOnlyInsideTheViewport) {
    Tap({200, 150});  // first cell
    Tap({200, 480});  // fourth cell, near the bottom edge
    EXPECT_EQ(clicked, (std::vector<int>{0, 3}));
    // The fifth cell lies below the viewport at screen y 500..600: clipped away, no touch.
    EXPECT_EQ(ui->Raycast({200, 550}), nullptr);
    Tap({200, 550});
    EXPECT_EQ(clicked, (std::vector<int>{0, 3}));
    // Scrolled by one cell it is inside and takes the tap.
    list->movementType = ScrollRect::MovementType::Clamped;
    content->SetAnchoredPosition({0, 100});
    Frames();
    Tap({200, 450});
    EXPECT_EQ(clicked, (std::vector<int>{0, 3, 4}));
    // The list's drawing is clipped to the viewport.
    for (const DrawItem& item : ui->drawList().items()) {
        if (std::holds_alternative<DrawItem::RectData>(item.data) && item.params.clip) {
            EXPECT_EQ(*item.params.clip, (Rect{50, 100, 300, 400}));
        }
    }
}

}  // namespace
