/*
 * Checks the UI helpers against a real canvas with known dimensions. The fixture starts an engine
 * with the UI system, hangs a 100 by 50 label under a camera-space canvas and runs one frame
 * before the tests measure it. The tests then place the label over world points, edit its edge
 * offsets and turn sprites into images, with log output captured for the error check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/GameObjectUtil.h"
#include "core/NameTables.h"
#include "core/RectTransformUtil.h"
#include "core/SpriteExtensions.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UI.h"

using namespace engine;
using namespace game;

namespace {

class UIUtil : public ::testing::Test {
protected:
    void SetUp() override {
        // Stderr output is a global switch, so TearDown has to turn it back on for later tests.
        // The capture is created before the engine and released after it, which keeps it in place
        // during engine start and shutdown.
        Log::SetStderr(false);
        log = std::make_unique<Log::Capture>();
        eng = std::make_unique<Engine>();
        eng->AddSystem(std::make_unique<ui::UISystem>());
        SceneObject* c = SceneObject::Create("canvas");
        canvas = c->AddComponent<ui::Canvas>();
        // The view is 2 * 4.875 = 9.75 units high, and 975 pixels over 9.75 units make 100 pixels
        // per unit.
        camera.orthographicSize = 4.875f;  // 100 pixels per unit
        canvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
        canvas->SetWorldCamera(camera);
        SceneObject* r = SceneObject::Create("label", c);
        rect = r->AddComponent<ui::RectTransform>();
        rect->SetSizeDelta({100, 50});
        eng->RunFrame();
    }
    void TearDown() override {
        eng.reset();
        log.reset();
        Log::SetStderr(true);
    }
    std::unique_ptr<Log::Capture> log;
    std::unique_ptr<Engine> eng;
    CameraView camera;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* rect = nullptr;
};

// The screen centre is (225, 487.5) and screen y grows downwards, so an offset of one unit up
// subtracts 100. A point at 1.7 units lands at 395, and half the label's width reaches 445 of 450.
// Points outside are pulled back along their direction from the centre: 0.999 of the free 175
// pixels is 174.825, applied to both axes for the diagonal case.
TEST_F(UIUtil, SetCanvasPosFollowsThePointOrPinsToTheBorder) {
    struct Case {
        Vec3 target, offset;
        bool onScreen;
        Vec2 screen;  // where the rectangle's pivot lands
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true, {225, 487.5f}},
        {{1, 0, 0}, {0, 1, 0}, true, {325, 387.5f}},
        {{1.7f, 0, 0}, {0, 0, 0}, true, {395, 487.5f}},                // just fits
        {{10, 0, 0}, {0, 0, 0}, false, {225 + 174.825f, 487.5f}},      // off to the right
        {{-10, 10, 0}, {0, 0, 0}, false, {50.175f, 487.5f - 174.825f}},  // off the upper left
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the call does not
        // write it.
        bool onScreen = !c.onScreen;
        GameObjectUtil::SetCanvasPos(c.target, c.offset, camera, *canvas, *rect, onScreen);
        EXPECT_EQ(onScreen, c.onScreen) << c.target.x << ", " << c.target.y;
        Vec2 s = canvas->WorldToScreen(rect->transform().position());
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << c.target.x << ", " << c.target.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << c.target.x << ", " << c.target.y;
    }
}

TEST_F(UIUtil, EdgeOffsetsReadAndWriteAsTheLayoutShowsThem) {
    // The rectangle must span its parent first, so that the four offsets measure inset from the
    // canvas edges. Positive values shrink it on every side: the width loses 10 + 30 and the
    // height 20 + 40.
    rect->Stretch();
    RectTransformUtil::SetLeft(*rect, 10);
    RectTransformUtil::SetBottom(*rect, 20);
    RectTransformUtil::SetRight(*rect, 30);
    RectTransformUtil::SetTop(*rect, 40);
    EXPECT_FLOAT_EQ(RectTransformUtil::GetLeft(*rect), 10);
    EXPECT_FLOAT_EQ(RectTransformUtil::GetBottom(*rect), 20);
    EXPECT_FLOAT_EQ(RectTransformUtil::GetRight(*rect), 30);
    EXPECT_FLOAT_EQ(RectTransformUtil::GetTop(*rect), 40);
    Vec2 canvasSize = canvas->rectTransform().size();
    EXPECT_FLOAT_EQ(rect->size().x, canvasSize.x - 40);
    EXPECT_FLOAT_EQ(rect->size().y, canvasSize.y - 60);

    MySortingLayer::SetSortingLayer(*canvas, SortingLayerID::Foreground, 50);
    EXPECT_EQ(canvas->sortingLayerName, "Foreground");
    EXPECT_EQ(canvas->sortingOrder, 50);
}

TEST_F(UIUtil, ToTexture2DCopiesPartsAndReportsMissingSprites) {
    auto page = std::make_shared<engine::Image>(4, 2, Rgba8{1, 2, 3, 255});
    page->SetPixel(2, 0, {9, 9, 9, 255});
    auto whole = Sprite::FromImage(page, "whole");
    EXPECT_EQ(SpriteExtensions::ToTexture2D(whole), page) << "a whole-texture sprite gives its texture";
    Sprite part = *whole;
    part.region = {2, 0, 2, 2};
    part.pixelSize = {2, 2};
    auto copy = SpriteExtensions::ToTexture2D(&part);
    // The region starts at (2, 0), so the marked page pixel becomes the first pixel of the copy.
    ASSERT_EQ(copy->width(), 2);
    EXPECT_EQ(copy->Pixel(0, 0), (Rgba8{9, 9, 9, 255}));

    auto empty = SpriteExtensions::ToTexture2D(nullptr);
    EXPECT_EQ(empty->width(), 100);
    EXPECT_EQ(empty->height(), 100);
    EXPECT_EQ(empty->Pixel(50, 50).a, 0);
    EXPECT_TRUE(log->Contains("Thiếu ảnh kiếm tra lại item"));
}

}  // namespace
