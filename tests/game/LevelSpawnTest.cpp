// Levels on the board: the enemy and the player formation, boss and bonus scaling, the random
// fallback, saving the formation from the board, the shipped levels and the boss-complete flags.

#include <unistd.h>

#include <filesystem>
#include <set>

#include "BoardFixture.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"
#include "game/MapManager.h"
#include "board/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Settings.h"
#include "profile/DataPersistent.h"
#include "profile/User.h"

namespace boardtest {
namespace {

namespace fs = std::filesystem;
using namespace game;

// Index i of quanIDs belongs to index i of quanSlots, so the two lists always grow together. Units
// keep the order given, which matters where a test compares a saved formation with an expected
// one.
DoiHinh Formation(std::vector<std::pair<ItemID, int2>> units) {
    DoiHinh d;
    for (auto& [id, pos] : units) {
        d.quanIDs.push_back(id);
        d.quanSlots.push_back(pos);
    }
    return d;
}

LevelBonusDoiHinh BonusFormation(std::vector<std::pair<ItemID, int2>> units) {
    DoiHinh d = Formation(std::move(units));
    return {d.quanIDs, d.quanSlots};
}

// Identifier, side, position and scale of every unit on a board, in board order.
struct Placed {
    ItemID id;
    CharacterSide side;
    int2 pos;
    float scale;
    // Compares the scale exactly, with no tolerance, so the whole-board comparisons expect
    // precisely 1 or kStrongestScale.
    bool operator==(const Placed&) const = default;
};
// GoogleTest finds this operator in the namespace of Placed and uses it in failure messages. The
// side is not printed, so two units that differ only in side look the same there.
std::ostream& operator<<(std::ostream& o, const Placed& p) {
    return o << EnumUtil::ToString(p.id) << "@" << p.pos.x << "," << p.pos.y << " x" << p.scale;
}
// Board order goes by x first and then by y, whatever the side: (2, 0) comes before (2, 5), and
// both come before (3, 4). A unit must be standing on a slot, because its slot is dereferenced for
// the position.
std::vector<Placed> Units(const BoardLayout& board) {
    std::vector<Placed> out;
    for (MainCharacter* u : board.GetUnits())
        out.push_back({u->id, u->characterSide, *u->slot->position(), u->transform().localScale().x});
    return out;
}

class LevelTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The process id and the test name keep tests that run in parallel out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("gl_level_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an aborted run could otherwise bring old
        // saves into this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
        engine::Settings::UseFile(dir_ / "settings.json");
        UnitTemplates({ItemID::Danh_Gan_1, ItemID::Danh_Gan_2, ItemID::Danh_Gan_3, ItemID::Danh_Xa_1,
                       ItemID::Rock_Hurler, ItemID::Werewolf, ItemID::Mad_Queen, ItemID::Chest_Monster});
        // Definitions that only carry attack values.
        for (auto [id, atk] : {std::pair{ItemID::Chest_Monster, 10}, std::pair{ItemID::Rock_Hurler, 20},
                               std::pair{ItemID::Werewolf, 30}, std::pair{ItemID::Mad_Queen, 30},
                               std::pair{ItemID::Danh_Gan_1, 5}, std::pair{ItemID::Danh_Gan_3, 40}}) {
            auto d = std::make_unique<CharacterData>();
            d->id = id;
            d->baseAtk = atk;
            units.Add(std::move(d), CharacterDataManager::List::Enemy);
        }
        // Two Werewolves and a Mad_Queen share the top attack of 30, which gives a tie between
        // kinds as well as between units of one kind.
        DoiHinh enemies = Formation({{ItemID::Rock_Hurler, {0, 3}},
                                     {ItemID::Werewolf, {1, 4}},
                                     {ItemID::Werewolf, {3, 4}},
                                     {ItemID::Mad_Queen, {2, 5}}});
        // Both records hold the same enemies, so a difference between boards 2 and 4 comes from
        // the level number alone. Other numbers have no record, which the fallback test relies on.
        levels.levelDatas = {{2, enemies}, {4, enemies}};
        levels.ValidateLevels(nullptr, false);  // level 4 is a boss level
        // Danh_Gan_3 is the strongest kind here with attack 40 and appears twice. The unit at (4,
        // 2) is listed before the one at (2, 4), the reverse of board order, so a save shows
        // whether the order came from the board or from this record.
        levels.levelBonusDatas = {{7, false,
                                   BonusFormation({{ItemID::Danh_Gan_3, {0, 0}},
                                                   {ItemID::Danh_Gan_1, {1, 1}},
                                                   {ItemID::Danh_Gan_3, {4, 2}},
                                                   {ItemID::Chest_Monster, {2, 4}}})}};
    }
    void TearDown() override {
        // Listeners added by the tests capture a local counter by reference, so they must not
        // outlive the test body.
        GameEvent::ClearDelegates();
        engine::Settings::UseFile({});
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir_);
        BoardTest::TearDown();
    }
    // Destroys a board and forgets its player slots, as leaving a scene does.
    void Clear(BoardLayout* board) {
        engine::Destroy(&board->gameObject());
        Frame();
        // The player slot list is static and does not go away with a board, so tests that spawn
        // several boards call Clear between them.
        Slot::InitAll();
    }

