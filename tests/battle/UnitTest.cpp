/*
 * Runs battle units frame by frame through their states and tasks, then checks health, current
 * task, animation and position. A test builds a template from a definition, spawns units from it
 * and moves them to Start, after which the controller works through the rotation of move, attack
 * and idle tasks. Death and stun come in as trigger tasks that take over from the rotation. Times
 * are read from the fixture's clock, which advances by a sixtieth of a second per frame, so the
 * tolerances are given in frames.
 */
#include <algorithm>

#include "BattleFixture.h"
#include "battle/attacks/StraightShot.h"
#include "board/ItemType.h"
#include "platform/scene/ObjectPool.h"

using namespace battletest;
using game::AnimDirection;
using game::BaseCharacter;
using State = game::BaseCharacter::State;

class UnitTest : public BattleTest {
protected:
    // Melee (or ranged) units with attack, idle and (for melee) move in the rotation.
    engine::SceneObject& Fighter(ItemID id, float attackRange = 1.3f, float idleLength = 1.0f) {
        auto& def = Definition(id, attackRange);
        // Replaces the idle list with one variant, so the idle time in the rotation is exactly
        // idleLength.
        def.GetAnimInfo(AnimID::Idle)->animDatas = {Variant(AnimID::Idle, "idle", idleLength)};
        // A ranged unit gets no move task, so its rotation has nothing that walks it towards a
        // target.
        const bool ranged = game::ItemType::IsRange(id);
        return Template(def, WithTriggers([ranged](engine::SceneObject& tasks) {
                            if (!ranged) Add<game::CharacterMoveTask>(tasks, "Move");
                            Add<game::CharacterAttackTask>(tasks, "Attack");
                            Add<game::CharacterIdleTask>(tasks, "Idle");
                        }));
    }
    // A passive unit: WithTriggers(nullptr) adds no rotation tasks, so it neither walks nor
    // strikes, and changes in its health come from the test or from an opponent. It starts with
    // 100 health.
    game::MainCharacter& Dummy(CharacterSide side, engine::Vec3 pos) {
        auto& def = Definition(ItemID::Chest_Monster);
        return Spawn(Template(def, WithTriggers(nullptr)), side, pos);
    }
};

TEST_F(UnitTest, Death_TwoHitsInOneFrameKillOnceAndTheUnitGoesBackToThePoolOnce) {
    game::MainCharacter& u = Dummy(CharacterSide::Enemy, {2, 5, 0});
    int died = 0;
    game::GameEvent::OnCharacterDie.AddListener(this, "count", [&](CharacterSide s) {
        EXPECT_EQ(s, CharacterSide::Enemy);
        ++died;
    });
    u.ChangeState(State::Start);
    Frames(2);
    // 100 - 70 leaves 30, and the second hit takes it to -40 and kills. The third must change
    // nothing: health stays at -40 instead of falling to -110.
    u.GetHit(nullptr, 70, AnimDirection::Len, nullptr, {});
    u.GetHit(nullptr, 70, AnimDirection::Len, nullptr, {});
    u.GetHit(nullptr, 70, AnimDirection::Len, nullptr, {});
    EXPECT_EQ(u.hp(), -40);
    EXPECT_EQ(u.GetState(), State::Die);
    EXPECT_EQ(died, 1);
    // No frame has run since the hits, so the die task is still waiting in the queue, and it must
    // be there once although two hits followed the first.
    ASSERT_EQ(Controller(u).triggerTasks.size(), 1u);
    EXPECT_EQ(Controller(u).triggerTasks.front().Get(), Task<game::CharacterDieTask>(u));
    // The 0.6 s death clip plays, then the unit is returned; nothing more happens afterwards.
    ASSERT_TRUE(RunUntil([&] { return !u.gameObject().activeInHierarchy(); }, 2));
    EXPECT_GE(Now(), 0.6);
    EXPECT_TRUE(eng().pool().IsKept(u.gameObject()));
    EXPECT_FALSE(u.isRegistered());
    // Another second of frames gives a repeated death or return the time to show up in the count.
    Frames(60);
    EXPECT_EQ(died, 1);
}

