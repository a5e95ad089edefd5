#include <gtest/gtest.h>

#include <memory>

#include "app/HeadlessBattle.h"
#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/MainCharacter.h"
#include "board/GridCreator.h"
#include "board/Slot.h"
#include "board/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/physics/PhysicsSystem.h"

namespace {

// What is live besides the board: its slots, its units and one bar per unit.
struct Census {
    int units = 0, bars = 0, slots = 0, other = 0;
};

Census Count() {
    Census c;
    for (game::ILiveContent* live : game::ILiveContent::all().Snapshot()) {
        if (!live->IsAlive()) continue;
        if (dynamic_cast<game::MainCharacter*>(live))
            ++c.units;
        else if (dynamic_cast<game::CharacterHpBarItem*>(live))
            ++c.bars;
        else if (live->gameObject().GetComponent<game::Slot>())
            ++c.slots;
        else
            ++c.other;
    }
    return c;
}

}  // namespace

// Fifty levels in one engine, as a player would play them: after every battle the projectiles,
// effects and numbers have all gone back to their pools, and each unit left has one bar.
TEST(AttackBattleTest, FiftyLevels_EveryProjectileEffectAndNumberReturnsToItsPool) {
    engine::Log::SetStderr(false);
    auto capture = std::make_unique<engine::Log::Capture>();
    engine::Engine eng(engine::EngineConfig{.headless = true, .seed = 11});
    game::GameEvent::ClearDelegates();
    for (int32_t level = 1; level <= 50; ++level) {
        game::HeadlessBattle battle;
        std::string error;
        const auto& levels = game::GridCreator::Instance();
        ASSERT_FALSE(levels.levelDatas.empty()) << game::GridCreator::InstanceError();
        // Past the authored levels the game plays their records again, stronger.
        game::LevelData record = levels.levelDatas[(level - 1) % levels.levelDatas.size()];
        record.level = level;
        ASSERT_TRUE(battle.Build(record, game::HeadlessBattle::DefaultFormation(level), &error)) << error;
        EXPECT_TRUE(engine::Physics2D::GetIgnoreLayerCollision(game::Slot::kPlayerUnitLayer, game::Slot::kEnemyUnitLayer));
        eng.RunFrame();
        battle.Start();
        while (!battle.over() && battle.elapsed() < 240) eng.RunFrame();
        EXPECT_TRUE(battle.over()) << "level " << level;
        // The last shots land or expire, the dead leave, the last numbers fade.
        eng.RunFrames(4 * 60);
        Census c = Count();
        EXPECT_EQ(c.other, 0) << "level " << level;
        EXPECT_EQ(c.bars, c.units) << "level " << level;
        EXPECT_GT(c.slots, 0) << "level " << level;
    }
    game::GameEvent::ClearDelegates();
    capture.reset();
    engine::Log::SetStderr(true);
}
