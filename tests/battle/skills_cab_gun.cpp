// The vehicle along its row and the gun's shell with its fan of shots.

#include "SkillFixture.h"

using namespace battletest;

TEST_F(SkillTest, Cab_StrikesEveryEnemyOfItsRowOnceAndNoPlayerUnit) {
    auto& tmpl = UnitTemplate();
    game::MainCharacter& left = InCell(tmpl, {0, 4});
    game::MainCharacter& mid = InCell(tmpl, {2, 4});
    game::MainCharacter& right = InCell(tmpl, {4, 4});
    game::MainCharacter& above = InCell(tmpl, {2, 5});
    // A player unit standing on the same line (off the board grid) is never struck.
    game::MainCharacter& friendUnit =
        Spawn(tmpl, CharacterSide::Player, {3, left.transform().position().y, 0});

    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID) { return std::optional<int32_t>(25); };
    float wait = 0;
    ASSERT_TRUE(launcher->PlaySkillCAB(ItemID::CAB, wait));
    game::SkillCAB* cab = Live<game::SkillCAB>().at(0);
    engine::Ref<game::SkillCAB> ref(cab);

    // It waits at the edge first: nobody is struck during the beep.
    ASSERT_TRUE(RunUntil([&] { return Now() >= 0.9; }));
    EXPECT_NEAR(cab->transform().position().x, -1.2f, 0.01f);
    EXPECT_EQ(Hp(left), 1000);

    ASSERT_TRUE(RunUntil([&] { return !ref->isRegistered(); }, 5));
    EXPECT_NEAR(Now(), 2.0, 0.05);
    EXPECT_EQ(Hp(left), 975);
    EXPECT_EQ(Hp(mid), 975);
    EXPECT_EQ(Hp(right), 975);
    EXPECT_EQ(Hp(above), 1000);
    EXPECT_EQ(Hp(friendUnit), 1000);
    EXPECT_EQ(Kept(ItemID::CAB), 1u);
}

TEST_F(SkillTest, GunShell_BurstsOnItsFirstEnemyIntoAFanThatSparesThatEnemy) {
    auto& tmpl = UnitTemplate();
    // The shell rises at x = 3 towards the first enemy; one enemy waits on each line of the fan.
    game::MainCharacter& first = Spawn(tmpl, CharacterSide::Enemy, {3, 4, 0});
    struct Target {
        const char* line;
        engine::Vec3 pos;
    };
    const Target targets[] = {
        {"0 (straight on)", {3, 7, 0}},      {"+45 (up left)", {1, 5.3f, 0}}, {"+90 (left)", {0.5f, 3.7f, 0}},
        {"-45 (up right)", {5, 5.3f, 0}}, {"-90 (right)", {5.5f, 3.7f, 0}},
    };
    std::vector<game::MainCharacter*> fan;
    for (const auto& t : targets) fan.push_back(&Spawn(tmpl, CharacterSide::Enemy, t.pos));
    // A player unit in the column is passed through.
    game::MainCharacter& own = Spawn(tmpl, CharacterSide::Player, {3, 1, 0});

    game::Item* item = game::SkillUtil::Emit(ItemID::GUN_Bullet);
    ASSERT_NE(item, nullptr);
    item->transform().SetPosition({3, -1, 0});
    item->gameObject().GetComponent<game::GUN_Bullet>()->Shoot(200, {3, 4.6f, 0});

    ASSERT_TRUE(RunUntil([&] { return !AnySkillLive(); }, 4));
    EXPECT_EQ(Hp(first), 800);
    for (size_t i = 0; i < fan.size(); ++i) EXPECT_EQ(Hp(*fan[i]), 960) << targets[i].line;
    EXPECT_EQ(Hp(own), 1000);
    EXPECT_EQ(Kept(ItemID::GUN_Bullet), 1u);
    EXPECT_EQ(Kept(ItemID::GUN_Spread_Bullet), 5u);
}

TEST_F(SkillTest, Gun_RollsUnderTheColumnFiresAtTheShotMomentAndLeaves) {
    auto& tmpl = UnitTemplate();
    game::MainCharacter& low = InCell(tmpl, {3, 3});
    game::MainCharacter& high = InCell(tmpl, {3, 5});
    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID) { return std::optional<int32_t>(200); };
    float wait = 0;
    ASSERT_TRUE(launcher->PlaySkillGUN(ItemID::GUN, wait));
    EXPECT_FLOAT_EQ(wait, 1);
    game::SkillGUN* gun = Live<game::SkillGUN>().at(0);
    EXPECT_EQ(gun->firePos, low.boneBung->transform().position());

    // Clip "1" lasts 0.8 s: the gun stands under the column, and fires 0.725 s into clip "2".
    ASSERT_TRUE(RunUntil([&] { return !Live<game::GUN_Bullet>().empty(); }, 3));
    EXPECT_NEAR(Now(), 0.8 + game::SkillGUN::kShotMoment, 0.05);
    EXPECT_NEAR(gun->transform().position().x, low.transform().position().x, 0.01f);

    ASSERT_TRUE(RunUntil([&] { return !AnySkillLive(); }, 6));
    EXPECT_EQ(Hp(low), 800);
    EXPECT_EQ(Hp(high), 960);
    EXPECT_EQ(Kept(ItemID::GUN), 1u);
}

TEST_F(SkillTest, GunShell_WithNothingInItsColumnGoesBackUnspent) {
    game::MainCharacter& aside = Spawn(UnitTemplate(), CharacterSide::Enemy, {6, 4, 0});
    game::Item* item = game::SkillUtil::Emit(ItemID::GUN_Bullet);
    item->transform().SetPosition({1, -1, 0});
    item->gameObject().GetComponent<game::GUN_Bullet>()->Shoot(200, {1, 4, 0});
    ASSERT_TRUE(RunUntil([&] { return !AnySkillLive(); }, 4));
    EXPECT_NEAR(Now(), 2.0, 0.05);
    EXPECT_EQ(Hp(aside), 1000);
    EXPECT_EQ(Kept(ItemID::GUN_Spread_Bullet), 0u);
}