TEST_F(UnitTest, FinalStates_DieIgnoresTheEndAndWinIgnoresDeath) {
    game::MainCharacter& dead = Dummy(CharacterSide::Player, {1, 1, 0});
    game::MainCharacter& winner = Dummy(CharacterSide::Player, {3, 1, 0});
    game::MainCharacter& loser = Dummy(CharacterSide::Enemy, {3, 5, 0});
    game::GameEvent::OnStartGame.Invoke();
    Frames(2);
    dead.GetHit(nullptr, 500, AnimDirection::Len, nullptr, {});
    // The flag tells whether the player's side won. With true the living player unit goes to Win,
    // while the dead one keeps Die.
    game::GameEvent::OnEndGame.Invoke(true);
    EXPECT_EQ(dead.GetState(), State::Die);
    EXPECT_EQ(winner.GetState(), State::Win);
    EXPECT_EQ(loser.GetState(), State::Start) << "a win is the player side's; the enemy keeps going";
    // Win is final as well: a later request to die is refused, so the end-game task can take over
    // in the next frames.
    winner.ChangeState(State::Die);
    EXPECT_EQ(winner.GetState(), State::Win);
    Frames(2);
    EXPECT_EQ(Controller(winner).curTask.Get(), Task<game::CharacterEndGameTask>(winner));
    game::GameEvent::OnEndGame.Invoke(false);
    EXPECT_EQ(loser.GetState(), State::Lose) << "a loss is the enemy side's victory";
}

TEST_F(UnitTest, States_UnknownStateIsIgnoredAndModulesForwardToTheRoot) {
    game::MainCharacter& u = Dummy(CharacterSide::Player, {1, 1, 0});
    ASSERT_EQ(u.GetState(), State::None);
    // MainLoop is not a state the unit takes up, so the request leaves it at None rather than half
    // changed.
    u.ChangeState(State::MainLoop);
    EXPECT_EQ(u.GetState(), State::None);
    Controller(u).ChangeState(State::Start);  // a module asks: the whole unit changes
    EXPECT_EQ(u.GetState(), State::Start);
    EXPECT_EQ(Controller(u).GetState(), State::Start);
    // The root handed the change on to its modules, so unit, controller and animation agree
    // whichever of them was asked.
    EXPECT_EQ(u.anim->GetState(), State::Start);
}

TEST_F(UnitTest, SkillHit_WithNoDamageStartsNoHitAnimation) {
    game::MainCharacter& u = Dummy(CharacterSide::Enemy, {2, 5, 0});
    u.ChangeState(State::Start);
    Frames(2);
    u.GetHitBySkill(0, AnimDirection::Len, nullptr, {});
    // The first hit takes nothing and this one takes 30, so 100 becomes 70. Neither queues a
    // trigger task, since the unit survives both.
    u.GetHitBySkill(30, AnimDirection::Len, nullptr, {});
    EXPECT_EQ(u.hp(), 70);
    EXPECT_TRUE(Controller(u).triggerTasks.empty());
    EXPECT_EQ(u.hitDirection, game::Direction::Left);
}

TEST_F(UnitTest, Stun_SlowsToATenthForItsDurationAndAHitDoesNotCutIt) {
    game::MainCharacter& u = Dummy(CharacterSide::Enemy, {2, 5, 0});
    u.ChangeState(State::Start);
    Frames(2);
    auto* stun = Task<game::CharacterStunTask>(u);
    // The stun length in seconds is set before the task is queued, so the stun starts with it.
    stun->SetData(3);
    Controller(u).AddTriggerTask(*stun);
    Frames(3);  // the hand-over (one frame) and the start of the stun (one frame)
    // The clock is read just after the stun has begun, not at its exact start. The tolerance of
    // 2.5 frames, about 0.04 s, on the three seconds below covers that offset.
    const double start = Now();
    ASSERT_EQ(Controller(u).curTask.Get(), stun);
    EXPECT_FLOAT_EQ(u.anim->timeScale(), 0.1f);
    Frames(60);
    // One second into the stun a small hit arrives. The stun must stay the current task and keep
    // the slow speed, which returns to 1 when the stun ends.
    u.GetHit(nullptr, 5, AnimDirection::Len, nullptr, {});
    Frames(2);
    EXPECT_EQ(Controller(u).curTask.Get(), stun);
    EXPECT_FLOAT_EQ(u.anim->timeScale(), 0.1f);
    ASSERT_TRUE(RunUntil([&] { return Controller(u).curTask.Get() != stun; }, 4));
    EXPECT_NEAR(Now() - start, 3.0, 2.5 / 60);
    EXPECT_FLOAT_EQ(u.anim->timeScale(), 1.0f);
}

