/*
 * Checks how units hurt each other, from straight shots, strikes and beams to homing and falling
 * projectiles, and the health bars and damage numbers that follow. A typical test places units
 * with Unit, takes a projectile from Emit, fires it and steps frames until it hits, lands or is no
 * longer registered, which marks its return to the pool. Projectiles fired by hand report to a
 * handler, often Record, which only counts; other tests let a unit's own task do the work and read
 * the hit points lost. Positions matter throughout, since hits depend on the units' trigger boxes.
 */
#include <cmath>
#include <map>

#include "BattleFixture.h"
#include "battle/attacks/AttackContent.h"
#include "battle/attacks/AttackUtil.h"
#include "battle/attacks/Bullet.h"
#include "battle/attacks/HeroAttackTasks.h"
#include "battle/attacks/I_Bullet.h"
#include "battle/attacks/LaserLineRender.h"
#include "battle/attacks/SkillTasks.h"
#include "battle/attacks/SkillUltimateBullet.h"
#include "battle/attacks/ThorBullet.h"
#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/DmgItem.h"
#include "battle/characters/FxItem.h"
#include "core/SceneOverlay.h"
#include "platform/Random.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

using namespace battletest;
using game::AnimDirection;
using game::MainCharacter;
using State = game::BaseCharacter::State;

namespace {

game::AnimInfo Info(AnimID id, game::AnimData variant) {
    game::AnimInfo i;
    i.id = id;
    i.animDatas = {std::move(variant)};
    return i;
}

// Degrees from the x axis, counterclockwise, in the range -180 to 180; z is ignored. {0, 3, 0}
// gives 90.
float AngleOf(engine::Vec3 v) {
    return std::atan2(v.y, v.x) * 57.29578f;
}

}  // namespace

class AttackTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        eng().AddSystem(std::make_unique<engine::PhysicsSystem>());
        eng().AddSystem(std::make_unique<engine::TweenSystem>());
        // The registration hands over ownership of the objects it made, so they must be held for
        // as long as the registry may use them.
        kept_ = game::AttackContent::RegisterAll(*registry);
        ASSERT_FALSE(kept_.empty());
    }
    void TearDown() override {
        // The base class tears down first, while the objects in kept_ still exist; they are freed
        // only afterwards.
        BattleTest::TearDown();
        kept_.clear();
    }

    // A unit with a trigger box on its side's layer; rotation adds tasks (none: it only stands).
    MainCharacter& Unit(CharacterSide side, engine::Vec3 pos, int hp = 100,
                        std::function<void(engine::SceneObject&)> rotation = nullptr,
                        ItemID id = ItemID::Chest_Monster, std::function<void(game::CharacterData&)> edit = nullptr) {
        auto& def = Definition(id);
        def.baseHP = def.maxHp = hp;
        def.hp.SetValue(hp);
        // Runs after the hit points are set and before the template is made, so an edit can
        // override them and still reaches the spawned unit.
        if (edit) edit(def);
        MainCharacter& u = Spawn(Template(def, WithTriggers(std::move(rotation))), side, pos);
        // The box is 0.8 wide and 1.2 high, raised by half its height so that it stands on the
        // unit's position. A unit at {2, 0, 0} covers x 1.6 to 2.4 and y 0 to 1.2, which is why
        // shots fired along a row start at y 0.5.
        auto* box = u.gameObject().AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        box->SetSize({0.8f, 1.2f});
        box->SetOffset({0, 0.6f});
        u.collider2D = engine::Ref<engine::BoxCollider2D>(box);
        u.gameObject().SetLayer(game::AttackUtil::UnitLayer(side));
        return u;
    }
    // Spawns item `id` through the game's own call and returns its T component. T must be a
    // component that this item carries.
    template <class T>
    T& Emit(ItemID id, engine::Vec3 at) {
        game::Item* item = game::AttackUtil::EmitItem(id, at);
        EXPECT_NE(item, nullptr) << game::EnumUtil::ToString(id);
        T* t = item ? item->GetComponent<T>() : nullptr;
        EXPECT_NE(t, nullptr) << game::EnumUtil::ToString(id);
        return *t;
    }
    template <class T>
    static int Live() {
        return game::ILiveContent::Count<T>();
    }
    // Tells items apart by id where the type is not enough, such as the two standard impact
    // effects.
    static int LiveId(ItemID id) {
        return game::ILiveContent::Count<game::Item>([id](game::Item& i) { return i.id == id; });
    }

    // Counts hits per unit through a projectile's handler.
    std::map<MainCharacter*, int> hits;
    // Counts add up until `hits` is cleared, so tests that fire in rounds clear it at the start of
    // each. Reading a unit that was never hit with [] gives 0.
    game::Bullet::HitHandler Record() {
        return [this](MainCharacter& u) { ++hits[&u]; };
    }

