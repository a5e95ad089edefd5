// The ICE sequence of the launcher, the blast on its own and the ice block of a stun.

#include "SkillFixture.h"

using namespace battletest;
using State = game::BaseCharacter::State;

namespace {

// The live ice blocks and the units they hold.
std::vector<game::MainCharacter*> Frozen() {
    std::vector<game::MainCharacter*> out;
    for (auto* ice : game::ILiveContent::GetAll<game::Skill_ICE>()) out.push_back(ice->root.Get());
    return out;
}

}  // namespace

TEST_F(SkillTest, Ice_StrikesEveryEnemyStunsHalfThenReleasesThem) {
    struct Case {
        int enemies;
        size_t stunned;
    };
    const Case cases[] = {{5, 2}, {1, 0}, {4, 2}};
    auto& tmpl = UnitTemplate(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enemies);
        std::vector<game::MainCharacter*> units;
        for (int i = 0; i < c.enemies; ++i) units.push_back(&InCell(tmpl, {i, 3 + i % 3}));
        game::MainCharacter& own = InCell(tmpl, {0, 0});
        for (auto* u : units) u->ChangeState(State::Start);
        own.ChangeState(State::Start);

        auto* launcher = engine::SceneObject::Create("Screen")->AddComponent<game::SkillLauncher>();
        launcher->skillDamage = [](ItemID id) {
            return id == ItemID::ICE ? std::optional<int32_t>(30) : std::nullopt;
        };
        float wait = 1;
        const double start = Now();
        launcher->LaunchSkills(wait);
        EXPECT_FLOAT_EQ(wait, 1);

        // The blast comes after a second, the damage a quarter second later.
        ASSERT_TRUE(RunUntil([&] { return !Live<game::SKill_Ice_Hit>().empty(); }, 2));
        EXPECT_NEAR(Now() - start, 1.0, 0.05);
        EXPECT_EQ(Hp(*units[0]), 100);
        ASSERT_TRUE(RunUntil([&] { return Hp(*units[0]) < 100; }, 1));
        EXPECT_NEAR(Now() - start, 1.25, 0.05);
        for (auto* u : units) EXPECT_EQ(Hp(*u), 70);
        EXPECT_EQ(Hp(own), 100);

        // 0.6 s later half of them freeze: their stun task runs with an ice block on them.
        ASSERT_TRUE(RunUntil([&] { return Now() - start >= 2.0; }, 2));
        auto frozen = Frozen();
        ASSERT_EQ(frozen.size(), c.stunned);
        for (auto* u : frozen) {
            ASSERT_NE(u, nullptr);
            EXPECT_NE(std::find(units.begin(), units.end(), u), units.end());
            EXPECT_EQ(Controller(*u).curTask.Get(), Controller(*u).stunTask.Get());
            EXPECT_FLOAT_EQ(u->anim->timeScale(), 0.1f);
        }
        if (c.stunned == 2) {
            EXPECT_NE(frozen[0], frozen[1]);
        }

        // After the stun (3 s) they move at normal speed again and the ice is back in its pool.
        ASSERT_TRUE(RunUntil([&] { return Now() - start >= 5.2; }, 4));
        EXPECT_TRUE(Frozen().empty());
        for (auto* u : units) {
            EXPECT_FLOAT_EQ(u->anim->timeScale(), 1);
            EXPECT_NE(Controller(*u).curTask.Get(), Controller(*u).stunTask.Get());
        }
        EXPECT_FALSE(AnySkillLive());
        EXPECT_GE(Kept(ItemID::Skill_ICE_Hit), 1u);
        game::ContentPoolable::KillEverything();
        engine::Destroy(&launcher->gameObject());
    }
}

TEST_F(SkillTest, Ice_BlockGoesAtOnceWhenItsUnitDies) {
    auto& tmpl = UnitTemplate(100);
    game::MainCharacter& frozen = Spawn(tmpl, CharacterSide::Enemy, {2, 5, 0});
    game::MainCharacter& other = Spawn(tmpl, CharacterSide::Enemy, {4, 5, 0});
    for (auto* u : {&frozen, &other}) u->ChangeState(State::Start);
    for (auto* u : {&frozen, &other}) Controller(*u).AddTriggerTask(*Controller(*u).stunTask);
    Frames(3);
    ASSERT_EQ(Frozen().size(), 2u);

    frozen.GetHitBySkill(500, game::AnimDirection::Len, nullptr, {});
    // The ice of the dead unit went in the same call; the other stays for its full stun.
    auto left = Frozen();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], &other);
    ASSERT_TRUE(RunUntil([&] { return Frozen().empty(); }, 4));
    EXPECT_NEAR(Now(), 3.0, 0.1);
    EXPECT_EQ(Kept(ItemID::ICE), 2u);
}

TEST_F(SkillTest, IceBlast_WithDamageStrikesEveryEnemyAtTheStrikeMoment) {
    auto& tmpl = UnitTemplate(100);
    game::MainCharacter& a = Spawn(tmpl, CharacterSide::Enemy, {1, 5, 0});
    game::MainCharacter& b = Spawn(tmpl, CharacterSide::Enemy, {4, 7, 0});
    game::MainCharacter& own = Spawn(tmpl, CharacterSide::Player, {2, 1, 0});
    auto* blast = game::SkillUtil::Emit(ItemID::Skill_ICE_Hit)->gameObject().GetComponent<game::SKill_Ice_Hit>();
    engine::Ref<game::SKill_Ice_Hit> ref(blast);
    blast->SetData(40);
    ASSERT_TRUE(RunUntil([&] { return Hp(a) < 100; }, 2));
    EXPECT_NEAR(Now(), game::SKill_Ice_Hit::kStrikeMoment, 0.05);
    EXPECT_EQ(Hp(b), 60);
    EXPECT_EQ(Hp(own), 100);
    ASSERT_TRUE(RunUntil([&] { return !ref->isRegistered(); }, 2));
    EXPECT_NEAR(Now(), blast->duration, 0.05);
    EXPECT_EQ(Hp(a), 60);
}