TEST_F(UnitTest, Stun_DeathDuringTheStunPlaysAtNormalSpeed) {
    game::MainCharacter& u = Dummy(CharacterSide::Enemy, {2, 5, 0});
    u.ChangeState(State::Start);
    Frames(2);
    Controller(u).AddTriggerTask(*Task<game::CharacterStunTask>(u));
    Frames(30);
    // Unlike a small hit, a fatal one replaces the running stun. The speed has to be restored on
    // the way out: at a tenth of it the 0.6 s death clip would take 6 s.
    u.GetHit(nullptr, 500, AnimDirection::Len, nullptr, {});
    Frames(3);
    EXPECT_EQ(Controller(u).curTask.Get(), Task<game::CharacterDieTask>(u));
    EXPECT_FLOAT_EQ(u.anim->timeScale(), 1.0f);
    EXPECT_EQ(u.anim->curAnimID, AnimID::Die);
}

TEST_F(UnitTest, RangedAttack_ClipOfOneSecondHittingAt02_FiresAt08AndIdlesAt20) {
    auto& def = Definition(ItemID::Danh_Xa_1, 20);
    def.GetAnimInfo(AnimID::Attack)->animDatas = {Variant(AnimID::Attack, "attack", 1.0f, 0.2f, 20)};
    // The attack is the one rotation task here, so the Idle clip awaited below comes from the
    // attack running out and not from an idle task.
    auto& archer = Spawn(Template(def, WithTriggers([](engine::SceneObject& tasks) {
                                      Add<game::CharacterAttackTask>(tasks, "Attack");
                                  })),
                         CharacterSide::Player, {2, 1, 0});
    game::MainCharacter& target = Dummy(CharacterSide::Enemy, {2, 6, 0});
    target.ChangeState(State::Start);
    archer.ChangeState(State::Start);
    ASSERT_TRUE(RunUntil([&] { return archer.anim->curAnimID == AnimID::Attack; }, 1));
    const double start = Now() - 1.0 / 60;  // the clip started in the frame before this one ran out
    ASSERT_TRUE(RunUntil([&] { return !engine::FindObjectsOfType<game::StraightShot>().empty(); }, 2));
    // The moment is seen by polling once per frame, hence a tolerance of one and a half frames.
    EXPECT_NEAR(Now() - start, 0.8, 1.5 / 60);
    ASSERT_TRUE(RunUntil([&] { return archer.anim->curAnimID == AnimID::Idle; }, 3));
    EXPECT_NEAR(Now() - start, 2.0, 1.5 / 60);
    // Health is waited for separately because the damage arrives with the shot, not at the moment
    // of firing. One strike takes 10, from 100 to 90.
    ASSERT_TRUE(RunUntil([&] { return target.hp() < 100; }, 2));
    EXPECT_EQ(target.hp(), 90);
}

TEST_F(UnitTest, MeleeAttack_StrikesInRangeAndWalksBackWhenTheTargetStepsAway) {
    game::MainCharacter& fighter = Spawn(Fighter(ItemID::Danh_Gan_1), CharacterSide::Player, {1, 1, 0});
    // From (1, 1) to (4, 4) is about 4.2, well beyond the range of 1.3, so the fighter has to walk
    // before it can strike.
    game::MainCharacter& target = Dummy(CharacterSide::Enemy, {4, 4, 0});
    target.ChangeState(State::Start);
    fighter.ChangeState(State::Start);
    ASSERT_TRUE(RunUntil([&] { return target.hp() < 100; }, 5));
    auto dist = [&] {
        engine::Vec3 d = fighter.transform().position() - target.transform().position();
        return std::sqrt(d.x * d.x + d.y * d.y);
    };
    EXPECT_LE(dist(), 1.3f);
    // The target steps beyond the range: the attack ends and the move task closes in again.
    target.transform().SetPosition(target.transform().position() + engine::Vec3{2.5f, 0, 0});
    // The fighter came from the left, so the step of 2.5 leaves a gap of at least that much.
    // Health can fall below this value only after it has closed in again.
    const int hpAfterFirst = target.hp();
    ASSERT_TRUE(RunUntil([&] { return target.hp() < hpAfterFirst; }, 5));
    EXPECT_LE(dist(), 1.3f);
    // The sideways gap must lie between 0.3 and 1.3: the fighter stands beside its target, not
    // straight above or below it.
    EXPECT_NEAR(std::fabs(fighter.transform().position().x - target.transform().position().x), 0.8f,
                0.5f + 1e-3f);
}

