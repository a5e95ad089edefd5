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
