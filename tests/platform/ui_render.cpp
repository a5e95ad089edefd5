#include <gtest/gtest.h>

#include <memory>

#include "UIFixture.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"

using namespace uitest;

namespace {

constexpr Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// The UI drawn on a 100 x 100 headless display.
class UIRender : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        DisplayConfig config;
        config.width = config.height = 100;
        std::string error;
        display = Display::Create(config, &error);
        ASSERT_TRUE(display) << error;
        renderer = std::make_unique<Renderer>(*display);
        ui->SetScreenSize({100, 100});
        canvas->referenceResolution = {100, 100};
    }
    ui::Image* Box(SceneObject* parent, Rect r, Color c) {
        auto* img = Place(parent, "box", r)->AddComponent<ui::Image>();
        img->SetColor(c);
        return img;
    }
    engine::Image Frame() {
        Frames();
        DrawList list;
        ui->AppendTo(list);
        display->BeginFrame(Color::Black());
        CameraView view;
        view.screenSize = {100, 100};
        renderer->Draw(list, view);
        display->EndFrame();
        return display->ReadPixels();
    }
    std::unique_ptr<Display> display;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(UIRender, SortingOrderThenHierarchyDecideWhatIsOnTop) {
    Canvas* later = MakeCanvas("later", -1);
    later->referenceResolution = {100, 100};
    Box(&canvas->gameObject(), {0, 0, 60, 60}, Color::Red());
    Box(&canvas->gameObject(), {30, 30, 60, 60}, Color::Green());  // later sibling: above red
    Box(&later->gameObject(), {0, 0, 100, 100}, Color::Blue());    // made later, lower order
    engine::Image px = Frame();
    EXPECT_EQ(px.Pixel(10, 10), kRed);
    EXPECT_EQ(px.Pixel(45, 45), kGreen);
    EXPECT_EQ(px.Pixel(95, 5), kBlue);

    later->sortingOrder = 1;
    px = Frame();
    EXPECT_EQ(px.Pixel(10, 10), kBlue);
    EXPECT_EQ(px.Pixel(45, 45), kBlue);

    later->sortingLayerName = "Background";  // a lower sorting layer beats any order
    later->sortingOrder = 1000;
    px = Frame();
    EXPECT_EQ(px.Pixel(10, 10), kRed);
}

TEST_F(UIRender, MasksClipAndGroupsFadeTheirSubtree) {
    SceneObject* view = Place(canvas, "view", {20, 20, 40, 40});
    view->AddComponent<RectMask2D>();
    Box(view, {-20, -20, 100, 100}, Color::Green());  // spills out of the view on every side
    SceneObject* faded = Place(canvas, "faded", {70, 70, 30, 30});
    auto* group = faded->AddComponent<CanvasGroup>();
    Box(faded, {0, 0, 30, 30}, Color::White());
    engine::Image px = Frame();
    EXPECT_EQ(px.Pixel(40, 40), kGreen);
    EXPECT_EQ(px.Pixel(10, 40), kBlack);
    EXPECT_EQ(px.Pixel(65, 40), kBlack);
    EXPECT_EQ(px.Pixel(80, 80), (Rgba8{255, 255, 255, 255}));

    group->alpha = 0.5f;
    px = Frame();
    EXPECT_NEAR(px.Pixel(80, 80).r, 128, 2);
    group->alpha = 0;
    px = Frame();
    EXPECT_EQ(px.Pixel(80, 80), kBlack);
}

}  // namespace
