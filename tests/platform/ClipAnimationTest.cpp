/*
 * Checks keyframe curves by themselves and then a clip that poses a tree of scene objects. Each
 * curve names its target by a path from the player's own object, which is why a copied tree moves
 * separately from the original.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/Time.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/scene/SceneObject.h"

using namespace engine;

TEST(AnimationCurve, LinearBetweenKeysAndHeldOutside) {
    AnimationCurve c{"", AnimatedProperty::Rotation, {{0.5f, 10}, {1, 20}, {2, 0}}};
    struct Case {
        float t, value;
    };
    // 0.75 is halfway from 10 to 20, hence 15; before the first key and after the last, the end
    // values hold.
    const Case cases[] = {{0, 10}, {0.5f, 10}, {0.75f, 15}, {1, 20}, {1.5f, 10}, {2, 0}, {9, 0}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.value) << k.t;
    EXPECT_EQ(AnimationCurve{}.Evaluate(1), 0.0f);
}

class ClipAnimationTest : public enginetest::EngineTest {};

TEST_F(ClipAnimationTest, PosesItsOwnTreeAndCopiesPoseTheirs) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Swing";
    clip->length = 1;
    clip->loop = true;
    // An empty path means the player's own object. The path "Missing" matches no child and must
    // not disturb the other curves.
    clip->curves = {{"Arm/Hand", AnimatedProperty::ScaleY, {{0, 1}, {1, 3}}},
                    {"", AnimatedProperty::PositionY, {{0, 0}, {1, 4}}},
                    {"Missing", AnimatedProperty::PositionX, {{0, 7}}}};
    SceneObject* root = SceneObject::Create("Sign");
    SceneObject* hand = SceneObject::Create("Hand", SceneObject::Create("Arm", root));
    auto* player = root->AddComponent<ClipAnimation>();
    player->AddClip(clip, "Swing");
    player->AddClip(nullptr, "Nothing");
    EXPECT_EQ(player->stateCount(), 1u);
    EXPECT_FALSE(player->Play("Nothing"));

    SceneObject* copy = Instantiate(*root);
    ASSERT_TRUE(player->Play("Swing"));
    auto* copyPlayer = copy->GetComponent<ClipAnimation>();
    copyPlayer->Play("Swing");
    copyPlayer->SetTime("Swing", 1.25f);  // a loop: a quarter into its second cycle
    // Time 1.25 wraps to 0.25, so the scale is 1 + 0.25 * 2 = 1.5.
    EXPECT_FLOAT_EQ(copy->transform().Find("Arm/Hand")->localScale().y, 1.5f);
    EXPECT_FLOAT_EQ(hand->transform().localScale().y, 1.0f);

    eng().RunFrames(30);
    EXPECT_NEAR(root->transform().localPosition().y, 2, 0.1);
    EXPECT_NEAR(player->GetState("Swing")->time, 0.5, 0.02);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->GetState("Swing")->time, 0.0f);
}
