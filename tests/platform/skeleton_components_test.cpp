// Skeleton components in a running engine: clocks, bone positions through the object, bone
// followers, copies and the once-per-process data cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "SkeletonFixture.h"
#include "platform/Time.h"
#include "platform/skeleton/BoneFollower.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonDataCache.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/skeleton/SpineUtils.h"

using namespace engine;
using enginetest::EngineTest;
using skeletontest::LoadFixture;

namespace {

// Tolerance for positions, angles and scales; clock checks use a looser 1e-3 because they add up
// many frame steps.
constexpr float kEps = 1e-4f;

class SkeletonComponents : public EngineTest {
protected:
    // The time scale is global and outlives a test, so a test that stops or slows the game clock
    // must not pass that on to the next one.
    void TearDown() override {
        Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    // Makes an object with a skeleton playing the given clip. The clip name is set before the data
    // because SetSkeletonData is what starts it; the tests below call it again whenever they
    // change a starting value.
    SkeletonAnimation* MakeUnit(const char* name, const char* clip = "idle") {
        SceneObject* o = SceneObject::Create(name);
        auto* anim = o->AddComponent<SkeletonAnimation>();
        anim->startingAnimation = clip;
        anim->SetSkeletonData(LoadFixture());
        return anim;
    }
};

}  // namespace

TEST_F(SkeletonComponents, AdvanceOnGameTimeOrRealTime) {
    // 30 frames at 1/60 s; the game clock stopped, slowed or normal; some skeletons on real time.
    struct Case {
        float gameScale;
        bool realTime;
        float componentScale;
        double expected;
    };
    // Thirty frames are 0.5 s, multiplied by the component's scale and, unless the skeleton runs
    // on real time, by the game's scale. The last row ignores the game's 0.5 and gives 0.5 * 2 =
    // 1.0.
    const Case cases[] = {
        {1, false, 1, 0.5}, {0, false, 1, 0}, {0, true, 1, 0.5}, {0.5f, false, 1, 0.25}, {0.5f, true, 2, 1.0},
    };
    for (const Case& c : cases) {
        SkeletonAnimation* a = MakeUnit("u");
        a->useRealTime = c.realTime;
        a->timeScale = c.componentScale;
        Time::SetTimeScale(c.gameScale);
        eng().RunFrames(30);
        EXPECT_NEAR(a->state()->GetCurrent(0)->trackTime(), c.expected, 1e-3)
            << c.gameScale << " " << c.realTime << " " << c.componentScale;
        // The unit is removed and one more frame run before the next case, which starts with a new
        // unit whose clock is at zero.
        Destroy(&a->gameObject());
        eng().RunFrame();
    }
}

TEST_F(SkeletonComponents, BonePositionsAndDrawItemsGoThroughTheObject) {
    SkeletonAnimation* a = MakeUnit("u", "");
    a->transform().SetLocalPosition({2, 1, 3});
    a->transform().SetLocalScale({-1, 1, 1});  // facing left
    // The tip is at (10, 80) art pixels, or (0.1, 0.8) units at 100 pixels per unit. The mirrored
    // object turns that into (-0.1, 0.8), and adding its position gives (1.9, 1.8) with the
    // object's own z of 3.
    auto tip = a->BoneWorldPosition("tip");
    ASSERT_TRUE(tip);
    EXPECT_NEAR(tip->x, 1.9f, kEps);
    EXPECT_NEAR(tip->y, 1.8f, kEps);
    EXPECT_NEAR(tip->z, 3, kEps);
    EXPECT_FALSE(a->BoneWorldPosition("nope"));

    std::vector<SkeletonDrawItem> items;
    a->CollectWorldDrawItems(items);
    ASSERT_EQ(items.size(), 2u);  // the hat exists only in the seasonal skin
    EXPECT_NEAR(items[1].world.tx, 1.9f, kEps);
    // A negative determinant means the matrix mirrors, so the object's flip has reached the draw
    // item and not just its position.
    EXPECT_LT(items[1].world.Determinant(), 0);
}

TEST_F(SkeletonComponents, BoneFollowerCopiesOnlyTheBonePosition) {
    SkeletonAnimation* a = MakeUnit("unit", "attack");
    a->transform().SetLocalPosition({1, 0, 0});
    SceneObject* fx = SceneObject::Create("fx");
    // Depth, rotation and scale get unusual values so that a follower that copied more than x and
    // y would be caught by the checks below.
    fx->transform().SetLocalPosition({0, 0, 5});
    fx->transform().SetLocalRotation(30);
    fx->transform().SetLocalScale({-1, 1, 1});
    auto* follower = fx->AddComponent<BoneFollower>();
    ASSERT_TRUE(follower->SetBone(*a, "hand"));
    // No frame has run yet: SetBone itself puts the object on the bone, at the unit's x of 1 plus
    // the hand's 0.1.
    EXPECT_NEAR(fx->transform().position().x, 1.1f, kEps);

    // The attack swings the arm from straight up to the right: the hand follows it.
    eng().RunFrames(30);
    Vec3 hand = *a->BoneWorldPosition("hand");
    Vec3 p = fx->transform().position();
    EXPECT_NEAR(p.x, hand.x, kEps);
    EXPECT_NEAR(p.y, hand.y, kEps);
    // This proves that the hand really moved, from 1.1 to 1.3. Without it, a hand and a follower
    // that both stood still would pass the two checks above.
    EXPECT_NEAR(hand.x, 1.3f, kEps);
    EXPECT_NEAR(p.z, 5, kEps);
    EXPECT_NEAR(fx->transform().rotation(), 30, kEps);
    EXPECT_NEAR(fx->transform().localScale().x, -1, kEps);

    // Once the skeleton is gone the follower stays where it was.
    Destroy(&a->gameObject());
    eng().RunFrames(2);
    // Follow reports false when its skeleton is gone. The comparison below uses the hand position
    // copied before the unit was destroyed.
    EXPECT_FALSE(follower->Follow());
    EXPECT_NEAR(fx->transform().position().x, hand.x, kEps);

    Log::Capture log;
    SkeletonAnimation* b = MakeUnit("other");
    EXPECT_FALSE(follower->SetBone(*b, "tail"));
    EXPECT_TRUE(log.ContainsError("no bone \"tail\""));
}

TEST_F(SkeletonComponents, CopiesGetTheirOwnSkeletonAndFollowersTheirOwnUnit) {
    SkeletonAnimation* a = MakeUnit("template", "idle");
    a->initialSkinName = "Noel";
    // MakeUnit has already built the skeleton, so the same data is set again to rebuild it with
    // the new starting skin.
    a->SetSkeletonData(a->skeleton()->dataPtr());
    // The follower's object is a child of the unit, so copying the unit copies it too.
    SceneObject* fx = SceneObject::Create("fx", &a->gameObject());
    fx->AddComponent<BoneFollower>()->SetBone(*a, "tip");
    // The template's clock moves on first; otherwise the copy's track time of 0 would not show
    // that it starts afresh.
    eng().RunFrames(10);

    SceneObject* copy = Instantiate(a->gameObject());
    auto* b = copy->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(b && b->valid());
    EXPECT_NE(b->skeleton(), a->skeleton());
    EXPECT_EQ(b->skeleton()->skin()->name, "Noel");
    EXPECT_EQ(b->state()->GetCurrent(0)->trackTime(), 0);
    // Changing the copy's skin must leave the template's alone, which would fail if both shared
    // one skeleton.
    b->skeleton()->SetSkin("Blue");
    EXPECT_EQ(a->skeleton()->skin()->name, "Noel");

    auto* follower = copy->transform().GetChild(0)->gameObject().GetComponent<BoneFollower>();
    ASSERT_TRUE(follower);
    // A reference that points inside the copied tree is redirected to the matching component of
    // the copy, not left on the template.
    EXPECT_EQ(follower->skeletonAnimation.Get(), b);
}

TEST_F(SkeletonComponents, CacheLoadsEachFileOnceAndReportsFailuresOnce) {
    auto dir = std::filesystem::temp_directory_path() / "gl_skeleton_cache_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Fixture.skel.json") << skeletontest::kFixtureJson;
    std::ofstream(dir / "Broken.skel.json") << R"({"bones": []})";
    // The folder belongs to the whole process, so the old one is remembered here and put back at
    // the end.
    const auto previous = SkeletonDataCache::folder();
    SkeletonDataCache::SetFolder(dir);

