// The collection and shop records: new records, claims kept across restarts, and stored records
// from an older table gaining the entries they lack.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "DataFolderFixture.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "profile/CollectionManager.h"
#include "profile/DataPersistent.h"
#include "profile/ShopManager.h"
#include "profile/SpinTalentManager.h"
#include "profile/TimeSchedule.h"
#include "profile/User.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

// A restart is played by building a second manager, which has to take its state from the files the
// first one left in the test's folder. The folder starts out empty, so a first Init always meets
// missing records.
class CollectionShopTest : public profiletest::DataFolderTest {
protected:
    // Stderr logging goes off before the folder is set up and comes back only after it is removed,
    // so both steps stay quiet too.
    void SetUp() override {
        engine::Log::SetStderr(false);
        DataFolderTest::SetUp();
    }
    void TearDown() override {
        DataFolderTest::TearDown();
        engine::Log::SetStderr(true);
    }
};

TEST_F(CollectionShopTest, ClaimsNeedTheUnitAndSurviveARestart) {
    CollectionManager collections;
    collections.Init();
    // Init alone must write the record; nothing has been changed or saved by hand yet.
    ASSERT_TRUE(fs::exists(dir_ / "CollectionManagerPath"));
    ASSERT_EQ(collections.collectionData.userCollections.size(), CollectionManager::listWordsCollections().size());
    User user;
    // Owning the entry is not enough: while the hero is locked there is nothing to claim.
    // Unlocking it makes the collection claimable, and claiming it ends that again.
    user.userData.heroes = {UserHero{ItemID::Danh_Gan_3, false}};
    EXPECT_FALSE(collections.HasClaimable(user));
    user.userData.heroes[0].unlocked = true;
    EXPECT_TRUE(collections.HasClaimable(user));
    // No save call follows, so the claim must reach the file from within this setter for the
    // restarted manager to see it.
    collections.SetClaimedCollection(ItemID::Danh_Gan_3);
    EXPECT_FALSE(collections.HasClaimable(user));

    CollectionManager restarted;
    restarted.Init();
    ASSERT_NE(restarted.GetUserCollection(ItemID::Danh_Gan_3), nullptr);
    EXPECT_TRUE(restarted.GetUserCollection(ItemID::Danh_Gan_3)->isClaimed);
    EXPECT_FALSE(restarted.HasClaimable(user));
}

TEST_F(CollectionShopTest, OlderRecordsGainTheMissingEntries) {
    // The stored record holds one claimed entry. After Init it must still be at index 0 with its
    // claim, while the last entry is an added, unclaimed one, so the table needs at least two
    // entries for both checks to hold.
    CollectionData oldCollections{{{ItemID::Danh_Gan_3, true}}};
    ASSERT_TRUE(DataPersistent::SaveData(CollectionManager::Path, oldCollections, true));
    CollectionManager collections;
    collections.Init();
    ASSERT_EQ(collections.collectionData.userCollections.size(), CollectionManager::listWordsCollections().size());
    EXPECT_TRUE(collections.collectionData.userCollections[0].isClaimed);
    EXPECT_FALSE(collections.collectionData.userCollections.back().isClaimed);

    // Three videos watched and a single pack. Init must keep the 3 while adding pack_gold_2;
    // pack_gold_3 stays absent even after the restart below.
    UserShopData oldShop{3, {{ItemID::pack_gold_1}}};
    ASSERT_TRUE(DataPersistent::SaveData(ShopManager::Path, oldShop, true));
    ShopManager shop;
    shop.Init();
    EXPECT_EQ(shop.AdsWatchToday(), 3);
    EXPECT_NE(shop.GetPack(ItemID::pack_gold_2), nullptr);
    shop.SetAdsWatchToday(5);
    ShopManager restarted;
    restarted.Init();
    EXPECT_EQ(restarted.AdsWatchToday(), 5);
    EXPECT_EQ(restarted.GetPack(ItemID::pack_gold_3), nullptr);
}