private:
    std::vector<std::unique_ptr<engine::SceneObject>> kept_;
};

// ---- straight shot ----

TEST_F(AttackTest, Bullet_ZeroDirectionStaysInPlaceUntilItsLifetimeEnds) {
    MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0});
    auto& b = Emit<game::Bullet>(ItemID::Arrow, {1, 1, 0});
    b.Fire(shooter, {0, 0, 0}, Record(), nullptr, nullptr);
    Frames(60);
    EXPECT_EQ(b.transform().position(), (engine::Vec3{1, 1, 0}));
    EXPECT_TRUE(b.isRegistered());
    // The limit is a whole lifetime plus 0.1 s although 60 frames have already passed, so it is
    // only an upper bound on the wait.
    ASSERT_TRUE(RunUntil([&] { return !b.isRegistered(); }, b.liveTime + 0.1f));
    EXPECT_TRUE(hits.empty());
}

TEST_F(AttackTest, Bullet_FliesOverItsOwnSideAndHitsOnlyTheFirstOpponentOnce) {
    MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0});
    MainCharacter& friendly = Unit(CharacterSide::Player, {2, 0, 0});
    // Two opponents overlapping: both are touched in the same step.
    MainCharacter& a = Unit(CharacterSide::Enemy, {4, 0, 0});
    MainCharacter& b = Unit(CharacterSide::Enemy, {4.1f, 0, 0});
    int despawned = 0;
    auto& shot = Emit<game::Bullet>(ItemID::Arrow, {0.5f, 0.5f, 0});
    // The shot flies along y 0.5, straight through the friendly box at x 1.6 to 2.4, before it
    // reaches the opponents' boxes, which begin at 3.6 and 3.7.
    shot.Fire(shooter, {5, 0, 0}, Record(), [&] { ++despawned; }, &a);
    ASSERT_TRUE(RunUntil([&] { return !shot.isRegistered(); }, 2));
    Frames(10);
    EXPECT_EQ(hits.count(&friendly), 0u);
    // Which of the two overlapping opponents is hit is left open; only the sum must be 1.
    EXPECT_EQ(hits[&a] + hits[&b], 1);
    EXPECT_EQ(despawned, 1);
    EXPECT_EQ(LiveId(ItemID::Bullet_Destroy_fx_1) + LiveId(ItemID::Bullet_Destroy_fx_2), 1);
}

TEST_F(AttackTest, Impact_IsTheShootersEffectOrEitherStandardOneAboutHalfTheTime) {
    EXPECT_EQ(game::AttackUtil::ImpactOf(ItemID::I_Bullet_Destroy), ItemID::I_Bullet_Destroy);
    int first = 0;
    for (int i = 0; i < 400; ++i) {
        ItemID id = game::AttackUtil::ImpactOf(ItemID::None);
        ASSERT_TRUE(id == ItemID::Bullet_Destroy_fx_1 || id == ItemID::Bullet_Destroy_fx_2);
        first += id == ItemID::Bullet_Destroy_fx_1;
    }
    // With even odds, 400 draws give 200 on average with a standard deviation of 10, so the bounds
    // lie four deviations out and chance alone hardly ever breaks them.
    EXPECT_GT(first, 160);
    EXPECT_LT(first, 240);
}

// ---- hero attacks ----

