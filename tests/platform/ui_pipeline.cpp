// The interface through the engine's render system: canvases sort with world sprites by layer,
// and interface skeleton pictures draw once, in their canvas's order.
#include <gtest/gtest.h>

#include <memory>

#include "RenderFixture.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/UI.h"

using namespace rendertest;

namespace {

// The box has its pivot at its bottom middle and hangs on the root bone, so it stands on the
// skeleton's origin. Its sprite name must match the one that SetUp registers.
const char* kPipelineRig = R"({"pixelsPerUnit": 100,
  "bones": [{"name": "root"}],
  "slots": [{"name": "box", "bone": "root", "attachment": "box"}],
  "skins": [{"name": "default", "attachments": {
    "box": {"box": {"sprite": "test/ui_pipeline_box", "pivotX": 0.5, "pivotY": 0}}}}]})";

// Runs a whole engine with render, input and interface systems, so canvases and world sprites meet
// in one picture. render_ is a plain pointer that must not be used once engine_ is reset.
class UIPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        engine_ = std::make_unique<Engine>(EngineConfig{});
        render_ = AddSmallRenderSystem(*engine_);
        ASSERT_TRUE(render_);
        engine_->AddSystem(std::make_unique<InputSystem>());
        engine_->AddSystem(std::make_unique<ui::UISystem>());
        AddMainCamera()->backgroundColor = Color::Black();
        auto box = Solid(kGreen, 20, 20);
        // Named before it is added, since the rig refers to the sprite by this name.
        box->name = "test/ui_pipeline_box";
        Sprites::Add(box);
    }
    void TearDown() override {
        // The engine goes before logging is restored, so anything logged during its shutdown stays
        // off stderr too.
        engine_.reset();
        Log::SetStderr(true);
    }
    // A reference resolution equal to the 100 x 100 screen makes one canvas unit one pixel, so the
    // rectangles in the test read as pixel positions.
    ui::Canvas* MakeCanvas(const char* layer, int order) {
        auto* c = SceneObject::Create("canvas")->AddComponent<ui::Canvas>();
        c->referenceResolution = {100, 100};
        c->sortingLayerName = layer;
        c->sortingOrder = order;
        return c;
    }
    // Takes r with y down from the parent's top-left corner. Anchored positions have y up, hence
    // the minus: {0, 50, 50, 50} is placed at (0, -50).
    ui::RectTransform* Box(SceneObject* parent, Rect r) {
        auto* rt = SceneObject::Create("box", parent)->AddComponent<ui::RectTransform>();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({r.w, r.h});
        rt->SetAnchoredPosition({r.x, -r.y});
        return rt;
    }
    ui::Image* Fill(SceneObject* parent, Rect r, Color c) {
        auto* img = Box(parent, r)->gameObject().AddComponent<ui::Image>();
        img->SetColor(c);
        return img;
    }
    engine::Image Frame() {
        engine_->RunFrame();
        render_->DrawNow();
        return render_->ReadPixels();
    }
    std::unique_ptr<Engine> engine_;
    RenderSystem* render_ = nullptr;
};

TEST_F(UIPipeline, CanvasesSortWithWorldSpritesAndSkeletonPicturesDrawOnceInOrder) {
    auto* world = SceneObject::Create("world")->AddComponent<SpriteRenderer>();
    world->sprite = Solid(kBlue, 100, 100);  // the whole screen, on "Default"
    // Both canvases have order 0 and the front one is made first, so the layer name alone has to
    // put it on top.
    ui::Canvas* front = MakeCanvas("UI", 0);
    ui::Canvas* back = MakeCanvas("Background", 0);
    Fill(&back->gameObject(), {0, 0, 50, 100}, Color::Red());
    Fill(&front->gameObject(), {50, 0, 50, 50}, Color::Red());
    // Under the front canvas: a white panel, the skeleton picture, then a black bar over its top.
    Fill(&front->gameObject(), {0, 50, 50, 50}, Color::White());
    // Siblings draw in hierarchy order, so the panel, the picture and the bar must be created in
    // this sequence.
    ui::RectTransform* pic = Box(&front->gameObject(), {0, 50, 50, 50});
    auto* graphic = pic->gameObject().AddComponent<SkeletonGraphic>();
    auto data = SkeletonData::Parse(kPipelineRig, "rig.skel.json");
    ASSERT_TRUE(data) << data.error;
    graphic->SetSkeletonData(data.data);
    Fill(&front->gameObject(), {0, 50, 50, 15}, Color::Black());

    engine::Image px = Frame();
    EXPECT_EQ(px.Pixel(20, 20), kBlue) << "a Background canvas lies under world sprites";
    EXPECT_EQ(px.Pixel(80, 20), kRed) << "a UI canvas lies over them";
    EXPECT_EQ(px.Pixel(25, 90), kGreen) << "the picture stands on its rect's bottom middle, above the panel";
    EXPECT_EQ(px.Pixel(5, 90), kWhite);
    EXPECT_EQ(px.Pixel(25, 55), kBlack) << "a later sibling covers the picture";
    // Pixels cannot tell one opaque picture from two drawn in the same place, so the draw list is
    // searched for the box's sprite by name.
    int boxes = 0;
    for (const DrawItem& item : render_->lastDrawList().items()) {
        if (const auto* s = std::get_if<DrawItem::SpriteData>(&item.data))
            boxes += s->sprite && s->sprite->name == "test/ui_pipeline_box";
    }
    EXPECT_EQ(boxes, 1);

    // Outside any canvas the render system draws the picture itself, at its own screen rect.
    pic->transform().SetParent(nullptr);
    // The bottom middle of this rect is (75, 100), so the pixel at (75, 90), which lay on the blue
    // world sprite until now, falls on the box.
    graphic->screenRect = {50, 50, 50, 50};
    px = Frame();
    EXPECT_EQ(px.Pixel(75, 90), kGreen);
}

}  // namespace