// The expected numbers fit this rule from level 9 on: pack_gold_1 gives the mean of melee and
// range, rounded, and pack_gold_2 gives 3.3 times that rounded result, rounded again. For 14000
// and 22000 the mean 18000 becomes 20000, and 66000 becomes 70000. Rounding goes up, as 13200
// becomes 20000. Two INT32_MAX inputs would overflow a 32-bit sum, so the result is held at the
// limit.
TEST(ShopPackReward, TableGoldBeforeLevelNineThenTheMergeGoldRule) {
    struct Case {
        ItemID pack;
        int32_t level, melee, range, gold;
    } cases[] = {
        {ItemID::pack_gold_1, 8, 14000, 22000, 30000},
        {ItemID::pack_gold_2, 8, 14000, 22000, 100000},
        {ItemID::pack_gold_1, 9, 14000, 22000, 20000},  // Rounding(18000)
        {ItemID::pack_gold_2, 9, 14000, 22000, 70000},  // Rounding(66000)
        {ItemID::pack_gold_1, 30, 3000, 5000, 4000},    // four digits stay
        {ItemID::pack_gold_2, 30, 3000, 5000, 20000},   // Rounding(13200)
        {ItemID::pack_gold_3, 30, 3000, 5000, 0},       // not a shop pack
        {ItemID::pack_gold_1, 9, INT32_MAX, INT32_MAX, INT32_MAX},  // held inside 32 bits
        {ItemID::pack_gold_2, 9, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopManager::PackReward(c.pack, c.level, c.melee, c.range), c.gold)
            << EnumUtil::ToString(c.pack) << " at level " << c.level;
    // Below level 9 the units do not matter.
    EXPECT_EQ((UserShopItem{ItemID::pack_gold_2}.Reward(3, ItemID::Danh_Gan_9, ItemID::Danh_Xa_10)), 100000);
}

// The free-gold videos over a day: five at most, five minutes between two, back at midnight.
TEST_F(CollectionShopTest, FreeGoldVideosFollowTheDailyAllowanceAndTheWait) {
    using namespace std::chrono;
    // 10:00 on a Wednesday, in the zone the device is set to.
    std::tm ten{};
    // tm_year counts from 1900 and tm_mon from 0, so month 5 is June.
    ten.tm_year = 126;
    ten.tm_mon = 5;
    ten.tm_mday = 10;
    ten.tm_hour = 10;
    // With -1 mktime works out itself whether summer time applies; a fixed 0 could shift the hour
    // in some zones.
    ten.tm_isdst = -1;
    system_clock::time_point now = system_clock::from_time_t(std::mktime(&ten));
    TimeSchedule schedules;
    // The lambda holds now by reference, so adding to now moves the schedules' time without
    // sleeping. It is set before Init so that the schedules do not start from the real clock.
    schedules.SetClock([&] { return now; });
    schedules.Init();
    // From 10:00 to midnight is 14 hours, 50400 seconds.
    double toMidnight = 14 * 3600;
    ShopManager shop;
    shop.Init();
    // The first number is the count of videos already watched, so it climbs from 0 to 5.
    EXPECT_EQ(shop.RemainTodayText(), "Remaining Today : 0/5");
    EXPECT_FALSE(shop.ResetDailyIfDue(schedules));
    ASSERT_TRUE(shop.FreeGoldReady(schedules));
    EXPECT_EQ(shop.ResetTimeText(schedules), "");

    // Each of the first four passes claims and then lets the full 300 seconds go by; the fifth
    // claims and waits no more.
    for (int watched = 1; watched <= 5; ++watched) {
        ASSERT_TRUE(shop.FreeGoldReady(schedules)) << watched;
        ASSERT_TRUE(shop.ClaimFreeGold(schedules));
        EXPECT_EQ(shop.RemainTodayText(), "Remaining Today : " + std::to_string(watched) + "/5");
        if (watched < 5) {
            EXPECT_FALSE(shop.FreeGoldReady(schedules));
            EXPECT_EQ(shop.ResetTimeText(schedules), "Reset Time: 5m 0s");
            // One second short of the wait the text still shows 1s; the next second makes the
            // video ready for the following pass.
            now += seconds(299);
            EXPECT_EQ(shop.ResetTimeText(schedules), "Reset Time: 1s");
            now += seconds(1);
        }
    }
    // The allowance is used up: no video, the text shows the time until the day ends.
    EXPECT_FALSE(shop.FreeGoldReady(schedules));
    // A refused claim must leave the count at 5.
    EXPECT_FALSE(shop.ClaimFreeGold(schedules));
    EXPECT_EQ(shop.AdsWatchToday(), 5);
    // Only four waits have passed: 50400 - 1200 = 49200 seconds remain.
    toMidnight -= 4 * 300;
    // The expected text uses the same formatter, so this checks which time is shown, not how it is
    // written.
    EXPECT_EQ(shop.ResetTimeText(schedules), "Reset Time: " + TimeSchedule::GetStringTime(toMidnight));

    // A restart keeps both the count and the day.
    ShopManager restarted;
    restarted.Init();
    TimeSchedule again;
    again.SetClock([&] { return now; });
    again.Init();
    EXPECT_FALSE(restarted.ResetDailyIfDue(again));
    EXPECT_FALSE(restarted.FreeGoldReady(again));

    // Past midnight the count goes back to 0 and both schedules start again.
    now += duration_cast<system_clock::duration>(duration<double>(toMidnight + 1));
    // The clock is now one second past midnight. The first call resets and reports it; the
    // repeated call below must find nothing due, or the count would be cleared again and again
    // during the new day.
    EXPECT_TRUE(restarted.ResetDailyIfDue(again));
    EXPECT_EQ(restarted.AdsWatchToday(), 0);
    EXPECT_FALSE(again.GetScheduleTask(ScheduleID::AdsWatchToday)->IsFinished());
    EXPECT_TRUE(again.GetScheduleTask(ScheduleID::AdsWatchDelay)->started);
    EXPECT_FALSE(restarted.ResetDailyIfDue(again));
    ShopManager stored;
    // A third manager reads 0 from the file, so the reset was saved and not just applied in
    // memory.
    stored.Init();
    EXPECT_EQ(stored.AdsWatchToday(), 0);
}

TEST_F(CollectionShopTest, SpinTalentsAreKeptOnceInitialised) {
    SpinTalentManager talents;
    // Constructing the manager writes nothing; the file appears with Init.
    EXPECT_FALSE(fs::exists(dir_ / "SpinTalentManagerPath"));
    talents.Init();
    ASSERT_TRUE(fs::exists(dir_ / "SpinTalentManagerPath"));
    EXPECT_EQ(talents.SpinCount(), 0);
    EXPECT_FALSE(talents.SpinFree());
    // The count goes from 3 to a negative request, which must be stored as 0, neither kept at 3
    // nor saved as -2.
    talents.SetSpinCount(3);
    talents.SetSpinFree(true);
    talents.SetSpinCount(-2);  // never below 0
    SpinTalentManager restarted;
    restarted.Init();
    EXPECT_EQ(restarted.SpinCount(), 0);
    EXPECT_TRUE(restarted.SpinFree());

    // A stored count no game could write is repaired on load.
    ASSERT_TRUE(DataPersistent::SaveData(SpinTalentManager::Path, UserSpinTalent{-9, false}, true));
    // Init on a manager already in use reads the file again, which replaces its values.
    restarted.Init();
    EXPECT_EQ(restarted.SpinCount(), 0);
}

}  // namespace
