/*
 * Plays whole battles without a window and checks how they end, how formation text is parsed and
 * where bars, damage numbers and survivors stand. Fight runs a battle in an engine of its own and
 * hands back copied results, so the tests that use it need no live units. The tests of looks build
 * the engine and the battle themselves, because they measure units between frames. Both clear the
 * static GameEvent delegates, build, start, run frames, destroy the battle, then clear the
 * delegates again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/HeadlessBattle.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/DmgItem.h"
#include "battle/characters/MainCharacter.h"
#include "core/EnumUtil.h"
#include "board/GridCreator.h"
#include "board/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonAnimation.h"

using game::CharacterSide;
using game::HeadlessBattle;

namespace {

struct Outcome {
    std::vector<HeadlessBattle::Death> deaths;
    std::optional<CharacterSide> winner;
    double elapsed = 0;
    bool leftTheField = false;
};

// One whole battle in its own engine; stops after maxSeconds of game time.
Outcome Fight(int32_t level, const game::DoiHinh& player, uint64_t seed, double maxSeconds = 300) {
    engine::Engine eng(engine::EngineConfig{.headless = true, .seed = seed});
    game::GameEvent::ClearDelegates();
    Outcome out;
    {
        // The inner block ends the battle's life before the delegates are cleared below and while
        // the engine still exists.
        HeadlessBattle battle;
        std::string error;
        // EXPECT is used because gtest's ASSERT macros return without a value, which doesn't
        // compile in a function returning Outcome.
        EXPECT_TRUE(battle.Build(level, player, &error)) << error;
        eng.RunFrame();
        battle.Start();
        // The time limit keeps a stalemate from hanging the test; callers take a missing winner as
        // a battle still being fought.
        while (!battle.over() && battle.elapsed() < maxSeconds) {
            eng.RunFrame();
            if (engine::Time::frameCount() % 15 == 0 && battle.AnyOutOfBounds()) out.leftTheField = true;
        }
        out.deaths = battle.deaths();
        out.winner = battle.winner();
        out.elapsed = battle.elapsed();
    }
    game::GameEvent::ClearDelegates();
    return out;
}

class HeadlessBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        capture_ = std::make_unique<engine::Log::Capture>();
    }
    void TearDown() override {
        capture_.reset();
        engine::Log::SetStderr(true);
    }
    std::unique_ptr<engine::Log::Capture> capture_;
};

}  // namespace

TEST_F(HeadlessBattleTest, SameSeedSameBattle) {
    auto player =
        HeadlessBattle::ParseFormation("Danh_Gan_3@1,2;Danh_Gan_3@3,2;Danh_Xa_2@2,0;Danh_Xa_2@4,1", nullptr);
    ASSERT_TRUE(player);
    Outcome a = Fight(6, *player, 11);
    Outcome b = Fight(6, *player, 11);
    // Without a winner both runs might just have reached the time limit, and equal results would
    // prove little.
    ASSERT_TRUE(a.winner);
    ASSERT_EQ(a.deaths.size(), b.deaths.size());
    for (size_t i = 0; i < a.deaths.size(); ++i) {
        EXPECT_EQ(a.deaths[i].id, b.deaths[i].id);
        EXPECT_EQ(a.deaths[i].cell, b.deaths[i].cell);
        EXPECT_DOUBLE_EQ(a.deaths[i].time, b.deaths[i].time);
    }
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_DOUBLE_EQ(a.elapsed, b.elapsed);
}

TEST_F(HeadlessBattleTest, EveryShippedLevelEndsWithASideWipedOutInsideTheField) {
    const game::GridCreator& levels = game::GridCreator::Instance();
    ASSERT_TRUE(game::GridCreator::InstanceError().empty()) << game::GridCreator::InstanceError();
    ASSERT_FALSE(levels.levelDatas.empty());
    for (const game::LevelData& level : levels.levelDatas) {
        SCOPED_TRACE("level " + std::to_string(level.level));
        Outcome o = Fight(level.level, HeadlessBattle::DefaultFormation(level.level), 1);
        ASSERT_TRUE(o.winner) << "still fighting after " << o.elapsed << " s";
        EXPECT_FALSE(o.leftTheField);
        const CharacterSide loser =
            *o.winner == CharacterSide::Player ? CharacterSide::Enemy : CharacterSide::Player;
        size_t lost = 0;
        for (const auto& d : o.deaths) lost += d.side == loser;
        // Enemies are placed by the level's own doiHinh and the player's units by
        // DefaultFormation, so the expected count depends on who lost. With 5 units placed, 4
        // recorded deaths or 6 both fail.
        const size_t placed = loser == CharacterSide::Enemy
                                  ? level.doiHinh.quanIDs.size()
                                  : HeadlessBattle::DefaultFormation(level.level).quanIDs.size();
        EXPECT_EQ(lost, placed) << "every unit of the losing side died once";
    }
}

TEST_F(HeadlessBattleTest, FormationTextIsCheckedPartByPart) {
    struct Case {
        const char* text;
        size_t units;       // when valid
        const char* error;  // part of the message when invalid
    };
    // An empty text is a valid formation of no units, and a trailing semicolon adds none. The
    // range cases sit one step outside: column 5 after 0-4, row 3 after 0-2.
    const Case cases[] = {
        {"Danh_Gan_3@2,0;Danh_Xa_2@4,1", 2, nullptr},
        {"", 0, nullptr},
        {"Danh_Gan_3@2,0;", 1, nullptr},
        {"Danh_Gan_3", 0, "UNIT@COLUMN,ROW"},
        {"Nobody@1,1", 0, "not a melee or ranged unit"},
        {"Chest_Monster@1,1", 0, "not a melee or ranged unit"},
        {"Danh_Gan_1@5,0", 0, "columns 0-4 and rows 0-2"},
        {"Danh_Gan_1@1,3", 0, "columns 0-4 and rows 0-2"},
        {"Danh_Gan_1@a,1", 0, "whole numbers"},
        {"Danh_Gan_1@1,1;Danh_Xa_1@1,1", 0, "taken already"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto f = HeadlessBattle::ParseFormation(c.text, &error);
        if (!c.error) {
            ASSERT_TRUE(f) << c.text << ": " << error;
            EXPECT_EQ(f->quanIDs.size(), c.units) << c.text;
        } else {
            EXPECT_FALSE(f) << c.text;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        }
    }
}

// ---- how a battle looks: bars, numbers, where units stand ----

namespace {

// The world rectangle a health bar covers (its back plate and fill).
engine::Rect BarRect(const game::CharacterHpBar& hpBar) {
    engine::Rect r{0, 0, 0, 0};
    // Tells the first real rectangle from the zero one r starts with; merging into that would
    // stretch the result to the world origin. With no bar item the zero rectangle is returned.
    bool any = false;
    if (const game::CharacterHpBarItem* item = hpBar.barItem.Get())
        for (const engine::SpriteRenderer* s : item->gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            engine::Rect b = s->bounds();
            if (b.w <= 0) continue;
            if (!any) {
                r = b;
                any = true;
                continue;
            }
            // The right and top edges are taken before r.x and r.y move, as r.w and r.h count from
            // the old corner. Merging x 0, w 2 with x -1, w 2 gives x1 = 2, then x = -1 and w = 3.
            float x1 = std::max(r.x + r.w, b.x + b.w), y1 = std::max(r.y + r.h, b.y + b.h);
            r.x = std::min(r.x, b.x);
            r.y = std::min(r.y, b.y);
            r.w = x1 - r.x;
            r.h = y1 - r.y;
        }
    return r;
}

// The top of the drawn head of a unit now, in world units.
float HeadTop(game::MainCharacter& unit) {
    engine::SkeletonAnimation* s = unit.anim->anim.Get();
    const engine::Slot* head = s ? s->skeleton()->FindSlot("head") : nullptr;
    // NAN makes every ordered comparison false, so a unit without a skeleton or a head slot fails
    // the caller's check instead of passing it.
    if (!head) return NAN;
    std::vector<engine::SkeletonDrawItem> items;
    s->CollectWorldDrawItems(items);
    float top = -INFINITY;
    for (const engine::SkeletonDrawItem& it : items) {
        if (it.slot != head->data->index) continue;
        engine::SpritePtr sprite = engine::Sprites::Find(it.sprite);
        if (!sprite) continue;
        // The pivot is a fraction of the sprite's size and becomes the local origin. A 40 x 20
        // sprite with pivot (0.5, 0.5) has its top corners at (-20, 10) and (20, 10).
        engine::Vec2 size = sprite->pixelSize;
        float x0 = -it.pivot.x * size.x, y0 = -it.pivot.y * size.y;
        // Both top corners go through the world transform, because on a tilted head one of them is
        // higher than the other.
        for (engine::Vec2 c : {engine::Vec2{x0, y0 + size.y}, engine::Vec2{x0 + size.x, y0 + size.y}})
            top = std::max(top, it.world.Apply(c).y);
    }
    return top;
}

game::MainCharacter* FirstLiving(const HeadlessBattle& battle, CharacterSide side, game::ItemID id) {
    for (game::MainCharacter* u : battle.Living(side))
        if (u->id == id) return u;
    return nullptr;
}

}  // namespace

TEST_F(HeadlessBattleTest, BossBar_SitsAboveItsHeadLargerThanASoldiersAndItsNumbersStartJustAboveIt) {
    engine::Engine eng(engine::EngineConfig{.headless = true, .seed = 1});
    game::GameEvent::ClearDelegates();
    // HeadTop skips sprites it can't find, so the head can be measured only with the content
    // loaded.
    ASSERT_GT(engine::Sprites::LoadContent().loaded, 0);
    {
        HeadlessBattle battle;
        std::string error;
        // Level 4 is the first boss level: the boss stands enlarged at the back.
        ASSERT_TRUE(battle.Build(4, HeadlessBattle::DefaultFormation(4), &error)) << error;
        game::MainCharacter* boss = FirstLiving(battle, CharacterSide::Enemy, game::ItemID::Boss_meo_1);
        ASSERT_NE(boss, nullptr);
        ASSERT_GE(boss->transform().localScale().x, 1.1f);
        game::MainCharacter* soldier = battle.Living(CharacterSide::Player).front();
        auto* bossBar = boss->GetModule<game::CharacterHpBar>();
        auto* soldierBar = soldier->GetModule<game::CharacterHpBar>();
        ASSERT_TRUE(bossBar && soldierBar);
        eng.RunFrame();
        battle.Start();
        // Over the boss's idle and its first swings the head never reaches the bar.
        for (int f = 0; f < 120; ++f) {
            eng.RunFrame();
            engine::Rect bar = BarRect(*bossBar);
            ASSERT_GT(bar.w, 0);
            // bar.y is the lower edge, as y grows upwards. The check runs on each frame because
            // the animation moves the head.
            ASSERT_GT(bar.y, HeadTop(*boss)) << "frame " << f;
        }
        EXPECT_GE(BarRect(*bossBar).w, 2 * BarRect(*soldierBar).w) << "a boss's bar reads from afar";
        EXPECT_GE(BarRect(*bossBar).h, 1.5f * BarRect(*soldierBar).h);

        // The number of a hit starts a little above the bar of the unit hit, boss or soldier.
        for (game::MainCharacter* hit : {boss, soldier}) {
            hit->GetHit(nullptr, 1, game::AnimDirection::Len, nullptr, {});
            game::DmgItem* number = nullptr;
            // Other units may have numbers in the air too; root picks out those of the unit just
            // hit, and the last match is kept.
            for (game::DmgItem* n : game::ILiveContent::GetAll<game::DmgItem>())
                if (n->root.Get() == hit) number = n;
            ASSERT_NE(number, nullptr);
            const engine::Rect bar = BarRect(*hit->GetModule<game::CharacterHpBar>());
            // The offset is relative to the unit's position. No frame runs between GetHit and this
            // sum, so the number is measured where it starts.
            const float start = hit->transform().position().y + number->offset.y;
            EXPECT_GT(start, bar.y + bar.h) << game::EnumUtil::ToString(hit->id);
            // Together with the check above this leaves a band of 0.5 world units: with the bar's
            // top at 3.0 the number must start between 3.0 and 3.5.
            EXPECT_LT(start, bar.y + bar.h + 0.5f) << game::EnumUtil::ToString(hit->id);
            EXPECT_NEAR(number->offset.x, 0, 1e-4);
        }
    }
    game::GameEvent::ClearDelegates();
}

TEST_F(HeadlessBattleTest, AfterTheWin_TheSurvivorsHoldTheirGroundOnTheBoard) {
    engine::Engine eng(engine::EngineConfig{.headless = true, .seed = 3});
    game::GameEvent::ClearDelegates();
    {
        HeadlessBattle battle;
        std::string error;
        // Side-stepping units (every other member of a chain hops now and then) against the
        // first level.
        auto player = HeadlessBattle::ParseFormation(
            "Danh_Gan_4@0,2;Danh_Gan_4@2,2;Danh_Gan_4@4,2;Danh_Xa_4@0,0;Danh_Xa_4@4,0", &error);
        ASSERT_TRUE(player) << error;
        ASSERT_TRUE(battle.Build(0, *player, &error)) << error;
        eng.RunFrame();
        battle.Start();
        ASSERT_TRUE(eng.RunUntil([&] { return battle.over(); }, 60 * 60));
        ASSERT_EQ(battle.winner(), CharacterSide::Player);
        // Positions are copied as soon as the battle is over. They are compared 300 frames later,
        // 5 s at 60 frames a second, which outlasts the 3.5 s victory.
        std::vector<std::pair<game::MainCharacter*, engine::Vec3>> stood;
        for (game::MainCharacter* u : battle.Living(CharacterSide::Player)) stood.emplace_back(u, u->transform().position());
        ASSERT_FALSE(stood.empty());
        // The game scene lets the victory play for 3.5 s before it clears the board.
        eng.RunFrames(5 * 60);
        const engine::Rect field = HeadlessBattle::battlefield();
        for (auto& [u, at] : stood) {
            SCOPED_TRACE(game::EnumUtil::ToString(u->id));
            engine::Vec3 now = u->transform().position();
            EXPECT_FLOAT_EQ(now.x, at.x);
            EXPECT_FLOAT_EQ(now.y, at.y);
            // Standing still isn't enough, since a unit could have been outside when the battle
            // ended. The edges count as inside.
            EXPECT_TRUE(now.x >= field.x && now.x <= field.x + field.w && now.y >= field.y && now.y <= field.y + field.h);
        }
    }
    game::GameEvent::ClearDelegates();
}
