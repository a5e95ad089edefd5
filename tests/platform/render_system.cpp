// The render system over scenes: renderer components, sorting groups, cameras, skeletons.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/render/TextRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonAnimation.h"

using namespace rendertest;

namespace {

// Gives each test its own engine, a small render system and a main camera. Tests build scene
// objects, run a frame and check single pixels of the result.
class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        // The engine has to exist before the render system is added to it. A failed assertion
        // below ends the set-up and the test body is skipped, but TearDown still runs.
        engine_ = std::make_unique<Engine>(EngineConfig{});
        render_ = AddSmallRenderSystem(*engine_);
        ASSERT_TRUE(render_);
        camera_ = AddMainCamera();
        camera_->backgroundColor = Color::FromBytes(10, 20, 30);
    }
    void TearDown() override {
        // The engine goes first, so whatever it logs while shutting down stays off stderr as well.
        engine_.reset();
        Log::SetStderr(true);
    }
    // The position is in world units and the size in pixels of the picture. The sprite is assigned
    // directly, so no art has to be loaded.
    SpriteRenderer* Square(const char* name, Rgba8 colour, Vec3 at, int size = 20,
                           SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Solid(colour, size, size);
        return r;
    }
    // Runs a whole engine frame before reading back, so a property changed by a test shows up in
    // the next call and not in an image already taken.
    Image Frame() {
        engine_->RunFrame();
        return render_->ReadPixels();
    }
    std::unique_ptr<Engine> engine_;
    RenderSystem* render_ = nullptr;
    Camera* camera_ = nullptr;
    // Must equal the camera's background colour from SetUp, or the checks for empty pixels fail.
    const Rgba8 kBackground{10, 20, 30, 255};
};

}  // namespace

// The steps build on each other: every change stays in force for the checks after it.
TEST_F(RenderSystemTest, RenderersSortByLayerOrderGroupAndTreeOrder) {
    SpriteRenderer* red = Square("red", kRed, {0, 0, 0});
    SpriteRenderer* blue = Square("blue", kBlue, {0, 0, 0});
    EXPECT_EQ(Frame().Pixel(50, 50), kBlue);  // later in the tree
    red->sortingOrder = 1;
    EXPECT_EQ(Frame().Pixel(50, 50), kRed);
    // Red keeps its order of 1, so blue can win only through its layer.
    blue->sortingLayerName = "Foreground";
    EXPECT_EQ(Frame().Pixel(50, 50), kBlue);

    // A group below blue holds green with a huge order: the group's order decides.
    SceneObject* group = SceneObject::Create("group");
    // Green's own UI layer and order 1000 would put it on top if they counted outside the group.
    group->AddComponent<SortingGroup>()->sortingLayerName = "Character";
    SpriteRenderer* green = Square("green", kGreen, {0, 0, 0}, 20, group);
    green->sortingLayerName = "UI";
    green->sortingOrder = 1000;
    EXPECT_EQ(Frame().Pixel(50, 50), kBlue);
    group->GetComponent<SortingGroup>()->sortingLayerName = "UI";
    EXPECT_EQ(Frame().Pixel(50, 50), kGreen);

    // Inactive objects and disabled renderers draw nothing.
    group->SetActive(false);
    // Switching off the group object also hides green, its child, which leaves blue above red.
    EXPECT_EQ(Frame().Pixel(50, 50), kBlue);
    blue->SetEnabled(false);
    // Moving red by 0.3 units takes it from x = 50 to x = 80 and uncovers the centre.
    red->gameObject().transform().SetPosition({0.3f, 0, 0});
    Image frame = Frame();
    EXPECT_EQ(frame.Pixel(50, 50), kBackground);
    EXPECT_EQ(frame.Pixel(80, 50), kRed);
}

