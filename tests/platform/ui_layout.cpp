/*
 * Checks where rectangles end up: anchors, pivot and size delta against a parent, canvas scaling
 * to the screen, canvases placed by a camera, grid cells, and a container fitted to its content.
 * Tests build elements under the fixture's canvas, run frames where layout has to catch up, then
 * compare the result. Local rectangles have y up and are measured from the parent's pivot, while
 * screen rectangles have y down from the top-left corner. Rectangles and scales are compared
 * within small tolerances, anchored positions and offsets exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UIFixture.h"
#include "platform/render/Camera.h"

using namespace uitest;

namespace {

// Compares field by field, so a failure shows which of position or size is off, and the text in
// what tells which case it was.
void ExpectRect(Rect got, Rect want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3f) << what;
}

// The element's rectangle in its parent's local units.
Rect InParent(const RectTransform& rt) {
    // rect() is relative to the element's own pivot and the local position says where that pivot
    // is, so their sum is in parent units. A 40 x 20 element with its centre pivot at (10, 5) has
    // the rect (-20, -10, 40, 20) and gives (-10, -5, 40, 20).
    Vec3 p = rt.transform().localPosition();
    Rect r = rt.rect();
    return {p.x + r.x, p.y + r.y, r.w, r.h};
}

class Layout : public UITest {
protected:
    // Anchors and pivot keep their defaults. The expected values rely on that pivot being the
    // centre, which makes a 200 x 100 parent span -100..100 by -50..50.
    RectTransform* MakeParent(Vec2 size) {
        SceneObject* o = SceneObject::Create("parent", &canvas->gameObject());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    }
    // The delta is added to the span between the anchors: (0, 0) fills that span when stretched,
    // and (30, 30) is the whole size when both anchors coincide. The position is the pivot's
    // offset from the anchors.
    RectTransform* MakeChild(RectTransform* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 delta) {
        SceneObject* o = SceneObject::Create("child", &parent->gameObject());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(amin, amax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(delta);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
};

TEST_F(Layout, AnchorsPivotAndSizeGiveTheRectangle) {
    struct Case {
        const char* name;
        Vec2 amin, amax, pivot, pos, delta;
        Rect want;  // in the parent's units; the parent spans x -100..100, y -50..50
    };
    // Top bar: the anchors span the full width at the top edge, so the size is 200 + 0 by 0 + 20,
    // and a pivot on its own top edge at y 50 makes it cover y 30..50. Stretch inset: 200 - 20 by
    // 100 - 10, centred.
    const Case cases[] = {
        {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 5}, {40, 20}, {-10, -5, 40, 20}},
        {"lower-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 30}, {-95, -45, 30, 30}},
        {"upper-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 30}, {65, 15, 30, 30}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-100, -50, 200, 100}},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-90, -45, 180, 90}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 20}, {-100, 30, 200, 20}},
        {"quarter", {0.25f, 0}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-50, -50, 100, 50}},
    };
    RectTransform* parent = MakeParent({200, 100});
    for (const Case& c : cases) {
        // Children of earlier rows stay under the same parent, so the rows also rely on siblings
        // not affecting each other.
        RectTransform* rt = MakeChild(parent, c.amin, c.amax, c.pivot, c.pos, c.delta);
        Frames();
        ExpectRect(InParent(*rt), c.want, c.name);
        EXPECT_EQ(rt->anchoredPosition(), c.pos) << c.name;
    }
}

TEST_F(Layout, ParentResizeKeepsAnchoredPositionAndMovesAreRead) {
    RectTransform* parent = MakeParent({200, 100});
    RectTransform* corner = MakeChild(parent, {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 30});
    RectTransform* fill = MakeChild(parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Frames();
    parent->SetSizeDelta({300, 100});
    Frames();
    // The parent's right edge moves from x 100 to 150, so the pivot goes to 145 and the 30 wide
    // rectangle starts at 115.
    ExpectRect(InParent(*corner), {115, 15, 30, 30}, "corner follows the parent's edge");
    ExpectRect(InParent(*fill), {-150, -50, 300, 100}, "stretched child grows");
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-5, -5}));

    // A Transform move (a tween, a drag) is the new anchored position.
    Vec3 p = corner->transform().localPosition();
    corner->transform().SetLocalPosition({p.x - 20, p.y, 0});
    // No frame runs between the move and this read, so the anchored position has to follow the
    // transform at once: -5 - 20 = -25.
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-25, -5}));

    // Edge offsets move one corner each.
    fill->SetOffsetMin({10, 5});
    fill->SetOffsetMax({-10, -5});
    // The lower-left corner goes from (-150, -50) to (-140, -45) and the upper-right one from
    // (150, 50) to (140, 45), which leaves 280 x 90.
    ExpectRect(InParent(*fill), {-140, -45, 280, 90}, "offsets");
    EXPECT_EQ(fill->offsetMin(), (Vec2{10, 5}));
    EXPECT_EQ(fill->offsetMax(), (Vec2{-10, -5}));

    // Reparented and put at local position 0: the pivot sits on the new parent's pivot.
    RectTransform* other = MakeParent({50, 50});
    other->SetAnchoredPosition({100, 0});
    corner->transform().SetParent(&other->transform(), false);
    corner->transform().SetLocalPosition({0, 0, 0});
    Frames();
    // The frame just run must not put the element back where its old anchored position would place
    // it.
    EXPECT_EQ(corner->transform().localPosition(), (Vec3{0, 0, 0}));
    // The pivot is the upper-right corner, so at local zero the rectangle reaches from -30 to 0 on
    // both axes.
    ExpectRect(InParent(*corner), {-30, -30, 30, 30}, "reparented");
}

TEST_F(Layout, CanvasScalesTheReferenceResolutionToTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
        Vec2 canvasSize;
    };
    // The reference is 450 x 975. Match 0 takes the width ratio, match 1 the height ratio, and
    // values between blend them geometrically: at 900 x 975 the ratios are 2 and 1, so 0.5 gives
    // sqrt(2 * 1) = 1.414. The canvas size is the screen size divided by the scale, here 900 /
    // 1.414 = 636.4 wide.
    const Case cases[] = {
        {{450, 975}, 0.5f, 1, {450, 975}},
        {{900, 1950}, 0.5f, 2, {450, 975}},
        {{900, 975}, 0, 2, {450, 487.5f}},
        {{900, 975}, 1, 1, {900, 975}},
        {{900, 975}, 0.5f, 1.4142135f, {636.396f, 689.429f}},
    };
    for (const Case& c : cases) {
        // The same live canvas is reused for each row, so a frame has to run before its scale and
        // size follow the new settings.
        ui->SetScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        Frames();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        Vec2 size = canvas->rectTransform().size();
        EXPECT_NEAR(size.x, c.canvasSize.x, 1e-2f);
        EXPECT_NEAR(size.y, c.canvasSize.y, 1e-2f);
    }
}

TEST_F(Layout, CameraCanvasElementsHaveWorldPositionsUnderTheCamera) {
    CameraView cam;
    cam.position = {3, -2};
    cam.orthographicSize = 9.75f;  // 50 pixels per unit
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->SetWorldCamera(cam);
    SceneObject* icon = Place(canvas, "icon", {100, 200, 50, 40});
    Frames();
    auto corners = icon->GetComponent<RectTransform>()->worldCorners();
    // The icon was placed by its top-left corner with y down, so its bottom edge is at 200 + 40 =
    // 240. With the screen's centre at (225, 487.5), screen (100, 240) is world (3 - 125 / 50, -2
    // + 247.5 / 50) = (0.5, 2.95). Corner 0 is the lower left, corner 2 the upper right.
    Vec2 wantLowerLeft = cam.ScreenToWorld({100, 240});
    Vec2 wantUpperRight = cam.ScreenToWorld({150, 200});
    EXPECT_NEAR(corners[0].x, wantLowerLeft.x, 1e-4f);
    EXPECT_NEAR(corners[0].y, wantLowerLeft.y, 1e-4f);
    EXPECT_NEAR(corners[2].x, wantUpperRight.x, 1e-4f);
    EXPECT_NEAR(corners[2].y, wantUpperRight.y, 1e-4f);
    // And back: a world point lands where the camera shows it.
    Vec2 s = canvas->WorldToScreen(corners[2]);
    EXPECT_NEAR(s.x, 150, 1e-3f);
    EXPECT_NEAR(s.y, 200, 1e-3f);

    // Bound to a camera component, the canvas follows it as it moves and zooms.
    auto* camera = SceneObject::Create("camera")->AddComponent<Camera>();
    canvas->SetWorldCamera(*camera);
    for (float size : {5.0f, 2.5f}) {
        // The camera is bound once, outside the loop, so the second size must arrive without
        // another SetWorldCamera call.
        camera->orthographicSize = size;
        camera->transform().SetPosition({-4, 7, 0});
        Frames();
        Vec3 c = icon->GetComponent<RectTransform>()->worldCorners()[0];
        Vec2 want = camera->view().ScreenToWorld({100, 240});
        EXPECT_NEAR(c.x, want.x, 1e-4f) << size;
        EXPECT_NEAR(c.y, want.y, 1e-4f) << size;
    }
}

TEST_F(Layout, GridPlacesCellsByConstraintAlignmentAndAxis) {
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        int count;
        TextAnchor align;
        GridLayoutGroup::Axis axis;
        std::vector<Vec2> cells;  // top-left corners on screen of the five cells
    };
    using C = GridLayoutGroup::Constraint;
    using A = GridLayoutGroup::Axis;
    // Padding puts the first cell at (10, 20), and the steps are 80 + 10 = 90 across and 50 + 5 =
    // 55 down. Flexible fits three columns into the 290 left over: they take 260, four would need
    // 350. Centring shifts the whole block by half of the spare 30, so the short last row also
    // starts at x 25. Five cells in two rows need three columns; the start axis decides whether
    // they fill across or down.
    const Case cases[] = {
        {"flexible", C::Flexible, 0, TextAnchor::UpperLeft, A::Horizontal,
         {{10, 20}, {100, 20}, {190, 20}, {10, 75}, {100, 75}}},
        {"two columns", C::FixedColumnCount, 2, TextAnchor::UpperLeft, A::Horizontal,
         {{10, 20}, {100, 20}, {10, 75}, {100, 75}, {10, 130}}},
        {"two rows", C::FixedRowCount, 2, TextAnchor::UpperLeft, A::Horizontal,
         {{10, 20}, {100, 20}, {190, 20}, {10, 75}, {100, 75}}},
        {"centred", C::Flexible, 0, TextAnchor::UpperCenter, A::Horizontal,
         {{25, 20}, {115, 20}, {205, 20}, {25, 75}, {115, 75}}},
        {"columns first", C::FixedRowCount, 2, TextAnchor::UpperLeft, A::Vertical,
         {{10, 20}, {10, 75}, {100, 20}, {100, 75}, {190, 20}}},
    };
    for (const Case& c : cases) {
        SceneObject* g = Place(canvas, "grid", {0, 0, 300, 400});
        auto* grid = g->AddComponent<GridLayoutGroup>();
        grid->cellSize = {80, 50};
        grid->spacing = {10, 5};
        grid->padding = {10, 0, 20, 0};
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        grid->childAlignment = c.align;
        grid->startAxis = c.axis;
        std::vector<RectTransform*> cells;
        // Six cells are made because the third is switched off below, leaving the five that the
        // table lists.
        for (int i = 0; i < 6; ++i) {
            // The pivot of a cell does not change where it goes.
            SceneObject* cell = Place(g, "cell", {0, 0, 1, 1}, i % 2 ? Vec2{0.5f, 0.5f} : Vec2{0, 1});
            cells.push_back(cell->GetComponent<RectTransform>());
        }
        cells[2]->gameObject().SetActive(false);  // inactive cells take no place
        // Dropped from the list as well, so that index i still matches the table's position i.
        cells.erase(cells.begin() + 2);
        Frames();
        for (size_t i = 0; i < cells.size(); ++i) {
            auto r = RectTransformUtility::ScreenRect(*cells[i]);
            ASSERT_TRUE(r);
            EXPECT_NEAR(r->x, c.cells[i].x, 1e-3f) << c.name << " cell " << i;
            EXPECT_NEAR(r->y, c.cells[i].y, 1e-3f) << c.name << " cell " << i;
            EXPECT_NEAR(r->w, 80, 1e-3f);
            EXPECT_NEAR(r->h, 50, 1e-3f);
        }
        // Without this the grids of earlier rows would pile up on the canvas.
        Destroy(g);
        Frames();
    }
}

TEST_F(Layout, ContentSizeFitterGrowsWithTheGrid) {
    SceneObject* g = Place(canvas, "content", {0, 0, 300, 10});
    auto* grid = g->AddComponent<GridLayoutGroup>();
    grid->cellSize = {80, 50};
    grid->spacing = {10, 5};
    grid->padding = {10, 0, 20, 10};
    g->AddComponent<ContentSizeFitter>();
    auto* rt = g->GetComponent<RectTransform>();
    struct Case {
        int cells;
        float height;
    };
    // The height is the padding 20 + 10, plus 50 for each row and 5 between rows. Three columns
    // fit, so 4 cells make two rows, 30 + 100 + 5 = 135, and 7 make three, 30 + 150 + 10 = 190.
    // With no cells just the padding remains.
    const Case cases[] = {{0, 30}, {1, 80}, {3, 80}, {4, 135}, {7, 190}};
    // Cells add up from one row of the table to the next, so the counts there must not decrease.
    int made = 0;
    for (const Case& c : cases) {
        for (; made < c.cells; ++made) Place(g, "cell", {0, 0, 1, 1});
        Frames();
        EXPECT_NEAR(rt->size().y, c.height, 1e-3f) << c.cells << " cells";
        auto r = RectTransformUtility::ScreenRect(*rt);
        EXPECT_NEAR(r->y, 0, 1e-3f) << "grows downwards from its top-left anchor";
    }
}

}  // namespace