    auto first = SkeletonDataCache::Get("Fixture");
    ASSERT_TRUE(first);
    // Getting the very same pointer shows that the second request did not build new data.
    EXPECT_EQ(SkeletonDataCache::Get("Fixture"), first);
    EXPECT_EQ(SpineUtils::GetBoneNames(*first).size(), 5u);

    {
        Log::Capture log;
        EXPECT_FALSE(SkeletonDataCache::Get("Broken"));
        EXPECT_FALSE(SkeletonDataCache::Get("Broken"));
        EXPECT_FALSE(SkeletonDataCache::Get("Missing"));
        EXPECT_FALSE(SkeletonDataCache::Get("../Fixture"));
        // Four failing requests give three errors: "Broken" is asked for twice but reported once.
        EXPECT_EQ(log.errorCount(), 3u);
        EXPECT_TRUE(log.ContainsError("Broken.skel.json: bones: expected a non-empty array"));
        EXPECT_TRUE(log.ContainsError("Missing.skel.json"));
    }

    // A component named after a cached skeleton loads it when it wakes; templates do not wake.
    auto tmpl = SceneObject::CreateDetached("template");
    tmpl->AddComponent<SkeletonAnimation>()->skeletonName = "Fixture";
    EXPECT_FALSE(tmpl->GetComponent<SkeletonAnimation>()->valid());
    auto* live = Instantiate(*tmpl)->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(live->valid());
    // The component shares the data already in the cache instead of loading its own.
    EXPECT_EQ(live->skeleton()->dataPtr(), first);