TEST_F(AttackTest, W_Bullet_PiercesAndDamagesEveryOpponentOnItsPathByHalf) {
    MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0}, 100,
                                  [](engine::SceneObject& t) { Add<game::W_AttackTask>(t, "W"); });
    std::vector<MainCharacter*> row;
    for (float x : {3.0f, 5.0f, 7.0f}) row.push_back(&Unit(CharacterSide::Enemy, {x, 0, 0}));
    auto* task = Task<game::W_AttackTask>(shooter);
    // An odd value shows the rounding: half of 101 is 50 in whole numbers, so each unit goes from
    // 100 to 50, where rounding up would leave 49.
    task->dmg = 101;
    auto& shot = Emit<game::W_Bullet>(ItemID::W_Bullet, {0.5f, 0.5f, 0});
    shot.Fire(shooter, {1, 0, 0}, [task](MainCharacter& u) { task->OnHit(u); }, nullptr, nullptr);
    // Waiting for the farthest unit means the shot has passed the other two. The ten further
    // frames would show a second hit on a unit whose box the shot is still crossing.
    ASSERT_TRUE(RunUntil([&] { return row.back()->hp() < 100; }, 2));
    Frames(10);
    for (MainCharacter* u : row) EXPECT_EQ(u->hp(), 50);
    EXPECT_TRUE(shot.isRegistered()) << "a piercing shot flies on";
    EXPECT_FLOAT_EQ(shot.transform().rotation(), -90) << "its art points up";
}

TEST_F(AttackTest, Thor_BlastDamageTable) {
    struct Case {
        int32_t dmg, blast;
    };
    // The rows fit two thirds of the damage, rounded down: 10 gives 6, 7 gives 4, and 1 gives 0,
    // so a very weak strike has no blast at all.
    for (Case c : {Case{1335, 890}, Case{10, 6}, Case{7, 4}, Case{1, 0}, Case{100, 66}, Case{3, 2}})
        EXPECT_EQ(game::ThorBullet::BlastDamage(c.dmg), c.blast) << c.dmg;
}

TEST_F(AttackTest, Thor_StrikeHitsEveryLivingOpponentWithinOnePointFive) {
    MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0});
    MainCharacter& target = Unit(CharacterSide::Enemy, {3, 4, 0});
    // Distances from the target decide the outcome: this unit is 1.4 away and inside the radius,
    // the next is 1.6 away and outside. The friendly unit is only 0.5 away, so its side alone
    // spares it.
    MainCharacter& near = Unit(CharacterSide::Enemy, {4.4f, 4, 0});
    MainCharacter& far = Unit(CharacterSide::Enemy, {3, 5.6f, 0});
    MainCharacter& friendly = Unit(CharacterSide::Player, {3.5f, 4, 0});
    game::AnimData variant = Variant(AnimID::Attack, "attack", 0.5f, 0.1f, 14);
    variant.dmg = 30;
    variant.direction = AnimDirection::Xuong;
    auto& bolt = Emit<game::ThorBullet>(ItemID::ThorBullet, target.transform().position());
    bolt.SetRoot(shooter, variant);
    // The strike lands within SetRoot, with no frame run in between. The target itself takes the
    // blast share too, not the full amount: two thirds of 30 is 20, which leaves 80.
    EXPECT_EQ(target.hp(), 80);
    EXPECT_EQ(near.hp(), 80);
    EXPECT_EQ(far.hp(), 100);
    EXPECT_EQ(friendly.hp(), 100);
    EXPECT_EQ(target.attackDirection, AnimDirection::Xuong);
}

TEST_F(AttackTest, Joker_SpreadTurnTable) {
    struct Case {
        engine::Vec3 dir;
        float deg;
    };
    // A positive angle turns counterclockwise and the length is kept. The rows are chosen so that
    // no sum leaves the range of AngleOf: {-2, 1, 0} lies at about 153 degrees and turns to 133,
    // whereas a turn of +30 would wrap to a negative angle and fail the comparison.
    for (Case c : {Case{{1, 0, 0}, 20}, Case{{1, 0, 0}, -20}, Case{{0, 3, 0}, 20}, Case{{-2, 1, 0}, -20}}) {
        engine::Vec3 t = game::JokerAttackTask::Turn(c.dir, c.deg);
        EXPECT_NEAR(AngleOf(t), AngleOf(c.dir) + c.deg, 1e-3) << c.deg;
        EXPECT_NEAR(t.Length(), c.dir.Length(), 1e-5);
    }
}

