// Hero pictures: skin and variant clamping, real or game time, touches ignored.

#include <gtest/gtest.h>

#include <set>

#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "platform/EngineFixture.h"

using namespace game;

namespace {

class SpineGraphicUtilsTest : public enginetest::EngineTest {
protected:
    // Danh_Xa_1: skins Azure, Verdant, Noel; Idle variants "idle" and "idle2"; one Attack.
    const CharacterData& Archer() {
        const CharacterData* unit = CharacterDataManager::Instance().Find(ItemID::Danh_Xa_1);
        EXPECT_TRUE(unit) << CharacterDataManager::InstanceError();
        return *unit;
    }
    // Returns the name of the animation on track 0, or an empty string for a null graphic or an
    // empty track. The set-up pose check further down relies on that empty result.
    static std::string Clip(engine::SkeletonGraphic* g) {
        const engine::TrackEntry* t = g ? std::as_const(*g).state()->GetCurrent(0) : nullptr;
        return t ? t->animation().name : "";
    }
};

TEST_F(SpineGraphicUtilsTest, SkinAndVariantAreClampedToTheLists) {
    // skin and variant are what the caller asks for, skinName and clip what must come out after
    // clamping. Skin -3 ends at index 0, Azure; skin 9 ends at index 2, Noel. Attack has a single
    // clip, so variant 3 falls back to it.
    struct Case {
        int skin;
        AnimID anim;
        int variant;
        const char* skinName;
        const char* clip;
    } cases[] = {
        {-3, AnimID::Idle, -5, "Azure", "idle"},  {0, AnimID::Idle, 0, "Azure", "idle"},
        {1, AnimID::Idle, 1, "Verdant", "idle2"}, {2, AnimID::Idle, 7, "Noel", "idle2"},
        {9, AnimID::Attack, 3, "Noel", "attack"}, {1, AnimID::Victory, 10, "Verdant", "victory"},
    };
    const CharacterData& archer = Archer();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.skin) + "/" + std::to_string(c.variant));
        engine::SkeletonGraphic* g = SpineGraphicUtils::Spawn(archer, c.skin, c.anim, c.variant, nullptr);
        ASSERT_TRUE(g && g->skeleton());
        EXPECT_EQ(g->skeleton()->skin()->name, c.skinName);
        EXPECT_EQ(Clip(g), c.clip);
        // Attack and Victory rows pass through here too, so a picture loops whatever animation it
        // shows.
        EXPECT_TRUE(std::as_const(*g).state()->GetCurrent(0)->loop);
        EXPECT_TRUE(g->useRealTime);
        EXPECT_FALSE(g->raycastTarget);
    }
}

TEST_F(SpineGraphicUtilsTest, ByIdOnRealOrGameTimeAndRandomVariant) {
    engine::SceneObject* parent = engine::SceneObject::Create("heroTf");
    engine::SkeletonGraphic* shown = SpineGraphicUtils::Spawn(ItemID::Danh_Xa_1, 1, AnimID::Idle, 5, &parent->transform());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->transform().parent(), &parent->transform());
    EXPECT_EQ(Clip(shown), "idle2");
    EXPECT_TRUE(shown->useRealTime);

    // Sets drop repeats, so 40 spawns reduce to the distinct clips seen. With a last argument of 0
    // that is "idle" alone; with 1 both idle variants must turn up, and if they are equally
    // likely, 40 draws practically cannot miss one.
    std::set<std::string> first, random;
    for (int i = 0; i < 40; ++i) {
        engine::SkeletonGraphic* g = SpineGraphicUtils::SpawnRandomAnim(ItemID::Danh_Xa_1, 1, AnimID::Idle, nullptr, 0);
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->useRealTime);
        first.insert(Clip(g));
        random.insert(Clip(SpineGraphicUtils::SpawnRandomAnim(ItemID::Danh_Xa_1, 1, AnimID::Idle, nullptr, 1)));
    }
    EXPECT_EQ(first, (std::set<std::string>{"idle"}));
    EXPECT_EQ(random, (std::set<std::string>{"idle", "idle2"}));

    // A missing animation kind shows the set-up pose; an unknown hero makes nothing.
    engine::SkeletonGraphic* posed = SpineGraphicUtils::Spawn(ItemID::Danh_Xa_1, 1, AnimID::Skill, 0, nullptr);
    // The graphic is still created here: its track stays empty and the error names the missing
    // kind. The unknown id below gives null instead.
    ASSERT_TRUE(posed);
    EXPECT_EQ(Clip(posed), "");
    EXPECT_TRUE(log().ContainsError("Skill"));
    EXPECT_FALSE(SpineGraphicUtils::Spawn(ItemID::Gold, 1, AnimID::Idle, 0, nullptr));
}

}  // namespace