TEST_F(UnitTest, NoOpponents_AttackAndMoveEndAtOnceAndTheUnitIdles) {
    game::MainCharacter& fighter = Spawn(Fighter(ItemID::Danh_Gan_1), CharacterSide::Player, {1, 1, 0});
    fighter.ChangeState(State::Start);
    const engine::Vec3 before = fighter.transform().position();
    Frames(120);
    // Compared exactly, because without an opponent the unit must not move at all, not even by a
    // small drift.
    EXPECT_EQ(fighter.transform().position().x, before.x);
    EXPECT_EQ(fighter.transform().position().y, before.y);
    EXPECT_EQ(fighter.anim->curAnimID, AnimID::Idle);
    EXPECT_NE(Controller(fighter).curTask.Get(), nullptr) << "the rotation keeps cycling";
}

TEST_F(UnitTest, NoOpponents_ASideSteppingUnitHoldsItsGround) {
    auto& def = Definition(ItemID::Danh_Gan_2);
    game::MainCharacter& u = Spawn(Template(def, WithTriggers([](engine::SceneObject& tasks) {
                                                   Add<game::CharacterIdleTask>(tasks, "Idle");
                                                   Add<game::CharacterTocBienTask>(tasks, "TocBien");
                                               })),
                                   CharacterSide::Player, {1, 1, 0});
    u.ChangeState(State::Start);
    const engine::Vec3 before = u.transform().position();
    Frames(120);
    EXPECT_EQ(u.transform().position().x, before.x);
    EXPECT_EQ(u.transform().position().y, before.y);

    // With an opponent on the board the hops go on.
    game::MainCharacter& opponent = Dummy(CharacterSide::Enemy, {4, 4, 0});
    opponent.ChangeState(State::Start);
    // A change in x is enough to prove that the same unit, held still until now, hops again once
    // it has an opponent.
    ASSERT_TRUE(RunUntil([&] { return u.transform().position().x != before.x; }, 2));
}

TEST_F(UnitTest, MeleeSharingATarget_StandApartAroundItAndBothStrikeIt) {
    engine::SceneObject& fighter = Fighter(ItemID::Danh_Gan_1);
    // Three fighters setting off from one spot, towards one target from the left; and a fourth
    // from the right.
    std::vector<game::MainCharacter*> team;
    // Starting on the very same point means that the fighters end up apart only if they pick
    // different places around the target.
    for (int i = 0; i < 3; ++i) team.push_back(&Spawn(fighter, CharacterSide::Player, {0, 2, 0}));
    team.push_back(&Spawn(fighter, CharacterSide::Player, {7, 2, 0}));
    auto& def = Definition(ItemID::Chest_Monster);
    // Far more health than four fighters can take off here, so the target outlives the whole test.
    def.baseHP = def.maxHp = 100000;
    def.hp.SetValue(100000);
    game::MainCharacter& target = Spawn(Template(def, WithTriggers(nullptr)), CharacterSide::Enemy, {3.5f, 3, 0});
    target.ChangeState(State::Start);
    for (game::MainCharacter* u : team) u->ChangeState(State::Start);
    auto attacking = [&](game::MainCharacter& u) {
        return dynamic_cast<game::CharacterAttackTask*>(Controller(u).curTask.Get()) != nullptr;
    };
    ASSERT_TRUE(RunUntil([&] { return std::all_of(team.begin(), team.end(), [&](auto* u) { return attacking(*u); }); }, 8));
    const engine::Vec3 tp = target.transform().position();
    for (size_t i = 0; i < team.size(); ++i) {
        engine::Vec3 p = team[i]->transform().position();
        EXPECT_LE(std::hypot(p.x - tp.x, p.y - tp.y), 1.3f) << "in reach, " << i;
        // Both sides are covered by one comparison: the first three come from x = 0 and must stay
        // left of the target, the fourth comes from x = 7 and must not.
        EXPECT_EQ(p.x < tp.x, i < 3) << "each on the side it came from, " << i;
        // Running j below i compares each pair once, six pairs for four fighters.
        for (size_t j = 0; j < i; ++j) {
            engine::Vec3 q = team[j]->transform().position();
            EXPECT_GT(std::hypot(p.x - q.x, p.y - q.y), 0.3f) << i << " and " << j << " share a spot";
        }
    }
    // They keep striking from there, without walking about.
    std::vector<engine::Vec3> stood;
    for (game::MainCharacter* u : team) stood.push_back(u->transform().position());
    const int before = target.hp();
    Frames(180);
    // Four fighters with two strikes of 10 each make at least 80 damage over the 180 frames.
    EXPECT_LE(target.hp(), before - 4 * 2 * 10) << "two strikes each in three seconds";
    for (size_t i = 0; i < team.size(); ++i) {
        EXPECT_FLOAT_EQ(team[i]->transform().position().x, stood[i].x) << i;
        EXPECT_FLOAT_EQ(team[i]->transform().position().y, stood[i].y) << i;
    }
}
