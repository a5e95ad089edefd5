/*
 * Checks the level table on its own, without an engine or a scene: validation, lookups by level
 * number, random choice and the stored boss flags. Each test that needs levels takes its own copy
 * of a small valid table and changes single records in it. ValidateLevels returns the problems and
 * also builds the boss list and the player unit lists, so it has to run before those are read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "board/GridCreator.h"
#include "platform/Log.h"
#include "platform/Settings.h"

using namespace game;

namespace {

// The lengths of ids and slots are not compared here, which lets a test build a record with more
// units than slots.
LevelData Level(int32_t n, std::vector<ItemID> ids, std::vector<int2> slots) {
    return {n, DoiHinh{std::move(ids), std::move(slots)}};
}

LevelBonusData Bonus(int32_t n, std::vector<ItemID> ids, std::vector<int2> slots) {
    return {n, false, LevelBonusDoiHinh{std::move(ids), std::move(slots)}};
}

// Ten levels numbered 0 to 9, each with one enemy on one slot. The merge orders matter to
// validation too, as they tell which ids are player units.
GridCreator Asset() {
    GridCreator g;
    g.meelesMergeOrder = {ItemID::Danh_Gan_1, ItemID::Danh_Gan_2};
    g.rangesMergeOrder = {ItemID::Danh_Xa_1, ItemID::Danh_Xa_2};
    for (int32_t n = 0; n < 10; ++n) g.levelDatas.push_back(Level(n, {ItemID::Chest_Monster}, {{2, 3}}));
    return g;
}

}  // namespace

TEST(GridCreatorLevels, ValidationBuildsTheBossListAndLogsTheFourMessages) {
    GridCreator g = Asset();
    // Two ids but one slot, so the record is malformed; level 6 below has matching lengths but an
    // id the enemy check refuses. Bonus level 10 has both faults and yields two messages.
    g.levelDatas[3] = Level(3, {ItemID::Chest_Monster, ItemID::Werewolf}, {{1, 3}});
    g.levelDatas[6] = Level(6, {ItemID::Zombie}, {{1, 3}});
    g.levelBonusDatas = {
        Bonus(5, {ItemID::Danh_Gan_1, ItemID::Danh_Xa_2, ItemID::Chest_Monster}, {{0, 0}, {4, 2}, {2, 4}}),
        Bonus(10, {ItemID::Danh_Gan_1, ItemID::Kabuto}, {{0, 1}}),
    };
    auto enemies = [](ItemID id) { return id == ItemID::Chest_Monster || id == ItemID::Werewolf; };
    engine::Log::Capture log;
    auto problems = g.ValidateLevels(enemies);
    // The order is part of the check: bonus levels are reported before ordinary ones.
    std::vector<std::string> want = {"Sai bonus level 10", "Sai quan ID bonus level 10", "Sai level 3",
                                     "Sai quan ID level 6"};
    EXPECT_EQ(problems, want);
    for (const auto& p : want) EXPECT_TRUE(log.ContainsError(p)) << p;

    std::vector<int32_t> bosses;
    for (const auto& d : g.newListLevelBoss) bosses.push_back(d.level);
    // Every fifth record counted from 0, so levels 4 and 9 of the ten.
    EXPECT_EQ(bosses, (std::vector<int32_t>{4, 9}));
    EXPECT_TRUE(g.IsLevelBoss(9));
    EXPECT_FALSE(g.IsLevelBoss(5));

    ASSERT_EQ(g.listPlayerQuanID.size(), 2u);
    // Only ids from the merge orders are kept: Chest_Monster drops out of bonus level 5 and Kabuto
    // out of 10.
    EXPECT_EQ(g.listPlayerQuanID[0], (GridCreator::PlayerQuanID{5, {ItemID::Danh_Gan_1, ItemID::Danh_Xa_2}}));
    EXPECT_EQ(g.listPlayerQuanID[1], (GridCreator::PlayerQuanID{10, {ItemID::Danh_Gan_1}}));
    // Comparing addresses shows that the entry itself is returned, not a copy.
    EXPECT_EQ(g.FindPlayerQuanIDEntry(10), &g.listPlayerQuanID[1]);
    EXPECT_EQ(g.FindPlayerQuanIDEntry(7), nullptr);

    engine::Log::Capture quiet;
    g.ValidateLevels(enemies, false);
    EXPECT_EQ(quiet.errorCount(), 0u) << "the content check prints the problems itself";
}

TEST(GridCreatorLevels, LookupsAndRandomChoice) {
    GridCreator g = Asset();
    g.levelDatas.push_back(Level(3, {ItemID::Werewolf}, {{0, 5}}));  // a second record of level 3
    EXPECT_EQ(g.GetLevelData(3)->doiHinh.quanIDs, std::vector<ItemID>{ItemID::Chest_Monster}) << "the first one";
    EXPECT_EQ(g.GetLevelData(35), nullptr);
    // The choice is random, so each draw is checked only for pointing into the table.
    for (int i = 0; i < 20; ++i) {
        const LevelData* r = g.GetRandomLevelData();
        ASSERT_NE(r, nullptr);
        EXPECT_GE(r - g.levelDatas.data(), 0);
        EXPECT_LT(r - g.levelDatas.data(), static_cast<long>(g.levelDatas.size()));
    }
    // Empty tables must give null, as there is no record to choose.
    GridCreator empty;
    EXPECT_EQ(empty.GetRandomLevelData(), nullptr);
    EXPECT_EQ(empty.GetRandomLevelBonusData(), nullptr);
    EXPECT_EQ(empty.GetLevelBonusData(5), nullptr);
}

TEST(GridCreatorLevels, BossCompleteFlagsAreStoredSettings) {
    auto dir = std::filesystem::temp_directory_path() / "gl_grid_settings";
    std::filesystem::create_directories(dir);
    // Flags go to a temporary file, which is let go again before its folder is removed.
    engine::Settings::UseFile(dir / "settings.json");
    EXPECT_EQ(GridCreator::BossLevelKey(12), "BossLevel12");
    EXPECT_FALSE(GridCreator::GetLevelBossComplete(12));
    GridCreator::SetLevelBossComplete(12);
    EXPECT_TRUE(GridCreator::GetLevelBossComplete(12));
    // The flag is stored as the integer 1 under the level's own key, so level 7 stays unset.
    EXPECT_EQ(engine::Settings::GetInt("BossLevel12"), 1);
    EXPECT_FALSE(GridCreator::GetLevelBossComplete(7));
    engine::Settings::UseFile({});
    std::filesystem::remove_all(dir);
}
