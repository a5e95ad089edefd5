// Where the launcher sends the skills, and the numbers the skill objects compute.

#include <optional>

#include "SkillFixture.h"

using namespace battletest;
using game::int2;

namespace {

// One board and the cell each helper must pick. An empty optional means the helper must return no
// unit at all.
struct TargetCase {
    const char* name;
    std::vector<int2> enemies;
    // The expected unit is the leftmost of a row holding at least two: enemies at (3, 5) and (1,
    // 5) give (1, 5).
    std::optional<int2> row;     // RowTarget (CAB)
    // The same for a column, taking the lowest y: (4, 3) and (4, 4) give (4, 3).
    std::optional<int2> column;  // ColumnTarget (GUN)
};

}  // namespace

TEST_F(SkillTest, Targeting_RowAndColumnGroups) {
    const TargetCase cases[] = {
        {"row pair and a loner", {{0, 3}, {2, 3}, {1, 4}}, int2{0, 3}, std::nullopt},
        {"row and column", {{3, 5}, {1, 5}, {4, 3}, {4, 4}}, int2{1, 5}, int2{4, 3}},
        {"shared corner", {{2, 3}, {2, 4}, {0, 3}}, int2{0, 3}, int2{2, 3}},
        {"one enemy", {{2, 4}}, std::nullopt, std::nullopt},
        {"all apart", {{0, 3}, {1, 4}, {2, 5}}, std::nullopt, std::nullopt},
    };
    auto& tmpl = UnitTemplate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<game::MainCharacter*> enemies;
        // Units go in as listed, and the second case lists x 3 before x 1, so picking the first of
        // the list would fail it.
        for (int2 cell : c.enemies) enemies.push_back(&InCell(tmpl, cell));
        // Turns a null unit into an empty optional, so "no target" and "this cell" go through the
        // same comparison.
        auto cellOf = [](game::MainCharacter* u) -> std::optional<int2> {
            if (!u) return std::nullopt;
            return u->slot->position();
        };
        EXPECT_EQ(cellOf(game::SkillLauncher::RowTarget(enemies)), c.row);
        EXPECT_EQ(cellOf(game::SkillLauncher::ColumnTarget(enemies)), c.column);
        // Cases reuse cells such as (0, 3), so the units of one case must be gone before the next
        // is placed.
        game::ContentPoolable::KillEverything();
    }
}

// Row 3 has two living enemies, so the CAB must line up with it. Column 0 holds a and a dead unit,
// and no column has two living ones, so the GUN has to aim at a single living unit instead.
TEST_F(SkillTest, Launch_CabGoesToItsRowAndGunAimsAtABellyWithoutColumnMates) {
    auto& tmpl = UnitTemplate();
    game::MainCharacter& a = InCell(tmpl, {0, 3});
    InCell(tmpl, {2, 3});
    InCell(tmpl, {1, 4});
    // A dead enemy is no target.
    game::MainCharacter& dead = InCell(tmpl, {0, 5});
    // The hit must take all the health the default template gives. If this unit lived, it would
    // form a column pair with a and the GUN case would test something else.
    dead.GetHitBySkill(5000, game::AnimDirection::Len, nullptr, {});

    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID) { return std::optional<int32_t>(25); };
    float wait = 0;
    ASSERT_TRUE(launcher->PlaySkillCAB(ItemID::CAB, wait));
    auto cabs = Live<game::SkillCAB>();
    ASSERT_EQ(cabs.size(), 1u);
    // No frame has run since the launch, so this is still the start position.
    EXPECT_FLOAT_EQ(cabs[0]->transform().position().x, -3);
    EXPECT_FLOAT_EQ(cabs[0]->transform().position().y, a.transform().position().y);
    EXPECT_EQ(cabs[0]->dmg, 25);
    EXPECT_FLOAT_EQ(wait, 1);

    ASSERT_TRUE(launcher->PlaySkillGUN(ItemID::GUN, wait));
    auto guns = Live<game::SkillGUN>();
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0]->transform().position(), launcher->placement.gunStart);
    // Which living unit gets picked is left open; matching any one of them is enough. The exact
    // comparison works because nothing has moved since the launch.
    bool aimedAtALivingBelly = false;
    for (auto* u : game::SkillUtil::LiveEnemies())
        aimedAtALivingBelly |= u->boneBung->transform().position() == guns[0]->firePos;
    EXPECT_TRUE(aimedAtALivingBelly);
}

// Two separate refusals. The CAB has damage but no enemy, so it must be tried before the unit is
// placed; the GUN then has an enemy but no damage.
TEST_F(SkillTest, Launch_NothingWithoutEnemiesOrWhenLocked) {
    auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
    launcher->skillDamage = [](ItemID id) {
        return id == ItemID::GUN ? std::nullopt : std::optional<int32_t>(25);
    };
    // 7 is a marker: a refused launch must leave the caller's wait as it was.
    float wait = 7;
    EXPECT_FALSE(launcher->PlaySkillCAB(ItemID::CAB, wait));
    InCell(UnitTemplate(), {1, 4});
    EXPECT_FALSE(launcher->PlaySkillGUN(ItemID::GUN, wait));
    EXPECT_FLOAT_EQ(wait, 7);
    EXPECT_FALSE(AnySkillLive());
}

// The vectors are compared in order, so the firing order counts too. The fan is not always
// symmetric: 4 shots leave out -90, and 2 shots give only 90 and 0.
TEST(SkillNumbers, GunSpreadFan) {
    struct Case {
        int shots;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {5, {45, 90, 0, -45, -90}}, {4, {45, 90, 0, -45}}, {2, {90, 0}},
        {1, {0}},                   {3, {90, 0, -90}},     {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shots);
        EXPECT_EQ(game::GUN_Bullet::SpreadAngles(c.shots), c.angles);
    }
}

// The first wall costs nothing; later ones halve the damage, rounding down, but not below 10. So
// 100 goes 100, 50, 25, 12, while 15 would fall to 7 and is held at 10.
TEST(SkillNumbers, BallDamageOverItsWallCollisions) {
    struct Case {
        int32_t start;
        std::vector<int32_t> afterEachWall;  // the damage after wall collision 1, 2, ...
    };
    const Case cases[] = {
        {100, {100, 50, 25, 12}},
        {15, {15, 10, 10}},
        {8, {8, 8}},  // a weak ball is never strengthened
        {21, {21, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        int32_t d = c.start;
        for (size_t i = 0; i < c.afterEachWall.size(); ++i) {
            // The wall index counts from 0, and each result is fed back in as the next start
            // value.
            d = game::Skill_BALL::NextDamage(d, static_cast<int>(i));
            EXPECT_EQ(d, c.afterEachWall[i]) << "wall " << i + 1;
        }
    }
}

// Half is rounded down, so a lone struck enemy is not stunned and 5 struck give 2 stunned.
TEST(SkillNumbers, IceStunsHalfOfSeveral) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {8, 4}};
    for (auto [struck, stunned] : cases) EXPECT_EQ(game::SkillLauncher::StunCount(struck), stunned) << struck;
}
