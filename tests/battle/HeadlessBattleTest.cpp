#include <gtest/gtest.h>

#include <memory>

#include "battle/HeadlessBattle.h"
#include "battle/characters/BattleContext.h"
#include "board/GridCreator.h"
#include "core/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"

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
        HeadlessBattle battle;
        std::string error;
        EXPECT_TRUE(battle.Build(level, player, &error)) << error;
        eng.RunFrame();
        battle.Start();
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