TEST_F(AttackTest, Joker_SendsOneShotAtTheTargetAndTwoTwentyDegreesEitherSide) {
    MainCharacter& joker = Unit(
        CharacterSide::Player, {0, 0, 0}, 100, [](engine::SceneObject& t) { Add<game::JokerAttackTask>(t, "Joker"); },
        ItemID::Danh_Xa_10, [](game::CharacterData& d) {
            d.bulletID = ItemID::JokerBullet;
            d.GetAnimInfo(AnimID::Attack)->animDatas = {Variant(AnimID::Attack, "attack", 0.5f, 0.1f, 20)};
        });
    // Enough hit points to outlive the volley, so the target's death cannot disturb the aim.
    MainCharacter& target = Unit(CharacterSide::Enemy, {6, 0, 0}, 100000);
    target.ChangeState(State::Start);
    joker.ChangeState(State::Start);
    std::vector<game::Bullet*> shots;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The list is refreshed each frame and the wait ends on the first frame with a shot,
            // so finding three of them also shows that they leave together.
            shots = game::ILiveContent::GetAll<game::Bullet>();
            return !shots.empty();
        },
        2));
    ASSERT_EQ(shots.size(), 3u);
    // The joker aims at the target's belly, not its feet, so the line is slightly tilted.
    // Subtracting its angle leaves just each shot's spread.
    const float aim = AngleOf(game::AttackUtil::Belly(target) - joker.transform().position());
    std::vector<float> turns;
    for (game::Bullet* s : shots) turns.push_back(AngleOf(s->direction) - aim);
    // Only the angles are sorted; `shots` keeps its own order, so shots[0] need not be the shot
    // behind turns[0].
    std::sort(turns.begin(), turns.end());
    EXPECT_NEAR(turns[0], -20, 1e-3);
    EXPECT_NEAR(turns[1], 0, 1e-3);
    EXPECT_NEAR(turns[2], 20, 1e-3);
    EXPECT_EQ(shots[0]->target.Get(), nullptr) << "spread shots aim at no one";
}

TEST_F(AttackTest, Laser_KillingTickPausesThenTicksTheNextUnitAtOnce) {
    MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0});
    MainCharacter& first = Unit(CharacterSide::Enemy, {3, 0, 0}, 10);
    MainCharacter& second = Unit(CharacterSide::Enemy, {5, 0, 0}, 1000);
    auto& beam = Emit<game::LaserLineRender>(ItemID::LaserLineRenderer, {0, 0.5f, 0});
    // 20 is the damage of a tick and 3 the lifetime in seconds. The first unit has 10 hit points,
    // so a single tick kills it.
    beam.Fire(shooter, "", {1, 0, 0}, 20, 3);
    ASSERT_TRUE(RunUntil([&] { return first.hp() <= 0; }, 0.5f));
    const double killed = Now();
    ASSERT_TRUE(RunUntil([&] { return second.hp() < 1000; }, 1));
    // The pause after a kill is 0.15 s, far shorter than the normal gap of 1 s. Had the killing
    // tick also hurt the second unit, the wait above would have ended at once and this difference
    // would be near 0.
    EXPECT_NEAR(Now() - killed, 0.15, 2.5 / 60);
    EXPECT_EQ(second.hp(), 980);
    // Then a tick every third of the lifetime.
    const double ticked = Now();
    // The regular gap is a third of the lifetime: 3 s / 3 = 1 s. The tolerance is two and a half
    // frames at 60 a second.
    ASSERT_TRUE(RunUntil([&] { return second.hp() < 980; }, 1.5f));
    EXPECT_NEAR(Now() - ticked, 1.0, 2.5 / 60);
    ASSERT_TRUE(RunUntil([&] { return !beam.isRegistered(); }, 3));
}

