// Orthographic camera: where world points land on screen and back.

#include <gtest/gtest.h>

#include "platform/render/CameraView.h"

using namespace engine;

namespace {

void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace

TEST(RenderCamera, KnownPointsOnScreen) {
    CameraView cam;
    cam.position = {1, 2};
    cam.orthographicSize = 5;
    cam.screenSize = {450, 975};
    float halfW = 5 * 450.0f / 975.0f;
    struct Case {
        Vec2 world, screen;
    } cases[] = {
        {{1, 2}, {225, 487.5f}},        // centre
        {{1, 7}, {225, 0}},             // top edge
        {{1, -3}, {225, 975}},          // bottom edge
        {{1 - halfW, 2}, {0, 487.5f}},  // left edge
        {{1 + halfW, 7}, {450, 0}},     // top-right corner
    };
    for (const Case& c : cases) ExpectNear(cam.WorldToScreen(c.world), c.screen);
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 97.5f);
    Rect bounds = cam.WorldBounds();
    EXPECT_NEAR(bounds.x, 1 - halfW, 1e-4f);
    EXPECT_NEAR(bounds.h, 10, 1e-4f);

    // A viewport of the lower half keeps the vertical extent in its own pixels.
    cam.viewport = {0, 0.5f, 1, 0.5f};
    ExpectNear(cam.WorldToScreen({1, 2}), {225, 731.25f});
    ExpectNear(cam.WorldToScreen({1, 7}), {225, 487.5f});
}

TEST(RenderCamera, ScreenWorldRoundTrip) {
    struct Case {
        Vec2 position;
        float size;
        Vec2 screen;
        Rect viewport;
    } cases[] = {
        {{0, 0}, 5, {450, 975}, {0, 0, 1, 1}},
        {{-3.5f, 12}, 9.75f, {540, 1170}, {0, 0, 1, 1}},
        {{100, -40}, 0.5f, {1080, 2340}, {0.1f, 0.2f, 0.5f, 0.7f}},
    };
    for (const Case& c : cases) {
        CameraView cam;
        cam.position = c.position;
        cam.orthographicSize = c.size;
        cam.screenSize = c.screen;
        cam.viewport = c.viewport;
        for (Vec2 p : {Vec2{0, 0}, Vec2{13, 977}, Vec2{449.5f, 0.25f}, Vec2{-20, 3000}}) {
            // A hundredth of a pixel: the float resolution of x = 100 at 1638 pixels per unit.
            ExpectNear(cam.WorldToScreen(cam.ScreenToWorld(p)), p, 1e-2f);
        }
        for (Vec2 w : {c.position, c.position + Vec2{1.5f, -2.25f}}) {
            ExpectNear(cam.ScreenToWorld(cam.WorldToScreen(w)), w, 1e-4f);
        }
    }
}
