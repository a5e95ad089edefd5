// Skeleton sprites through the renderer: pivots, bone turns, mirrors and the upright screen path,
// checked on the pixels of a headless frame.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonDrawing.h"
#include "platform/skeleton/SkeletonGraphic.h"

using namespace rendertest;

namespace {

// 20 x 20 art pixels, red in its bottom-left quadrant and blue elsewhere: any flip or turn moves
// the red quadrant.
std::shared_ptr<Sprite> Quadrant() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            Rgba8 c = (x < 10 && y >= 10) ? kRed : kBlue;
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    return Sprite::FromPixels(20, 20, std::move(px), "test/quadrant");
}

const char* kRig = R"({"pixelsPerUnit": 100,
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "box", "bone": "arm", "attachment": "box"}, {"name": "gone", "bone": "arm", "attachment": "gone"}],
  "skins": [{"name": "default", "attachments": {
    "box": {"box": {"sprite": "test/quadrant", "pivotX": 0, "pivotY": 0}},
    "gone": {"gone": {"sprite": "test/missing"}}}}]})";

}  // namespace

TEST_F(RenderFixture, SkeletonSpritesLandWhereTheirBonesPutThem) {
    auto data = SkeletonData::Parse(kRig, "rig.skel.json");
    ASSERT_TRUE(data) << data.error;
    SpriteAtlas atlas;
    atlas.Add(Quadrant());
    SkeletonSprites sprites;
    sprites.SetAtlas(&atlas);

    // 100 px per unit, world origin at the screen centre (50, 50). The sprite's pivot is its
    // bottom-left corner on the arm bone; the red quadrant's centre is 5 px right and 5 px up.
    struct Case {
        const char* what;
        float rotation;
        bool flipX;
        float scaleY;
        bool screen;
        Vec2 red;  // screen pixel expected red
    };
    const Case cases[] = {
        {"plain", 0, false, 1, false, {55, 45}},        {"mirrored", 0, true, 1, false, {45, 45}},
        {"turned 180", 180, false, 1, false, {45, 55}}, {"upside down", 0, false, -1, false, {55, 55}},
        {"on screen", 0, false, 1, true, {55, 45}},
    };
    Log::Capture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Skeleton s(data.data);
        s.FindBone("arm")->rotation = c.rotation;
        s.flipX = c.flipX;
        s.scaleY = c.scaleY;
        s.UpdateWorldTransform();
        std::vector<SkeletonDrawItem> items;
        s.CollectDrawItems(items);
        DrawParams params;
        if (c.screen) {
            // Screen pixels, y down, 100 per unit, origin at (50, 50).
            params.space = DrawSpace::Screen;
            for (auto& item : items) item.world = Mat3{100, 0, 0, -100, 50, 50} * item.world;
        }
        list.Clear();
        sprites.Submit(list, items, params);
        EXPECT_EQ(list.size(), 1u);  // the missing sprite is skipped
        Image frame = Frame();
        const Vec2 quads[] = {{55, 45}, {45, 45}, {45, 55}, {55, 55}, {55, 35}, {65, 45}};
        for (Vec2 q : quads) {
            Rgba8 p = frame.Pixel(static_cast<int>(q.x), static_cast<int>(q.y));
            if (q == c.red)
                EXPECT_EQ(p, kRed) << q.x << "," << q.y;
            else
                EXPECT_NE(p, kRed) << q.x << "," << q.y;
        }
    }
    EXPECT_TRUE(log.ContainsError("test/missing"));
}

TEST_F(RenderFixture, SkeletonComponentsDrawThroughTheirObjectOnTheirLayerAndOrder) {
    Engine eng;
    auto data = SkeletonData::Parse(kRig, "rig.skel.json");
    ASSERT_TRUE(data) << data.error;
    SpriteAtlas atlas;
    atlas.Add(Quadrant());
    auto green = Solid(kGreen);
    green->name = "test/missing";  // the second slot's sprite, here present and green
    atlas.Add(green);

    auto* a = SceneObject::Create("a")->AddComponent<SkeletonAnimation>();
    a->SetSkeletonData(data.data);
    a->skeleton()->SetAttachment("gone", std::nullopt);
    auto* b = SceneObject::Create("b")->AddComponent<SkeletonAnimation>();
    b->SetSkeletonData(data.data);
    b->skeleton()->SetAttachment("box", std::nullopt);
    b->transform().SetLocalPosition({0.1f, 0.1f, 0});  // green covers screen x 50..70, y 30..50

    struct Case {
        const char* aLayer;
        int aOrder;
        const char* bLayer;
        int bOrder;
        Rgba8 at55x45;
    };
    const Case cases[] = {
        {"Character", 0, "Character", 1, kGreen},
        {"Character", 2, "Character", 1, kRed},
        {"Foreground", 0, "Character", 9, kRed},
    };
    for (const Case& c : cases) {
        a->sortingLayerName = c.aLayer;
        a->sortingOrder = c.aOrder;
        b->sortingLayerName = c.bLayer;
        b->sortingOrder = c.bOrder;
        list.Clear();
        a->Draw(list, atlas);
        b->Draw(list, atlas);
        EXPECT_EQ(Frame().Pixel(55, 45), c.at55x45) << c.aLayer << c.aOrder << " " << c.bLayer << c.bOrder;
    }

    // Facing left through the object's scale, moved right: the red quadrant mirrors around x 0.3.
    b->gameObject().SetActive(false);
    a->transform().SetLocalPosition({0.3f, 0, 0});
    a->transform().SetLocalScale({-1, 1, 1});
    list.Clear();
    a->Draw(list, atlas);
    Image frame = Frame();
    EXPECT_EQ(frame.Pixel(75, 45), kRed);
    EXPECT_EQ(frame.Pixel(65, 45), kBlue);

    // An interface picture draws upright in its screen rect: origin at the rect's bottom middle.
    auto* g = SceneObject::Create("picture")->AddComponent<SkeletonGraphic>();
    g->SetSkeletonData(data.data);
    g->skeleton()->SetAttachment("gone", std::nullopt);
    g->screenRect = {0, 0, 40, 80};  // origin (20, 80)
    list.Clear();
    g->Draw(list, atlas);
    frame = Frame();
    EXPECT_EQ(frame.Pixel(25, 75), kRed);
    EXPECT_EQ(frame.Pixel(25, 65), kBlue);
    EXPECT_EQ(list.items()[0].params.space, DrawSpace::Screen);
}