TEST_F(AttackTest, HomingMissile_FollowsItsTargetAndBurstsWithoutDamageWhenItDies) {
    // One round with fresh units: it fires a missile, moves the target sideways in flight, and
    // returns the target's hit count with the number of bursts live at the moment the missile
    // goes.
    auto missile = [&](bool killInFlight) {
        hits.clear();
        MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0}, 100, nullptr, ItemID::Danh_Xa_6,
                                      [](game::CharacterData& d) { d.bulletDestroy = ItemID::I_Bullet_Destroy; });
        MainCharacter& target = Unit(CharacterSide::Enemy, {1, 7, 0});
        auto& m = Emit<game::I_Bullet>(ItemID::I_Bullet, {0, 0.5f, 0});
        m.Fire(shooter, target, Record());
        Frames(5);
        target.transform().SetPosition({2, 7, 0});  // the missile follows
        // 1000 damage against 100 hit points is a certain kill, dealt while the missile is still
        // on its way.
        if (killInFlight) target.GetHit(nullptr, 1000, AnimDirection::Len, nullptr, {});
        EXPECT_TRUE(RunUntil([&] { return !m.isRegistered(); }, 2));
        return std::make_pair(hits[&target], LiveId(ItemID::I_Bullet_Destroy));
    };
    auto [hitAlive, burstAlive] = missile(false);
    EXPECT_EQ(hitAlive, 1);
    EXPECT_EQ(burstAlive, 1);
    // Gives the first round's burst time to go, since the second round counts every live burst of
    // that id and expects exactly one.
    Frames(60);
    auto [hitDead, burstDead] = missile(true);
    EXPECT_EQ(hitDead, 0);
    EXPECT_EQ(burstDead, 1) << "it bursts where it is";
}

// ---- ultimate ----

TEST_F(AttackTest, Ultimate_FallsThroughEveryOpponentToItsTargetsHeightEvenWhenTheTargetDied) {
    for (bool killTarget : {false, true}) {
        hits.clear();
        MainCharacter& shooter = Unit(CharacterSide::Player, {0, 0, 0});
        MainCharacter& top = Unit(CharacterSide::Enemy, {3, 6, 0});
        MainCharacter& mid = Unit(CharacterSide::Enemy, {3, 4, 0});
        MainCharacter& target = Unit(CharacterSide::Enemy, {3, 2, 0});
        // The projectile starts 15 above the target, at y 17, in the same column as all three
        // opponents. It therefore passes y 6 and y 4 before it reaches its target's height of 2.
        const engine::Vec3 at = target.transform().position() + engine::Vec3{0, 15, 0};
        auto& u = Emit<game::SkillUltimateBullet>(ItemID::Level10_Bullet, at);
        u.Fire(shooter, target.transform().position() - at, Record(), nullptr, &target);
        if (killTarget) target.GetHit(nullptr, 1000, AnimDirection::Len, nullptr, {});
        ASSERT_TRUE(RunUntil([&] { return u.hit; }, 4)) << killTarget;
        // It stops at the height the target had, within 0.1, even when the target died just after
        // firing; `hit` marks the landing, not damage to the target.
        EXPECT_NEAR(u.transform().position().y, 2, 0.1f + 1e-4f);
        EXPECT_EQ(hits[&top], 1);
        EXPECT_EQ(hits[&mid], 1);
        EXPECT_EQ(hits[&target], killTarget ? 0 : 1) << "a dead unit's collider is off";
        EXPECT_GT(u.transform().localScale().x, 1.0f);
        const double landed = Now();
        ASSERT_TRUE(RunUntil([&] { return !u.isRegistered(); }, 2));
        // After landing it stays for 0.8 s, enlarged, before it goes back to its pool.
        EXPECT_NEAR(Now() - landed, 0.8, 2.5 / 60);
        // The second pass uses the same positions, so content left from the first must not carry
        // over into it.
        game::ContentPoolable::KillEverything();
    }
}