    GridCreator levels;
    CharacterDataManager units;
    DoiHinh player = Formation({{ItemID::Danh_Xa_1, {4, 0}}, {ItemID::Danh_Gan_1, {2, 0}}});
    fs::path dir_;
};

TEST_F(LevelTest, NormalLevelPlacesTheEnemiesAndThePlayersFormation) {
    LevelPrefab* map = MapManager::Spawn(2, levels, units, player);
    EXPECT_EQ(map->gameObject().name(), "Map Prefab");
    EXPECT_EQ(map->level, 2);
    // Positions run from 0 to 4 in x and from 0 to 5 in y: 5 x 6 = 30.
    EXPECT_EQ(map->allSlots.size(), 30u);
    using P = Placed;
    auto E = CharacterSide::Enemy;
    auto Pl = CharacterSide::Player;
    EXPECT_EQ(Units(*map),
              (std::vector<Placed>{P{ItemID::Rock_Hurler, E, {0, 3}, 1}, P{ItemID::Werewolf, E, {1, 4}, 1},
                                   P{ItemID::Danh_Gan_1, Pl, {2, 0}, 1}, P{ItemID::Mad_Queen, E, {2, 5}, 1},
                                   P{ItemID::Werewolf, E, {3, 4}, 1}, P{ItemID::Danh_Xa_1, Pl, {4, 0}, 1}}));
    // The player's side is half the board, 15 of the 30 slots.
    EXPECT_EQ(Slot::allPlayerSlots.size(), 15u);
}

TEST_F(LevelTest, OnlyTheFirstStrongestEnemyOfABossLevelIsEnlarged) {
    LevelPrefab* map = MapManager::Spawn(4, levels, units, player);
    std::vector<Placed> placed = Units(*map);
    // Werewolf and Mad_Queen share the highest attack: the earlier identifier wins, and only its
    // first unit grows.
    for (const Placed& p : placed) {
        float want = p.id == ItemID::Werewolf && p.pos == int2(1, 4) ? kStrongestScale : 1.0f;
        EXPECT_FLOAT_EQ(p.scale, want) << p;
    }
    // Four enemies and two player units. Without this check an empty board would pass the loop
    // above.
    EXPECT_EQ(placed.size(), 6u);
}

TEST_F(LevelTest, AMissingLevelPlaysARandomRecordWithItsOwnBossStatus) {
    std::set<int32_t> seen;
    // Stops as soon as both records have turned up. If they are equally likely, 200 draws
    // practically never miss one.
    for (int i = 0; i < 200 && seen.size() < 2; ++i) {
        LevelPrefab* map = MapManager::Spawn(35, levels, units, player);
        seen.insert(map->level);
        int enlarged = 0;
        for (const Placed& p : Units(*map)) enlarged += p.scale > 1 ? 1 : 0;
        // map->level is the number of the record drawn, not the 35 asked for, so boss scaling must
        // follow the record.
        EXPECT_EQ(enlarged, map->level == 4 ? 1 : 0) << map->level;
        EXPECT_EQ(Units(*map).size(), 6u);
        Clear(map);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{2, 4}));

    // Without any level record only the player's units stand on the board.
    GridCreator empty;
    LevelPrefab* map = MapManager::Spawn(0, empty, units, player);
    EXPECT_EQ(Units(*map).size(), 2u);
    EXPECT_TRUE(log().ContainsError("no levels"));
}

