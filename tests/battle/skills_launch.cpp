// Every skill launched at once, through to the end: the enemies are struck and every object is
// back in its pool.

#include "SkillFixture.h"

using namespace battletest;

TEST_F(SkillTest, LaunchSkills_AllFourRunAndEveryObjectReturnsToItsPool) {
    game::SkillArena::Create({-1, -1, 8.8f, 15.5f});
    auto& tmpl = UnitTemplate(100000);
    std::vector<game::MainCharacter*> enemies;
    for (int x = 0; x < 5; ++x)
        for (int y = 3; y < 6; ++y) enemies.push_back(&InCell(tmpl, {x, y}));
    for (auto* u : enemies) u->ChangeState(game::BaseCharacter::State::Start);

    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID id) -> std::optional<int32_t> {
        switch (id) {
            case ItemID::CAB: return 25;
            case ItemID::GUN: return 200;
            case ItemID::ICE: return 10;
            case ItemID::BALL: return 150;
            default: return std::nullopt;
        }
    };
    float wait = 1;
    launcher->LaunchSkills(wait);
    EXPECT_FLOAT_EQ(wait, 3);  // the ball's, written last
    EXPECT_EQ(Live<game::SkillCAB>().size(), 1u);
    EXPECT_EQ(Live<game::SkillGUN>().size(), 1u);
    EXPECT_EQ(Live<game::Skill_BALL>().size(), 1u);

    ASSERT_TRUE(RunUntil([&] { return Now() > 1 && !AnySkillLive(); }, 20));
    for (auto* u : enemies) EXPECT_LE(Hp(*u), 100000 - 10);
    for (ItemID id : {ItemID::CAB, ItemID::GUN, ItemID::GUN_Bullet, ItemID::BALL, ItemID::Skill_ICE_Hit})
        EXPECT_EQ(Kept(id), 1u) << game::EnumUtil::ToString(id);
    EXPECT_EQ(Kept(ItemID::GUN_Spread_Bullet), 5u);
    EXPECT_EQ(Kept(ItemID::ICE), enemies.size() / 2);
}

TEST_F(SkillTest, LaunchBall_MakesItsArenaAtThePlacementWallsWhenTheSceneHasNone) {
    game::BattleContext::minY = -0.5f;
    game::BattleContext::maxY = 4.5f;
    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID) { return std::optional<int32_t>(150); };
    // A board at half the default scale.
    launcher->placement.ballFromLeft = {0, -5, 0};
    launcher->placement.ballFromRight = {3, -5, 0};
    launcher->placement.ballLeftX = -0.5f;
    launcher->placement.ballRightX = 3.9f;
    launcher->placement.ballAimMinY = 1.7f;
    launcher->placement.ballAimMaxY = 3;
    ASSERT_EQ(game::SkillArena::Find(), nullptr);
    float wait = 0;
    ASSERT_TRUE(launcher->PlaySkillBALL(ItemID::BALL, wait));
    engine::SceneObject* arena = game::SkillArena::Find();
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->GetComponent<game::SkillArena>()->rect, (engine::Rect{-0.5f, -1.5f, 4.4f, 7}));
    engine::Vec3 from = Live<game::Skill_BALL>().at(0)->transform().position();
    EXPECT_TRUE(from == launcher->placement.ballFromLeft || from == launcher->placement.ballFromRight);

    // A second ball uses the same arena, and both bounce inside it and leave.
    ASSERT_TRUE(launcher->PlaySkillBALL(ItemID::BALL, wait));
    ASSERT_TRUE(RunUntil([&] { return !AnySkillLive(); }, 16));
    EXPECT_LT(Now(), 14);  // out through the opened bottom, not by the safety lifetime
    EXPECT_EQ(game::SkillArena::Find(), arena);
}

TEST_F(SkillTest, LaunchSkills_FitsEveryPlaceToTheBattlefield) {
    // The reference battlefield keeps the reference places; a board at half scale, shifted,
    // gets them moved with it: the vehicle stops and leaves, and the gun leaves, where it says.
    const game::SkillLauncher::Placement ref;
    auto same = game::SkillLauncher::Placement::ForBattlefield(-0.6f, 7, 0, 9);
    EXPECT_FLOAT_EQ(same.cabStopX, ref.cabStopX);
    EXPECT_FLOAT_EQ(same.exitX, ref.exitX);
    EXPECT_FLOAT_EQ(same.iceBlast.y, ref.iceBlast.y);

    game::BattleContext::minX = -0.4f, game::BattleContext::maxX = 3.4f;
    game::BattleContext::minY = -0.2f, game::BattleContext::maxY = 4.3f;
    auto& tmpl = UnitTemplate(100000);
    InCell(tmpl, {0, 3});
    InCell(tmpl, {1, 3});
    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID id) -> std::optional<int32_t> {
        if (id == ItemID::CAB || id == ItemID::GUN) return 10;
        return std::nullopt;
    };
    float wait = 0;
    launcher->LaunchSkills(wait);
    const auto& at = launcher->placement;
    EXPECT_FLOAT_EQ(at.cabStopX, -0.4f - 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(at.exitX, -0.4f + 15.6f * 0.5f);
    EXPECT_FLOAT_EQ(at.gunStart.y, -0.2f - 1.5f * 0.5f);
    EXPECT_FLOAT_EQ(at.ballRightX, -0.4f + 8.4f * 0.5f);
    game::SkillCAB* cab = Live<game::SkillCAB>().at(0);
    game::SkillGUN* gun = Live<game::SkillGUN>().at(0);
    EXPECT_FLOAT_EQ(cab->transform().position().x, at.cabStartX);
    ASSERT_TRUE(RunUntil([&] { return Now() >= 0.9; }));
    EXPECT_NEAR(cab->transform().position().x, at.cabStopX, 0.01f);
    EXPECT_FLOAT_EQ(gun->exitX, at.exitX);
}