TEST_F(AttackTest, UltimateTask_TakesTheNearestOpponentAndCallsDownItsProjectileFromAbove) {
    MainCharacter& caster = Unit(
        CharacterSide::Player, {0, 0, 0}, 100,
        [](engine::SceneObject& t) { Add<game::CharacterUltimateSkill>(t, "Ultimate"); }, ItemID::Danh_Gan_10,
        [](game::CharacterData& d) {
            d.ultimateBullet = ItemID::U_Bullet;
            d.animInfos.push_back(Info(AnimID::Ultimate, Variant(AnimID::Ultimate, "ultimate", 1.0f, 0.5f)));
            d.SetRoots();
        });
    // About 3.6 from the caster, against 8.9 for the other opponent. The large hit point totals
    // keep both alive, so the choice of target stays settled.
    MainCharacter& near = Unit(CharacterSide::Enemy, {2, 3, 0}, 100000);
    Unit(CharacterSide::Enemy, {4, 8, 0}, 100000);
    caster.ChangeState(State::Start);
    game::SkillUltimateBullet* u = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            auto all = game::ILiveContent::GetAll<game::SkillUltimateBullet>();
            u = all.empty() ? nullptr : all.front();
            return u != nullptr;
        },
        2));
    EXPECT_EQ(Task<game::CharacterUltimateSkill>(caster)->target.Get(), &near);
    EXPECT_EQ(u->target.Get(), &near);
    EXPECT_NEAR(u->transform().position().x, 2, 1e-4);
    // Still more than 14 above the target when first seen. The bound is loose because the
    // projectile may already have begun to fall by the time the frame ends.
    EXPECT_GT(u->transform().position().y, 3 + 14);
    ASSERT_TRUE(RunUntil([&] { return near.hp() < 100000; }, 4));
}

TEST_F(AttackTest, SkillTask_ThrowsOneProjectileOnAboutHalfItsRunsAndTwoOnTheRest) {
    MainCharacter& thrower = Unit(
        CharacterSide::Player, {0, 0, 0}, 100,
        [](engine::SceneObject& t) { Add<game::CharacterSkillTask>(t, "Skill"); }, ItemID::Danh_Gan_8,
        [](game::CharacterData& d) {
            d.bulletID = ItemID::Ki_Blast;
            d.animInfos.push_back(Info(AnimID::Skill, Variant(AnimID::Skill, "skill", 0.2f, 0.05f)));
            d.SetRoots();
        });
    MainCharacter& target = Unit(CharacterSide::Enemy, {2, 0, 0}, 100000000);
    auto* skill = Task<game::CharacterSkillTask>(thrower);
    int once = 0, twice = 0;
    for (int run = 0; run < 60; ++run) {
        const int before = target.hp();
        // Clearing the target makes every run choose again, rather than reuse the choice of the
        // run before.
        skill->SetTarget(nullptr);
        // Drives the task's coroutine by hand, one frame per step, without starting the unit's own
        // state, so nothing else makes the thrower attack in between.
        for (auto gen = skill->Doing(); gen.Next();) Frames(1);
        Frames(30);  // the last throw lands
        // Each throw takes 10 hit points, so the loss over a run tells the number of throws: 20
        // lost means two. The frames above matter here, because a throw landing late would be
        // counted in the next run.
        const int thrown = (before - target.hp()) / 10;
        ASSERT_TRUE(thrown == 1 || thrown == 2) << thrown;
        (thrown == 1 ? once : twice)++;
    }
    EXPECT_EQ(skill->target.Get(), &target) << "it takes the nearest opponent";
    // Sixty runs at even odds give about 30 of each kind. Requiring more than 18 of both accepts
    // any split from 19 to 41 and still catches a strongly biased choice.
    EXPECT_GT(once, 18);
    EXPECT_GT(twice, 18);
}

// ---- health bars and damage numbers ----