TEST_F(LevelTest, EveryUnitOfTheStrongestKindIsEnlargedOnABonusBoard) {
    LevelBonusPrefab* bonus = MapManager::SpawnLevelBonus(7, levels, units);
    EXPECT_EQ(bonus->gameObject().name(), "Level Bonus Prefab");
    EXPECT_EQ(bonus->level, 7);
    using P = Placed;
    auto E = CharacterSide::Enemy;
    auto Pl = CharacterSide::Player;
    // Attack 40 beats the Chest_Monster's 10, and both units of that kind grow, unlike on a boss
    // level where one does. Scaling also reaches the player's side here.
    EXPECT_EQ(Units(*bonus), (std::vector<Placed>{P{ItemID::Danh_Gan_3, Pl, {0, 0}, kStrongestScale},
                                                  P{ItemID::Danh_Gan_1, Pl, {1, 1}, 1},
                                                  P{ItemID::Chest_Monster, E, {2, 4}, 1},
                                                  P{ItemID::Danh_Gan_3, Pl, {4, 2}, kStrongestScale}}));
    // Any other level plays a random bonus record.
    Clear(bonus);
    // There is only one bonus record, so the random choice can only give 7.
    EXPECT_EQ(MapManager::SpawnLevelBonus(99, levels, units)->level, 7);
}

TEST_F(LevelTest, SavingAfterASwapListsTheUnitsInBoardOrder) {
    User& user = User::Instance();
    user.userData = User::NewUserData(levels);
    // Listed against board order on purpose: saving has to turn (4, 0), (2, 0), (0, 1) into (0,
    // 1), (2, 0), (4, 0).
    user.userData.doiHinh =
        Formation({{ItemID::Danh_Xa_1, {4, 0}}, {ItemID::Danh_Gan_1, {2, 0}}, {ItemID::Danh_Gan_2, {0, 1}}});
    LevelPrefab* map = MapManager::Spawn(2, levels, units, user.doiHinh());
    int changed = 0;
    GameEvent::OnDoiHinhChanged.AddListener(this, "t", [&] { ++changed; });

    // The drop swaps the ranged unit at (4, 0) with the melee unit at (0, 1).
    Slot* drag = map->GetSlot({4, 0});
    Slot* next = map->GetSlot({0, 1});
    // Both units are fetched before either slot gets new content, since afterwards the slots no
    // longer tell who stood there.
    MainCharacter* dragged = drag->content();
    MainCharacter* other = next->content();
    dragged->slot.Reset();
    other->slot.Reset();
    drag->SetContent(other);
    next->SetContent(dragged);
    map->SaveDoiHinh(user.doiHinh(), CharacterSide::Player);

    DoiHinh want =
        Formation({{ItemID::Danh_Xa_1, {0, 1}}, {ItemID::Danh_Gan_1, {2, 0}}, {ItemID::Danh_Gan_2, {4, 0}}});
    EXPECT_EQ(user.doiHinh(), want);
    EXPECT_EQ(changed, 1);
    // Reading the profile back from storage shows that the save reached the disk and not just the
    // user object in memory.
    std::optional<UserData> stored = DataPersistent::ReadDataExist<UserData>(User::UserDataPath, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->doiHinh, want);

    // The enemy side goes into a level record without touching the profile.
    LevelData record;
    map->SaveData(record);
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(record.doiHinh.quanIDs.size(), 4u);
    // Of the four enemies the one at (0, 3) has the lowest x, so it leads the record.
    EXPECT_EQ(record.doiHinh.quanSlots.front(), int2(0, 3));
    EXPECT_EQ(changed, 1);
}

