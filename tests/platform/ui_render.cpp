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

namespace {

// A 40 x 20 page: the sprite's region is its left half, opaque red on the left and clear on the
// right; the right half is opaque blue, another sprite's pixels that must never show.
SpritePtr HalfRedSprite() {
    engine::Image page(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) page.SetPixel(x, y, x < 10 ? kRed : x >= 20 ? kBlue : Rgba8{0, 0, 0, 0});
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "half";
    sprite->texture = std::make_shared<engine::Image>(std::move(page));
    sprite->region = {0, 0, 20, 20};
    sprite->pixelSize = {20, 20};
    return sprite;
}

}  // namespace

TEST_F(UIRender, ASilhouetteFillsTheSpritesShapeWithTheImagesColour) {
    SpritePtr sprite = HalfRedSprite();
    // Drawn at its own size (the plain copy), scaled and turned (the headless resampler).
    struct Case {
        const char* name;
        float size, degrees;
    } cases[] = {{"native", 20, 0}, {"scaled", 60, 0}, {"turned", 60, 90}};
    const Color light(0.2f, 0.8f, 1.0f, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Place(&canvas->gameObject(), "icon", {20, 20, c.size, c.size}, {0.5f, 0.5f});
        o->transform().SetLocalRotation(c.degrees);
        auto* img = o->AddComponent<ui::Image>();
        img->SetSprite(sprite);
        img->SetColor(light);
        // Points a quarter in from the shape's edges (turned 90 degrees, the left half is on top).
        float q = c.size / 4;
        Vec2 centre{20 + c.size / 2, 20 + c.size / 2};
        Vec2 inShape = c.degrees == 0 ? Vec2{centre.x - q, centre.y} : Vec2{centre.x, centre.y + q};
        Vec2 outShape = c.degrees == 0 ? Vec2{centre.x + q, centre.y} : Vec2{centre.x, centre.y - q};
        auto at = [](const engine::Image& px, Vec2 p) {
            return px.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };

        engine::Image tinted = Frame();
        Rgba8 dark = at(tinted, inShape);
        EXPECT_NEAR(dark.r, 51, 2) << "a tint multiplies: red stays red";
        EXPECT_EQ(dark.g, 0);
        EXPECT_EQ(dark.b, 0);
        img->silhouette = true;
        engine::Image shadow = Frame();
        Rgba8 filled = at(shadow, inShape);
        EXPECT_NEAR(filled.r, 51, 2);
        EXPECT_NEAR(filled.g, 204, 2);
        EXPECT_NEAR(filled.b, 255, 2);
        EXPECT_EQ(at(shadow, outShape), kBlack) << "the clear part stays clear";
        // Nothing of the page's other sprite (its blue would fill with the colour too), anywhere.
        int covered = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) covered += shadow.Pixel(x, y).g > 100;
        EXPECT_NEAR(covered, c.size * c.size / 2, c.size * 2) << "only the red half is filled";
        engine::Destroy(o);
        Frames();
    }
}