TEST_F(AttackTest, HpBar_ShowsTheShareOfHitPointsLeftAndGoesWithAMergeOrADeath) {
    // The bar is created next to the tasks object, under the same parent, so it becomes part of
    // the unit's template and GetModule can find it on the spawned unit.
    auto withBar = [](engine::SceneObject& tasks) {
        engine::SceneObject::Create("HpBar", &tasks.transform().parent()->gameObject())
            ->AddComponent<game::CharacterHpBar>();
    };
    MainCharacter& u = Unit(CharacterSide::Enemy, {1, 1, 0}, 200, withBar);
    auto* bar = u.GetModule<game::CharacterHpBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->barItem.Get(), nullptr);
    EXPECT_EQ(bar->maxHP, 200);
    struct Case {
        int dmg;
        float fill;
    };
    for (Case c : {Case{0, 1}, Case{50, 0.75f}, Case{100, 0.5f}, Case{150, 0.25f}}) {
        // `dmg` is the total lost so far, so only the missing part is dealt. For the 100 row the
        // unit has 150 left: 100 - (200 - 150) = 50 more, leaving 100 of 200 and a fill of 0.5.
        // The 0 row deals no hit at all.
        if (c.dmg) u.GetHit(nullptr, c.dmg - (200 - u.hp()), AnimDirection::Len, nullptr, {});
        EXPECT_FLOAT_EQ(bar->fill(), c.fill) << c.dmg;
    }
    EXPECT_EQ(bar->barItem->slider->color, bar->barItem->enemyColor);
    EXPECT_FALSE(bar->barItem->slider->enabled()) << "hidden while the board is arranged";
    game::GameEvent::OnStartGame.Invoke();
    EXPECT_TRUE(bar->barItem->slider->enabled());

    // The item is fetched before the merge, so its state can still be read once the unit's bar has
    // let go of it.
    game::CharacterHpBarItem* item = bar->barItem.Get();
    game::GameEvent::OnMerge.Invoke(u);
    EXPECT_FALSE(item->isRegistered()) << "a merged unit's bar goes at once";

    MainCharacter& v = Unit(CharacterSide::Player, {3, 1, 0}, 100, withBar);
    game::CharacterHpBarItem* vItem = v.GetModule<game::CharacterHpBar>()->barItem.Get();
    ASSERT_NE(vItem, nullptr);
    EXPECT_EQ(vItem->slider->color, vItem->playerColor);
    v.GetHit(nullptr, 150, AnimDirection::Len, nullptr, {});
    EXPECT_FALSE(vItem->isRegistered()) << "a dead unit's bar goes too";
}

TEST_F(AttackTest, DamageNumber_TextAndColourBySide) {
    struct TextCase {
        int32_t dmg;
        bool dodge;
        const char* text;
    };
    // Large amounts are shortened to thousands, while 99999 is still written in full. A dodge
    // replaces the number altogether, whatever the damage.
    for (TextCase c : {TextCase{-150000, false, "-150K"}, TextCase{-1500, false, "-1500"},
                       TextCase{-99999, false, "-99999"}, TextCase{-10, true, "MISS"}})
        EXPECT_EQ(game::DmgItem::TextFor(c.dmg, c.dodge), c.text) << c.dmg;

    game::SceneOverlay::Create();
    MainCharacter& player = Unit(CharacterSide::Player, {1, 1, 0});
    MainCharacter& enemy = Unit(CharacterSide::Enemy, {3, 5, 0});
    struct ColourCase {
        MainCharacter* unit;
        bool crit, dodge;
        int colour;
    };
    // Colour 0 is for the player's units and 1 for enemies, but a dodge or a critical hit
    // overrides the side and uses 2.
    for (ColourCase c : {ColourCase{&player, false, false, 0}, ColourCase{&player, false, true, 2},
                         ColourCase{&enemy, false, false, 1}, ColourCase{&enemy, true, false, 2}}) {
        auto& n = Emit<game::DmgItem>(ItemID::DmgItem, {});
        n.Show(*c.unit, -5, game::Direction::Left, c.crit, c.dodge);
        // Alpha is forced to 1 so that a fade in the label cannot affect the comparison of
        // colours.
        EXPECT_EQ(n.txtValue->color().WithAlpha(1), n.colors[c.colour]) << c.colour;
    }
}

