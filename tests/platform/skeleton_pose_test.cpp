// Skeleton instances: world transforms, whole-skeleton flip and scale, skins, draw items.
#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonFixture.h"
#include "platform/Log.h"
#include "platform/skeleton/Skeleton.h"

using namespace engine;
using skeletontest::LoadFixture;

namespace {
constexpr float kPoseEps = 1e-4f;

std::string SpriteOf(const Skeleton& s, std::string_view slot) {
    const Slot* sl = s.FindSlot(slot);
    return sl && sl->attachment ? sl->attachment->sprite : "(none)";
}
}  // namespace

TEST(Skeleton, ChainWorldTransformsComposeParentFirstInWorldUnits) {
    // hip (0, 50) px; arm +10 px turned 90 deg; hand +20 px along the arm, scale 2; tip +5 px along
    // the hand (10 px after its scale). 100 px per unit.
    struct Case {
        const char* bone;
        Vec2 position;
        float rotation;
    };
    const Case cases[] = {
        {"root", {0, 0}, 0},        {"hip", {0, 0.5f}, 0},     {"arm", {0.1f, 0.5f}, 90},
        {"hand", {0.1f, 0.7f}, 90}, {"tip", {0.1f, 0.8f}, 90},
    };
    Skeleton s(LoadFixture());
    s.UpdateWorldTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        auto p = s.BoneWorldPosition(c.bone);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, c.position.x, kPoseEps);
        EXPECT_NEAR(p->y, c.position.y, kPoseEps);
        EXPECT_NEAR(s.FindBone(c.bone)->WorldRotation(), c.rotation, 1e-3f);
    }
    EXPECT_NEAR(s.FindBone("tip")->world.Scale().x, 0.02f, kPoseEps);
    EXPECT_FALSE(s.BoneWorldPosition("nope"));

    // A local change moves every descendant.
    s.FindBone("arm")->rotation = 0;
    s.UpdateWorldTransform();
    EXPECT_NEAR(s.BoneWorldPosition("tip")->x, 0.4f, kPoseEps);
    EXPECT_NEAR(s.BoneWorldPosition("tip")->y, 0.5f, kPoseEps);
}

TEST(Skeleton, FlipAndScaleApplyToTheWholeSkeleton) {
    struct Case {
        bool flipX;
        float scaleX, scaleY;
        Vec2 tip;
    };
    const Case cases[] = {
        {false, 1, 1, {0.1f, 0.8f}}, {true, 1, 1, {-0.1f, 0.8f}},    {false, -1, 1, {-0.1f, 0.8f}},
        {true, -1, 1, {0.1f, 0.8f}}, {false, 2, 0.5f, {0.2f, 0.4f}},
    };
    Skeleton s(LoadFixture());
    for (const Case& c : cases) {
        s.flipX = c.flipX;
        s.scaleX = c.scaleX;
        s.scaleY = c.scaleY;
        s.UpdateWorldTransform();
        EXPECT_NEAR(s.BoneWorldPosition("tip")->x, c.tip.x, kPoseEps) << c.flipX << " " << c.scaleX;
        EXPECT_NEAR(s.BoneWorldPosition("tip")->y, c.tip.y, kPoseEps) << c.flipX << " " << c.scaleX;
    }
}

TEST(Skeleton, SkinsFallBackToTheDefaultSkin) {
    struct Case {
        const char* skin;
        const char* body;
        const char* hat;
        int index;
    };
    const Case cases[] = {
        {"default", "fx/body", "(none)", -1},
        {"Blue", "fx/body_blue", "(none)", 0},
        {"Red", "fx/body", "(none)", 1},
        {"Noel", "fx/body", "fx/hat_noel", 2},
    };
    Skeleton s(LoadFixture());
    EXPECT_EQ(SpriteOf(s, "body"), "fx/body");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        ASSERT_TRUE(s.SetSkin(c.skin));
        EXPECT_EQ(SpriteOf(s, "body"), c.body);
        EXPECT_EQ(SpriteOf(s, "hat"), c.hat);
        EXPECT_EQ(SpriteOf(s, "weapon"), "fx/sword");
        EXPECT_EQ(s.skinIndex(), c.index);
        if (c.index >= 0) {
            ASSERT_TRUE(s.SetSkin("default"));
            ASSERT_TRUE(s.SetSkin(c.index));
            EXPECT_EQ(SpriteOf(s, "body"), c.body);
        }
    }

    // A bad name or index leaves the skin as it was.
    Log::Capture log;
    EXPECT_FALSE(s.SetSkin("Green"));
    EXPECT_FALSE(s.SetSkin(3));
    EXPECT_FALSE(s.SetSkin(-1));
    EXPECT_EQ(s.skin()->name, "Noel");
    EXPECT_TRUE(log.ContainsError("unknown skin \"Green\""));

    // A slot keeps the attachment it shows across a skin change.
    ASSERT_TRUE(s.SetAttachment("weapon", "axe"));
    ASSERT_TRUE(s.SetSkin("Blue"));
    EXPECT_EQ(SpriteOf(s, "weapon"), "fx/axe");
    s.SetSlotsToSetupPose();
    EXPECT_EQ(SpriteOf(s, "weapon"), "fx/sword");
    EXPECT_FALSE(s.SetAttachment("weapon", "bow"));
    EXPECT_FALSE(s.SetAttachment("shield", "axe"));
}

TEST(Skeleton, DrawItemsFollowSlotOrderAndSkipHiddenSlots) {
    Skeleton s(LoadFixture());
    s.SetSkin("Noel");
    s.color = Color(1, 1, 1, 0.5f);
    s.UpdateWorldTransform();
    auto items = s.CollectDrawItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].sprite, "fx/body");
    EXPECT_EQ(items[1].sprite, "fx/hat_noel");
    EXPECT_EQ(items[2].sprite, "fx/sword");
    EXPECT_EQ(items[1].color, Color(1, 0, 0, 128 / 255.0f * 0.5f));

    // The sword sits 5 px along the hand (10 px after the hand's scale), turned another 90 deg,
    // with its pivot at the left middle of the sprite.
    const SkeletonDrawItem& sword = items[2];
    EXPECT_NEAR(sword.world.tx, 0.1f, kPoseEps);
    EXPECT_NEAR(sword.world.ty, 0.8f, kPoseEps);
    EXPECT_NEAR(std::remainder(sword.world.RotationDeg() - 180, 360.0f), 0, 1e-3f);
    EXPECT_NEAR(sword.world.Scale().x, 0.02f, kPoseEps);
    EXPECT_EQ(sword.pivot, Vec2(0, 0.5f));
    Vec2 spritePoint = sword.world.Apply({10, 0});  // 10 px along the sprite's x axis
    EXPECT_NEAR(spritePoint.x, 0.1f - 0.2f, kPoseEps);

    // Hidden or fully transparent slots are skipped; a mirrored skeleton mirrors its sprites.
    s.SetAttachment("hat", std::nullopt);
    s.FindSlot("body")->color.a = 0;
    s.flipX = true;
    s.UpdateWorldTransform();
    s.CollectDrawItems(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].slot, 2);
    EXPECT_NEAR(items[0].world.tx, -0.1f, kPoseEps);
    EXPECT_LT(items[0].world.Determinant(), 0);

    s.SetToSetupPose();
    s.CollectDrawItems(items);
    EXPECT_EQ(items.size(), 3u);
}