TEST_F(LevelTest, BonusBoardsSaveBothSidesOrOne) {
    LevelBonusPrefab* bonus = MapManager::SpawnLevelBonus(7, levels, units);
    int changed = 0;
    GameEvent::OnUserBonusLevelChangedDoiHinh.AddListener(this, "t", [&] { ++changed; });
    LevelBonusData record;
    bonus->SaveData(record);
    EXPECT_EQ(record.level, 7);
    EXPECT_EQ(record.levelBonusDoiHinh, BonusFormation({{ItemID::Danh_Gan_3, {0, 0}},
                                                        {ItemID::Danh_Gan_1, {1, 1}},
                                                        {ItemID::Chest_Monster, {2, 4}},
                                                        {ItemID::Danh_Gan_3, {4, 2}}}));
    // Saving a whole record raises no change event; saving one side, as below, raises it once.
    EXPECT_EQ(changed, 0);
    LevelBonusDoiHinh players;
    bonus->SaveDoiHinhOnSide(players, CharacterSide::Player);
    // The enemy Chest_Monster is left out, while a kind that stands on the board twice is listed
    // twice.
    EXPECT_EQ(players.quanIDs,
              (std::vector<ItemID>{ItemID::Danh_Gan_3, ItemID::Danh_Gan_1, ItemID::Danh_Gan_3}));
    EXPECT_EQ(changed, 1);
}

TEST_F(LevelTest, ShippedLevelsStandOnTheirRowsWithOneBossEnlarged) {
    const GridCreator& shipped = GridCreator::Instance();
    const CharacterDataManager& defs = CharacterDataManager::Instance();
    ASSERT_TRUE(GridCreator::InstanceError().empty()) << GridCreator::InstanceError();
    ASSERT_FALSE(shipped.levelDatas.empty());
    // Shipped levels may use any defined kind, so each definition gets a template before the first
    // spawn.
    for (const auto& d : defs.definitions()) UnitTemplates({d->id});
    User::Instance().userData = User::NewUserData(shipped);

    for (const LevelData& data : shipped.levelDatas) {
        LevelPrefab* map = MapManager::Spawn(data.level);
        std::vector<Placed> placed = Units(*map);
        std::vector<Placed> enemies;
        for (const Placed& p : placed)
            if (p.side == CharacterSide::Enemy) enemies.push_back(p);
        EXPECT_EQ(enemies.size(), data.doiHinh.quanIDs.size()) << data.level;
        EXPECT_EQ(placed.size() - enemies.size(), 2u) << data.level;
        int enlarged = 0;
        int32_t maxAtk = 0;
        // Find's result is used directly, so each kind in a shipped level needs a definition.
        for (ItemID id : data.doiHinh.quanIDs) maxAtk = std::max(maxAtk, defs.Find(id)->baseAtk);
        for (const Placed& p : enemies) {
            EXPECT_GE(p.pos.y, Slot::Area_Y) << data.level;
            if (p.scale > 1) {
                ++enlarged;
                // Compares attack values instead of kinds, so whichever kind wins a tie is
                // accepted.
                EXPECT_EQ(defs.Find(p.id)->baseAtk, maxAtk) << data.level;
            }
        }
        EXPECT_EQ(enlarged, GridCreator::IsBossLevelNumber(data.level) ? 1 : 0) << data.level;
        Clear(map);
    }
    // The streamed message is evaluated only when the check fails, so back() is not called on a
    // log without errors.
    EXPECT_FALSE(log().errorCount()) << log().lines().back().text;
}

TEST_F(LevelTest, BossCompleteFlagsAreStoredSettingsByLevel) {
    EXPECT_EQ(GridCreator::BossLevelKey(12), "BossLevel12");
    EXPECT_FALSE(GridCreator::GetLevelBossComplete(12));
    GridCreator::SetLevelBossComplete(12);
    EXPECT_TRUE(GridCreator::GetLevelBossComplete(12));
    // "BossLevel1" is a prefix of "BossLevel12", so this also shows that keys are matched whole.
    EXPECT_FALSE(GridCreator::GetLevelBossComplete(1));
    EXPECT_EQ(engine::Settings::GetInt("BossLevel12"), 1);
}

}  // namespace
}  // namespace boardtest