TEST_F(AttackTest, DamageNumber_RisesOverItsUnitOnTheOverlayAndGoesBackToItsPool) {
    // The camera is placed away from the origin, so a number positioned by raw world coordinates
    // would miss the expected spot.
    engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({2, 3, -10});
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->orthographicSize = 6;
    engine::ui::Canvas* overlay = game::SceneOverlay::Create();
    // Where the canvas shows a world point: screen pixels through the camera, y up.
    auto onCanvas = [&](engine::Vec3 world) { return overlay->ScreenToWorld(camera->view().WorldToScreen(world.xy())); };

    MainCharacter& hitUnit = Unit(CharacterSide::Enemy, {2, 2, 0});
    hitUnit.GetHit(nullptr, 7, AnimDirection::Len, nullptr, {});
    // The hit creates its number within the same call; no frame has run yet.
    auto numbers = game::ILiveContent::GetAll<game::DmgItem>();
    ASSERT_EQ(numbers.size(), 1u);
    game::DmgItem* n = numbers.front();
    EXPECT_EQ(n->txtValue->text(), "-7");
    EXPECT_EQ(n->transform().parent(), &overlay->transform()) << "on the overlay canvas";
    EXPECT_TRUE(n->isVisible);
    engine::Vec3 at = onCanvas(engine::Vec3{2, 2, 0} + n->offset);
    EXPECT_NEAR(n->transform().position().x, at.x, 1e-3);
    EXPECT_NEAR(n->transform().position().y, at.y, 1e-3);

    // Two movements are kept apart: the number's root follows the unit, while the text rises
    // within it from local y 0 to kRise. That is why the rise is read from the text's local
    // position and the following from the root's position.
    Frames(18);
    EXPECT_NEAR(n->txtValue->transform().localPosition().y, game::DmgItem::kRise, 1e-3) << "80 canvas pixels up";
    EXPECT_GT(n->txtValue->color().a, 0.99f);
    hitUnit.transform().SetPosition({3, 1, 0});
    Frames(1);
    at = onCanvas(engine::Vec3{3, 1, 0} + n->offset);
    EXPECT_NEAR(n->transform().position().x, at.x, 1e-3) << "it follows its unit";
    EXPECT_NEAR(n->transform().position().y, at.y, 1e-3);

    // Going back to the pool also takes the number off the overlay canvas, so idle labels do not
    // stay there.
    ASSERT_TRUE(RunUntil([&] { return !n->isRegistered(); }, 0.4f));
    EXPECT_NE(n->transform().parent(), &overlay->transform()) << "back in its pool, off the canvas";
    // The next hit reuses the pooled label.
    hitUnit.GetHit(nullptr, 1500, AnimDirection::Len, nullptr, {});
    numbers = game::ILiveContent::GetAll<game::DmgItem>();
    ASSERT_EQ(numbers.size(), 1u);
    // The same object comes back, so whatever the first showing changed has to be reset: new text,
    // and the label at local y 0 again instead of at the top of its rise.
    EXPECT_EQ(numbers.front(), n);
    EXPECT_EQ(n->txtValue->text(), "-1500");
    EXPECT_NEAR(n->txtValue->transform().localPosition().y, 0, 1e-4);
}

TEST_F(AttackTest, DamageNumber_NotShownWithoutAVisibleOverlay) {
    // 1000 hit points let the unit survive all three hits, so the overlay is the only thing that
    // changes between them.
    MainCharacter& u = Unit(CharacterSide::Player, {1, 1, 0}, 1000);
    u.GetHit(nullptr, 5, AnimDirection::Len, nullptr, {});
    EXPECT_EQ(Live<game::DmgItem>(), 0) << "no overlay canvas in the scene";
    engine::ui::Canvas* overlay = game::SceneOverlay::Create();
    overlay->gameObject().SetActive(false);  // the game screen before the battle
    u.GetHit(nullptr, 5, AnimDirection::Len, nullptr, {});
    EXPECT_EQ(Live<game::DmgItem>(), 0);
    overlay->gameObject().SetActive(true);
    u.GetHit(nullptr, 5, AnimDirection::Len, nullptr, {});
    // Exactly one, so the two hits taken without a visible overlay were dropped and not held back
    // to be shown later.
    EXPECT_EQ(Live<game::DmgItem>(), 1);
}
