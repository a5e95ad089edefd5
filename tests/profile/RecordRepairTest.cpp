// Stored records with values the game cannot work with: each one read through its owner comes
// back in range with one error line per repair, and the game's own changes stay in range too.

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>

#include "UserFixture.h"
#include "profile/CollectionManager.h"
#include "profile/RecordRepair.h"
#include "profile/ShopManager.h"
#include "profile/SkillInfo.h"

namespace usertest {
namespace {

using V = std::vector<std::string>;

// The repair lines the log holds for a file.
std::vector<std::string> RepairLines(const engine::Log::Capture& log, std::string_view file) {
    std::vector<std::string> out;
    std::string head = "Repaired " + std::string(file) + ": ";
    // With a start position of 0, rfind can only match at the very beginning, which makes this a
    // plain "starts with" test. Repairs of other files and lines that merely mention the head
    // further in are passed over.
    for (const auto& l : log.lines())
        if (l.text.rfind(head, 0) == 0) out.push_back(l.text.substr(head.size()));
    return out;
}

// Each row spoils one thing in an otherwise new profile, saves it, loads it through a new User and
// looks at the result. The log is compared as a whole list, so a row fails when its repair line is
// missing and also when a second, unexpected repair appears.
TEST_F(UserTest, OutOfRangeProfileValuesAreRepairedOnLoadWithALineEach) {
    struct Case {
        const char* name;
        std::function<void(UserData&)> spoil;
        std::function<void(const User&)> check;
        const char* line;  // the one repair line expected
    };
    // Hands back a copy of the CAB card and dereferences the pointer unchecked, so the loaded
    // profile must hold a record for that card.
    auto skill = [&](const User& u) { return *u.GetSkill(ItemID::CAB); };
    // Numbers usually go to the nearer end of their range, as 400 goes to 366 for a day. Some go
    // back to a neutral value instead: a toggle of 7 becomes 0 because it was already read as off,
    // and a next card of 99 becomes 0, not 4.
    const Case cases[] = {
        {"a level below zero", [](UserData& d) { d.items[ItemID::PlayingLevel] = -1; },
         [](const User& u) { EXPECT_EQ(u.Item(ItemID::PlayingLevel), 0); },
         "items[PlayingLevel]: -1 is outside 0..99999; now 0"},
        {"the largest level", [](UserData& d) { d.items[ItemID::PlayingLevel] = INT_MAX; },
         [](const User& u) { EXPECT_EQ(u.Item(ItemID::PlayingLevel), 99999); },
         "items[PlayingLevel]: 2147483647 is outside 0..99999; now 99999"},
        {"wrapped gold", [](UserData& d) { d.items[ItemID::Gold] = -2147007696; },
         [](const User& u) { EXPECT_EQ(u.Item(ItemID::Gold), 0); },
         "items[Gold]: -2147007696 is outside 0..2147483647; now 0"},
        {"a toggle that read as off", [](UserData& d) { d.items[ItemID::Sound] = 7; },
         [](const User& u) { EXPECT_FALSE(u.EnableSound()); EXPECT_EQ(u.Item(ItemID::Sound), 0); },
         "items[Sound]: 7 is neither 0 nor 1; now 0 (off, as it read)"},
        {"a day past the year", [](UserData& d) { d.items[ItemID::day_of_year] = 400; },
         [](const User& u) { EXPECT_EQ(u.Item(ItemID::day_of_year), 366); },
         "items[day_of_year]: 400 is outside 0..366; now 366"},
        {"days played below zero", [](UserData& d) { d.items[ItemID::days_playing] = -3; },
         [](const User& u) { EXPECT_EQ(u.Item(ItemID::days_playing), 0); },
         "items[days_playing]: -3 is outside 0..2147483647; now 0"},
        {"the largest boss index", [](UserData& d) { d._spriteBossIndex = INT_MAX; },
         [](const User& u) { EXPECT_EQ(u.SpriteBossIndex(), 99999); },
         "_spriteBossIndex: 2147483647 is outside 0..99999; now 99999"},
        {"a map theme past the last", [](UserData& d) { d._mapIndex = 40; },
         [](const User& u) { EXPECT_EQ(u.MapIndex(), 5); }, "_mapIndex: 40 is outside 0..5; now 5"},
        {"a price below the first", [](UserData& d) { d._goldBuyMeele = INT_MIN; },
         [](const User& u) { EXPECT_EQ(u.GoldBuyMeele(), 288); },
         "_goldBuyMeele: -2147483648 is outside 288..2147483647; now 288"},
        {"more owed units than cells", [](UserData& d) { d.thuaSlotRangeAds = 1000; },
         [](const User& u) { EXPECT_EQ(u.ThuaSlotRangeAds(), 15); },
         "thuaSlotRangeAds: 1000 is outside 0..15; now 15"},
        {"the smallest launch count", [](UserData& d) { d.sessionCount = INT_MIN; },
         [](const User& u) { EXPECT_EQ(u.SessionCount(), -1); },
         "sessionCount: -2147483648 is outside -1..2147483647; now -1"},
        {"a next card past the table", [](UserData& d) { d.nextSkill = 99; },
         [](const User& u) { EXPECT_EQ(u.NextSkill(), 0); }, "nextSkill: 99 is outside 0..4; now 0"},
        {"the largest skill level",
         [](UserData& d) {
             // The card is found by its id, so the row does not depend on the order in which a new
             // profile lists its skills.
             for (UserSkill& s : d.skills)
                 if (s.id == ItemID::CAB) s.currentLevel = INT_MAX;
         },
         [&](const User& u) { EXPECT_EQ(skill(u).currentLevel, 100); },
         "skills[CAB].currentLevel: 2147483647 is outside 0..100; now 100"},
        {"a negative upgrade price (then the row's price, as a zero one)",
         [](UserData& d) {
             for (UserSkill& s : d.skills)
                 if (s.id == ItemID::CAB) s.goldUpgrade = -5;
         },
         [&](const User& u) { EXPECT_EQ(skill(u).goldUpgrade, FindSkillInfo(ItemID::CAB)->goldUpgrade); },
         "skills[CAB].goldUpgrade: -5 is outside 0..2147483647; now 0"},
        {"the largest hero level", [](UserData& d) { d.heroes[0].level = INT_MAX; },
         [](const User& u) { EXPECT_EQ(u.GetHero(ItemID::Danh_Gan_1)->level, 10); },
         "heroes[Danh_Gan_1].level: 2147483647 is outside 1..10; now 10"},
        {"a hero twice, owned in the second record",
         [](UserData& d) {
             // Saves 21 hero records where 20 are expected back. The log says the first record is
             // kept, yet the unlock stands only in the second, so the check proves that dropping
             // the duplicate does not take the hero from the player.
             UserHero again = d.heroes[2];
             again.unlocked = true;
             d.heroes.push_back(again);
         },
         [](const User& u) {
             EXPECT_EQ(u.userData.heroes.size(), 20u);
             EXPECT_TRUE(u.GetHero(ItemID::Danh_Gan_3)->unlocked);
         },
         "heroes: more than one record for Danh_Gan_3; the first is kept"},
        {"a hero in use that is no unit", [](UserData& d) { d.usingHero = ItemID::Gold; },
         [](const User& u) { EXPECT_EQ(u.UsingHero(), ItemID::Danh_Gan_1); },
         "usingHero: Gold is no unit; now Danh_Gan_1"},
        {"a tutorial step that does not exist", [](UserData& d) { d.completedTutID = {0, 55, 6}; },
         [](const User& u) { EXPECT_EQ(u.userData.completedTutID, (std::vector<int32_t>{0, 6})); },
         "completedTutID: 1 values that are no tutorial step dropped (first: 55)"},
        {"5000 units on 15 cells",
         [](UserData& d) {
             // The new profile's own formation is cleared first, or its units would take cells
             // before the loop's and change both the count and the first unit dropped.
             d.doiHinh = {};
             for (int i = 0; i < 5000; ++i) {
                 d.doiHinh.quanIDs.push_back(i % 2 ? ItemID::Danh_Gan_2 : ItemID::Danh_Xa_1);
                 // The cells run through 5 columns and 3 rows and start over every 15 units, so
                 // units 0 to 14 fill the board and the other 4985 collide. The first to collide
                 // is i = 15: an odd number, so Danh_Gan_2, at (15 % 5, 3 % 3) = (0, 0), just as
                 // the expected line names it.
                 d.doiHinh.quanSlots.push_back({i % 5, (i / 5) % 3});
             }
         },
         [](const User& u) {
             const DoiHinh& f = u.doiHinh();
             // Both lists must have the same length, since a unit and its cell are matched by
             // index. The asserts stop the check here, before the [0] accesses below could run on
             // an empty list.
             ASSERT_EQ(f.quanIDs.size(), 15u);
             ASSERT_EQ(f.quanSlots.size(), 15u);
             // A set drops equal pairs, so 15 entries from 15 slots prove that no cell is used
             // twice.
             std::set<std::pair<int32_t, int32_t>> cells;
             for (int2 c : f.quanSlots) cells.insert({c.x, c.y});
             EXPECT_EQ(cells.size(), 15u);
             EXPECT_EQ(f.quanIDs[0], ItemID::Danh_Xa_1);  // the first of each cell stays
             EXPECT_EQ(f.quanSlots[0], int2(0, 0));
         },
         "doiHinh: 4985 units on a cell already taken dropped (first: Danh_Gan_2 at (0, 0))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData stored = User::NewUserData(levels);
        // Set before the spoil step, so that the row about wrapped gold can overwrite it.
        stored.items[ItemID::Gold] = 512;
        c.spoil(stored);
        ASSERT_TRUE(DataPersistent::SaveData(User::UserDataPath, stored, true));
        // A new capture just before Init keeps lines from earlier rows out of the comparison
        // below. They carry the same file name, so RepairLines could not tell them apart.
        log_ = std::make_unique<engine::Log::Capture>();
        // A new User per row, so a value can only come from the file just saved and not from the
        // row before.
        User fresh;
        fresh.Init(levels);
        c.check(fresh);
        EXPECT_EQ(RepairLines(*log_, User::UserDataPath), std::vector<std::string>{c.line});
    }
}

// One formation with every kind of fault, to pin down the order of the repair steps. The last id
// has no cell and goes first, then Gold as no unit, then the cells (0, 3) and (-1, 0) as off the
// board, and last Danh_Xa_1, because Danh_Gan_1 already stands on (2, 0). One unit is left.
TEST_F(UserTest, AFormationKeepsOnlyKnownUnitsOnThePlayersCells) {
    UserData stored = User::NewUserData(levels);
    stored.doiHinh.quanIDs = {ItemID::Danh_Gan_1, ItemID::Gold,      ItemID::Danh_Xa_2, ItemID::Danh_Gan_4,
                              ItemID::Danh_Xa_1,  ItemID::Danh_Gan_3};
    stored.doiHinh.quanSlots = {{2, 0}, {1, 1}, {0, 3}, {-1, 0}, {2, 0}};  // one cell short
    ASSERT_TRUE(DataPersistent::SaveData(User::UserDataPath, stored, true));
    user.Init(levels);
    EXPECT_EQ(user.doiHinh().quanIDs, std::vector<ItemID>{ItemID::Danh_Gan_1});
    EXPECT_EQ(user.doiHinh().quanSlots, std::vector<int2>{int2(2, 0)});
    EXPECT_EQ(RepairLines(*log_, User::UserDataPath),
              (std::vector<std::string>{
                  "doiHinh: 6 unit ids but 5 cells; the 1 entries without a partner are dropped",
                  "doiHinh: 1 unit with an id that is no melee or ranged unit dropped (first: Gold at (1, 1))",
                  "doiHinh: 2 units off the player's cells dropped (first: Danh_Xa_2 at (0, 3))",
                  "doiHinh: 1 unit on a cell already taken dropped (first: Danh_Xa_1 at (2, 0))"}));

    // The game's own profile needs nothing: no line, and the file is what the game wrote.
    user.Save();
    // The four lines of the first load would still be in the old capture, and the check for no
    // lines would fail on them.
    log_ = std::make_unique<engine::Log::Capture>();
    User again;
    again.Init(levels);
    EXPECT_EQ(again.userData, user.userData);
    EXPECT_TRUE(RepairLines(*log_, User::UserDataPath).empty());
}

// Changes made in play must stop at the same limits that the repair enforces on load, or the game
// would write records that it has to repair the next time.
TEST_F(UserTest, AmountChangesStopAtTheirLimits) {
    user.Init(levels);
    Reset();
    // A long-played profile near the top: a reward fills the purse and no more.
    user.SetItem(ItemID::Gold, INT_MAX - 100);
    Reset();
    // Only 100 of the 5000 fit below INT_MAX. The reports must give the 100 really added, not the
    // amount asked for.
    user.AddItem(ItemID::Gold, 5000, AdLocation::Spin);
    EXPECT_EQ(user.Item(ItemID::Gold), INT_MAX);
    EXPECT_EQ(reports.lines, (V{"earn Gold 100 Spin", "property total_earn 100"}));
    EXPECT_EQ(Stored()->items.at(ItemID::Gold), INT_MAX);
    // The braces make the product 64-bit; three times INT_MAX does not fit in an int. A change
    // this far below the balance must end at 0 and not wrap round to a positive amount.
    user.AddItem(ItemID::Gold, -int64_t{INT_MAX} * 3);
    EXPECT_EQ(user.Item(ItemID::Gold), 0);

    struct Case {
        ItemID id;
        int32_t from;
        int64_t change;
        int32_t want;
    };
    // The rows cover a capped level, counters at the largest int and toggles that end at 1. The
    // step from level 4 to 5 shows that an ordinary change still goes through.
    for (const Case& c : {Case{ItemID::PlayingLevel, 99999, 1, 99999}, Case{ItemID::PlayingLevel, 4, 1, 5},
                          Case{ItemID::Win, INT_MAX, 1, INT_MAX}, Case{ItemID::days_playing, INT_MAX, 1, INT_MAX},
                          Case{ItemID::RemoveAds, 0, 1, 1}, Case{ItemID::Music, 1, 1, 1}}) {
        user.SetItem(c.id, c.from);
        user.AddItem(c.id, c.change);
        EXPECT_EQ(user.Item(c.id), c.want) << EnumUtil::ToString(c.id) << " " << c.from;
    }
    // The loop left the level at 5, so it is put back to the top. Win still holds the INT_MAX of
    // its own row, which the check after WinRate relies on.
    user.SetItem(ItemID::PlayingLevel, 99999);
    user.WinRate(true);  // from the largest level: it stays the largest
    EXPECT_EQ(user.Item(ItemID::PlayingLevel), 99999);
    EXPECT_EQ(user.Item(ItemID::Win), INT_MAX);

    // Buy prices rise by their step and stop at the largest price.
    user.RaiseGoldBuyMeele(128);
    // One step from the first price: 288 + 128 = 416.
    EXPECT_EQ(user.GoldBuyMeele(), 416);
    user.SetGoldBuyRange(INT_MAX - 5);
    // INT_MAX - 5 + 128 would overflow an int, so the sum has to be limited before it is stored.
    user.RaiseGoldBuyRange(128);
    EXPECT_EQ(user.GoldBuyRange(), INT_MAX);
    EXPECT_EQ(Stored()->_goldBuyRange, INT_MAX);

    // Hero and skill steps stop at their caps.
    UserHero& hero = *user.GetHero(ItemID::Danh_Gan_1);
    user.SetLevel(hero, 10);
    user.UpLevelHero(ItemID::Danh_Gan_1);
    EXPECT_EQ(hero.level, 10);
    user.SetUpStarCount(hero, 10);
    user.UpStarHero(ItemID::Danh_Gan_1);
    EXPECT_EQ(hero.upStarCount, 10);
    EXPECT_EQ(hero.curMaxLevel, 10);
    UserSkill& card = *user.GetSkill(ItemID::CAB);
    // Written straight to the field, which no setter limits. UpgradeSkill has to bring the level
    // down to 100; simply adding one to INT_MAX would overflow.
    card.currentLevel = INT_MAX;  // as a caller might leave it
    user.UpgradeSkill(ItemID::CAB);
    EXPECT_EQ(card.currentLevel, 100);

    // The launch counter and the win count of a map stop at the largest value too.
    user.SetSessionCount(INT_MAX);
    user.StartSession(10);
    EXPECT_EQ(user.SessionCount(), INT_MAX);
    user.SetWinMap(0, INT_MAX);
    user.WinRate(true);
    EXPECT_EQ(user.GetWinMap(0), INT_MAX);
}

// Authored defaults are treated more strictly than stored records: a bad value makes loading throw
// instead of being moved into range.
TEST_F(UserTest, AuthoredDefaultsOutsideTheirRangeAreRefused) {
    fs::path f = dir_ / "User.json";
    // Each value is one step outside its range: -1 below 0 for gold, 2 above 1 for a toggle,
    // 100000 above 99999 for the level.
    for (const char* json : {R"({"defaultItems": [{"item": "Gold", "value": -1}]})",
                             R"({"defaultItems": [{"item": "Music", "value": 2}]})",
                             R"({"defaultItems": [{"item": "PlayingLevel", "value": 100000}]})"}) {
        { std::ofstream(f) << json; }
        try {
            User::LoadDefaultItems(f);
            // Reached only when nothing was thrown. Without it, a value that is accepted would
            // pass the test silently.
            ADD_FAILURE() << json;
        } catch (const std::runtime_error& e) {
            // The message must name the entry and field at fault, so that whoever edits the file
            // can find it.
            EXPECT_NE(std::string(e.what()).find("defaultItems[0].value: outside "), std::string::npos) << e.what();
        }
    }
}

TEST_F(UserTest, TheOtherRecordsAreRepairedByTheirOwners) {
    // The shop: today's videos within 0..5, one record per pack.
    ASSERT_TRUE(DataPersistent::SaveData(ShopManager::Path,
                                         UserShopData{-4, {{ItemID::pack_gold_1}, {ItemID::pack_gold_1}}}, true));
    ShopManager shop;
    shop.Init();
    EXPECT_EQ(shop.userShopData.adsWatchToday, 0);
    // The stored list held one pack twice. After Init it has as many records as the shop has
    // items.
    EXPECT_EQ(shop.userShopData.listUserShopItem.size(), ShopManager::listShopItems().size());
    EXPECT_EQ(RepairLines(*log_, ShopManager::Path),
              (std::vector<std::string>{"adsWatchToday: -4 is outside 0..5; now 0",
                                        "listUserShopItem: more than one record for pack_gold_1; the first is kept"}));

    // Collections: a reward claimed in either copy of a record stays claimed (it is not paid again).
    CollectionData twice = CollectionManager::NewCollectionData();
    // The added copy repeats the first id and is marked as claimed. After the repair the claim
    // must be found on the record at index 0, and the list must be back to its former length.
    twice.userCollections.push_back({twice.userCollections[0].id, true});
    ASSERT_TRUE(DataPersistent::SaveData(CollectionManager::Path, twice, true));
    CollectionManager collections;
    collections.Init();
    EXPECT_EQ(collections.collectionData.userCollections.size(), twice.userCollections.size() - 1);
    EXPECT_TRUE(collections.collectionData.userCollections[0].isClaimed);
    EXPECT_EQ(RepairLines(*log_, CollectionManager::Path).size(), 1u);

    // The schedules and the spin counters have no owner in play yet; their repair is ready.
    ScheduleTaskList tasks = {{ScheduleID::DailyReward, -1, true, -2, std::nan("")},
                              {ScheduleID::DailyReward, 5, false, 0, 1}};
    RepairLog log = RepairRecord(tasks);
    ASSERT_EQ(tasks.size(), 1u);
    // The numbers come from the repaired first record, not the 5 and 1 of the second, while the
    // flag ends up false. The comparison also proves the NaN is gone, as a NaN is equal to
    // nothing, not even itself.
    EXPECT_EQ(tasks[0], (ScheduleTask{ScheduleID::DailyReward, 0, false, 0, 0}));
    EXPECT_EQ(log.count(), 4u);
    UserSpinTalent spin{-3, true};
    // RepairRecord changes its argument in place and returns the log, so one call gives both the
    // line checked here and the value checked next.
    EXPECT_EQ(RepairRecord(spin).Lines(), std::vector<std::string>{"spinCount: -3 is outside 0..2147483647; now 0"});
    EXPECT_EQ(spin.spinCount, 0);
}

TEST(RepairLog, KeepsItsFirstLinesAndCountsTheRest) {
    UserData d;
    // A hundred different keys, each with a negative value, so each one needs its own repair.
    for (int32_t i = 0; i < 100; ++i) d.items[static_cast<ItemID>(5000 + i)] = -1;
    RepairLog log = RepairRecord(d);
    EXPECT_EQ(log.count(), 100u);
    std::vector<std::string> lines = log.Lines();
    // The log keeps kMaxLines lines and adds one closing line for the rest, while count() still
    // gives the full total. With 100 repairs and 68 left over, 32 are written out.
    ASSERT_EQ(lines.size(), RepairLog::kMaxLines + 1);
    EXPECT_EQ(lines.back(), "... and 68 more repairs");
}

}  // namespace
}  // namespace usertest