TEST_F(RenderSystemTest, CameraMapsWorldAndScreen) {
    // The view is centred on (2, 1) at 100 pixels per unit. Blue lies 0.3 right and 0.3 up, so it
    // lands on 50 + 30 = 80 and, as screen y runs downwards, 50 - 30 = 20.
    camera_->transform().SetPosition({2, 1, -10});
    Square("at camera", kRed, {2, 1, 0});
    Square("up right", kBlue, {2.3f, 1.3f, 0}, 10);
    Image frame = Frame();
    EXPECT_EQ(frame.Pixel(50, 50), kRed);
    EXPECT_EQ(frame.Pixel(80, 20), kBlue);
    EXPECT_EQ(Screen::size(), Vec2(100, 100));
    Vec3 world = camera_->ScreenToWorldPoint({80, 20, 0});
    EXPECT_NEAR(world.x, 2.3f, 1e-4f);
    EXPECT_NEAR(world.y, 1.3f, 1e-4f);
    Vec3 screen = camera_->WorldToScreenPoint({2.3f, 1.3f, 0});
    EXPECT_NEAR(screen.x, 80, 1e-3f);
    EXPECT_NEAR(screen.y, 20, 1e-3f);

    // The tagged camera is the main one, whatever the order.
    Camera* other = SceneObject::Create("other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera_);
    // An inactive camera doesn't count even when tagged, so the untagged one takes over; with that
    // disabled too, main() gives null.
    camera_->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), other);
    other->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Black rather than kBackground, because the background colour belongs to a camera.
    EXPECT_EQ(Frame().Pixel(50, 50), kBlack);  // no camera: no world, black screen
}

TEST_F(RenderSystemTest, LinesAndWorldText) {
    SceneObject* o = SceneObject::Create("line");
    // The first line ignores this offset, since its points are world positions: y = 0.3 falls on
    // pixel row 20. The child's line does move with it.
    o->transform().SetPosition({0.2f, 0, 0});
    auto* line = o->AddComponent<LineRenderer>();
    line->positions = {{-0.4f, 0.3f, 0}, {0.4f, 0.3f, 0}};
    line->width = 0.06f;
    line->color = Color::Red();
    auto* local = SceneObject::Create("local", o)->AddComponent<LineRenderer>();
    local->useWorldSpace = false;
    local->positions = {{0, -0.1f, 0}, {0, -0.4f, 0}};  // follows the object: x = 0.2
    local->width = 0.06f;
    local->color = Color::Blue();
    SceneObject* t = SceneObject::Create("label");
    t->transform().SetPosition({0, 0, 0});
    auto* text = t->AddComponent<TextRenderer>();
    text->text = "<color=#00FF00>OO</color>";
    text->style.size = 0.3f;
    text->size = {1, 0.4f};
    Image frame = Frame();
    EXPECT_EQ(frame.Pixel(30, 20), kRed);
    EXPECT_EQ(frame.Pixel(70, 75), kBlue);
    // Where the local line would be if its points were read as world positions.
    EXPECT_EQ(frame.Pixel(50, 75), kBackground);
    int green = 0;
    for (int x = 20; x < 80; ++x) {
        Rgba8 p = frame.Pixel(x, 50);
        // Adds one for each clearly green pixel. An edge pixel half covered by a letter has a
        // green value near 137 over this background and is left out.
        green += p.g > 200 && p.r < 60;
    }
    EXPECT_GT(green, 6);
}

TEST_F(RenderSystemTest, SkeletonsDrawTheirPartsInSlotOrder) {
    const AtlasLoadResult& art = Sprites::LoadContent();
    ASSERT_GT(art.loaded, 0);
    SceneObject* unit = SceneObject::Create("unit");
    auto* skeleton = unit->AddComponent<SkeletonAnimation>();
    // Starts after the art is loaded, so it sees only messages from setting up and drawing the
    // skeleton.
    Log::Capture log;
    ASSERT_TRUE(skeleton->SetSkeletonData("Danh_Gan_1"));
    // The unit stands on its origin; look at it from a camera a little above.
    camera_->transform().SetPosition({0, 0.4f, -10});
    camera_->orthographicSize = 0.6f;
    Image frame = Frame();
    int drawn = 0;
    for (int y = 0; y < 100; ++y) {
        // Counts all pixels that differ from the background; more than 300 of the 10,000 must,
        // which shows that a figure was drawn but not which parts.
        for (int x = 0; x < 100; ++x) drawn += !(frame.Pixel(x, y) == kBackground);
    }
    EXPECT_GT(drawn, 300);
    EXPECT_FALSE(log.ContainsError("Missing sprite"));
    // Hidden behind a sprite of a higher order, then in front of it.
    SpriteRenderer* wall = Square("wall", kRed, {0, 0.4f, 0}, 140);
    // The wall is centred where the camera looks, so it covers pixel (50, 50). Skeleton and sprite
    // renderers compare by the same sorting order.
    wall->sortingOrder = 1;
    frame = Frame();
    EXPECT_EQ(frame.Pixel(50, 50), kRed);
    skeleton->sortingOrder = 2;
    frame = Frame();
    // Only rules out the wall's red, so the check doesn't depend on the colour of the art at that
    // spot.
    EXPECT_NE(frame.Pixel(50, 50), kRed);
}
