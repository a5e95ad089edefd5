// Skeletons through the render system: pivots, bone turns, mirrors, sorting between skeletons and
// the upright screen path of interface pictures, checked on the pixels of a headless frame.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonAnimation.h"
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
    return Sprite::FromPixels(20, 20, std::move(px), "test/skeleton_quadrant");
}

// One bone "arm" with two slots: the quadrant (pivot at its bottom-left corner) and a green square.
const char* kRig = R"({"pixelsPerUnit": 100,
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "box", "bone": "arm", "attachment": "box"}, {"name": "lid", "bone": "arm", "attachment": "lid"},
            {"name": "gone", "bone": "arm", "attachment": "gone"}],
  "skins": [{"name": "default", "attachments": {
    "box": {"box": {"sprite": "test/skeleton_quadrant", "pivotX": 0, "pivotY": 0}},
    "lid": {"lid": {"sprite": "test/skeleton_green", "x": 10, "y": 10}},
    "gone": {"gone": {"sprite": "test/skeleton_missing"}}}}]})";

class SkeletonDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        engine_ = std::make_unique<Engine>(EngineConfig{});
        render_ = AddSmallRenderSystem(*engine_);
        ASSERT_TRUE(render_);
        AddMainCamera();
        Sprites::Add(Quadrant());
        auto green = Solid(kGreen);
        green->name = "test/skeleton_green";
        Sprites::Add(green);
        auto r = SkeletonData::Parse(kRig, "rig.skel.json");
        ASSERT_TRUE(r) << r.error;
        data_ = r.data;
    }
    void TearDown() override {
        engine_.reset();
        Log::SetStderr(true);
    }
    // A skeleton showing only the named slots.
    template <class T = SkeletonAnimation>
    T* Make(const char* name, std::initializer_list<const char*> shown) {
        auto* a = SceneObject::Create(name)->AddComponent<T>();
        a->SetSkeletonData(data_);
        for (const char* slot : {"box", "lid", "gone"})
            if (std::find_if(shown.begin(), shown.end(),
                             [&](const char* s) { return std::string(s) == slot; }) == shown.end())
                a->skeleton()->SetAttachment(slot, std::nullopt);
        return a;
    }
    Image Frame() {
        engine_->RunFrame();
        return render_->ReadPixels();
    }
    std::unique_ptr<Engine> engine_;
    RenderSystem* render_ = nullptr;
    std::shared_ptr<const SkeletonData> data_;
};

}  // namespace

TEST_F(SkeletonDrawing, PartsLandWhereTheirBonesAndObjectPutThem) {
    // The red quadrant's centre is 5 art pixels right and up of the sprite's pivot, the bone.
    struct Case {
        const char* what;
        float rotation;
        bool flipX;
        float scaleY;
        Vec3 objectScale;
        Vec2 red;  // screen pixel expected red
    };
    const Case cases[] = {
        {"plain", 0, false, 1, {1, 1, 1}, {55, 45}},
        {"skeleton mirrored", 0, true, 1, {1, 1, 1}, {45, 45}},
        {"object mirrored", 0, false, 1, {-1, 1, 1}, {45, 45}},
        {"bone turned 180", 180, false, 1, {1, 1, 1}, {45, 55}},
        {"upside down", 0, false, -1, {1, 1, 1}, {55, 55}},
        {"mirrored twice", 0, true, 1, {-1, 1, 1}, {55, 45}},
    };
    SkeletonAnimation* a = Make("unit", {"box", "gone"});
    Log::Capture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->skeleton()->FindBone("arm")->rotation = c.rotation;
        a->skeleton()->flipX = c.flipX;
        a->skeleton()->scaleY = c.scaleY;
        a->skeleton()->UpdateWorldTransform();
        a->transform().SetLocalScale(c.objectScale);
        Image frame = Frame();
        const Vec2 probes[] = {{55, 45}, {45, 45}, {45, 55}, {55, 55}, {55, 35}, {65, 45}};
        for (Vec2 q : probes) {
            Rgba8 p = frame.Pixel(static_cast<int>(q.x), static_cast<int>(q.y));
            if (q == c.red)
                EXPECT_EQ(p, kRed) << q.x << "," << q.y;
            else
                EXPECT_NE(p, kRed) << q.x << "," << q.y;
        }
    }
    // A missing sprite is named once and skipped; the rest still draws.
    EXPECT_TRUE(log.ContainsError("test/skeleton_missing"));
}

TEST_F(SkeletonDrawing, SkeletonsSortByLayerAndOrderAndKeepTheirPartsTogether) {
    // a's box covers x 50..70; b stands 10 px right, its green lid over its own box (x 60..80).
    SkeletonAnimation* a = Make("a", {"box"});
    SkeletonAnimation* b = Make("b", {"box", "lid"});
    b->transform().SetLocalPosition({0.1f, 0, 0});
    struct Case {
        const char* aLayer;
        int aOrder;
        const char* bLayer;
        int bOrder;
        Rgba8 overlap;  // where both draw: green when b is on top, a's blue otherwise
    };
    const Case cases[] = {
        {"Character", 0, "Character", 1, kGreen},
        {"Character", 2, "Character", 1, kBlue},
        {"Foreground", 0, "Character", 9, kBlue},
        {"Character", 0, "Background", 5, kBlue},
    };
    for (const Case& c : cases) {
        a->sortingLayerName = c.aLayer;
        a->sortingOrder = c.aOrder;
        b->sortingLayerName = c.bLayer;
        b->sortingOrder = c.bOrder;
        Image frame = Frame();
        EXPECT_EQ(frame.Pixel(65, 45), c.overlap) << c.aLayer << c.aOrder << " " << c.bLayer << c.bOrder;
        EXPECT_EQ(frame.Pixel(55, 45), kRed);
        EXPECT_EQ(frame.Pixel(75, 45), kGreen);
    }
}

TEST_F(SkeletonDrawing, InterfacePicturesDrawUprightInTheirScreenRect) {
    auto* g = Make<SkeletonGraphic>("picture", {"box"});
    g->screenRect = {0, 0, 40, 80};  // skeleton origin at the rect's bottom middle: (20, 80)
    Image frame = Frame();
    EXPECT_EQ(frame.Pixel(25, 75), kRed);
    EXPECT_EQ(frame.Pixel(25, 65), kBlue);
    EXPECT_EQ(frame.Pixel(35, 75), kBlue);
    ASSERT_FALSE(render_->lastDrawList().empty());
    EXPECT_EQ(render_->lastDrawList().items()[0].params.space, DrawSpace::Screen);

    // Mirrored through the object's scale, twice the size.
    g->transform().SetLocalScale({-2, 2, 1});
    frame = Frame();
    EXPECT_EQ(frame.Pixel(10, 70), kRed);
    EXPECT_EQ(frame.Pixel(10, 50), kBlue);
}