    SkeletonDataCache::SetFolder(previous);
    std::filesystem::remove_all(dir);
}

TEST_F(SkeletonComponents, ListenersMayReplaceOrRemoveTheSkeletonTheyListenTo) {
    SkeletonAnimation* a = MakeUnit("u", "attack");
    auto data = a->skeleton()->dataPtr();
    // The listener replaces the skeleton while the old one's state is still calling it. It holds
    // the data by value, so the data outlives the skeleton being replaced.
    a->state()->OnComplete([a, data](const TrackEntry&) {
        a->startingAnimation = "idle";
        a->SetSkeletonData(data);
    });
    // One second is enough for the attack, which lasts less than 0.9 s, to complete and hand over
    // to idle.
    eng().RunFrames(60);
    ASSERT_TRUE(a->valid());
    EXPECT_EQ(a->state()->GetCurrent(0)->animation().name, "idle");

    // The listener goes on the state of the replaced skeleton, so it is fetched again here.
    // ClearTracks ends the idle entry, which calls the listener, which removes the skeleton in the
    // middle of that call.
    a->state()->OnEnd([a](const TrackEntry&) { a->SetSkeletonData(std::shared_ptr<const SkeletonData>()); });
    a->ClearTracks();
    EXPECT_FALSE(a->valid());
    // The component must also get through ordinary frames with no skeleton at all.
    eng().RunFrames(2);
}

TEST_F(SkeletonComponents, InterfacePicturesSitInTheirScreenRectAndRunOnRealTime) {
    SceneObject* o = SceneObject::Create("hero picture");
    auto* g = o->AddComponent<SkeletonGraphic>();
    g->startingAnimation = "idle";
    g->SetSkeletonData(LoadFixture());
    g->screenRect = {100, 200, 50, 80};  // origin at the bottom middle: (125, 280)

    struct Case {
        Vec3 scale;
        float pixelScale;
        Vec2 tip;  // the tip bone is at (10, 80) art pixels
    };
    // Screen y grows downwards, so height is subtracted from the origin. The second row gives 125
    // - 10 * 1.4 = 111 and 280 - 80 * 1.4 = 168; the third, at half size, gives 125 + 5 = 130 and
    // 280 - 40 = 240.
    const Case cases[] = {
        {{1, 1, 1}, 1, {135, 200}}, {{-1.4f, 1.4f, 1}, 1, {111, 168}}, {{1, 1, 1}, 0.5f, {130, 240}}};
    for (const Case& c : cases) {
        o->transform().SetLocalScale(c.scale);
        g->pixelScale = c.pixelScale;
        const Bone& tip = *g->skeleton()->FindBone("tip");
        Vec2 p = g->ScreenMatrix().Apply(tip.WorldPosition());
        EXPECT_NEAR(p.x, c.tip.x, 1e-3f) << c.scale.x << " " << c.pixelScale;
        EXPECT_NEAR(p.y, c.tip.y, 1e-3f) << c.scale.x << " " << c.pixelScale;
    }
    std::vector<SkeletonDrawItem> items;
    g->CollectScreenDrawItems(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(g->sortingLayerName, "UI");

    // Paused game, moving picture; touches pass through unless asked for.
    Time::SetTimeScale(0);
    eng().RunFrames(30);
    // No frame ran earlier in this test, so the whole 0.5 s comes from these thirty frames with
    // the game clock stopped.
    EXPECT_NEAR(g->state()->GetCurrent(0)->trackTime(), 0.5, 1e-3);
    EXPECT_FALSE(g->HitTest({125, 250}));
    g->raycastTarget = true;
    // The same point is tried with the flag off and on. It lies inside the rect, which spans x 100
    // to 150 and y 200 to 280, while (10, 10) lies outside it.
    EXPECT_TRUE(g->HitTest({125, 250}));
    EXPECT_FALSE(g->HitTest({10, 10}));
}
