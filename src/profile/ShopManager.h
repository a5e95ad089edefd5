#pragma once
// The shop's stored state: the free-gold videos watched today (at most MaxAdsPerDay) and one item
// per gold pack of the pack table, in the file "ShopManagerPath" of the data folder.
//
//     ShopManager& shop = ShopManager::Instance();
//     shop.Init();                                   // read the file, or make and save a new record
//     shop.SetAdsWatchToday(shop.AdsWatchToday() + 1);
//
// The free-gold videos: at most MaxAdsPerDay a day, the schedule AdsWatchDelay between two, and
// the count back to 0 once the schedule AdsWatchToday has reached local midnight. The shop screen
// calls ResetDailyIfDue each frame, FreeGoldReady for its button and ClaimFreeGold after a video.
//
// Main thread only; every save completes before the call returns.

#include <cstdint>
#include <span>
#include <string_view>

#include "board/ItemID.h"
#include "profile/UserShopData.h"

#include <string>

namespace game {

class TimeSchedule;

// One entry of the pack table: the gold pack and its gold before level 9.
struct ShopItem {
    ItemID id = ItemID::None;
    int32_t gold = 0;
};

class ShopManager {
public:
    static constexpr std::string_view Path = "ShopManagerPath";
    static constexpr int32_t MaxAdsPerDay = 5;

    // The pack table `listShopItems`, in shop order.
    static std::span<const ShopItem> listShopItems();

    UserShopData userShopData;

    // The manager of the process.
    static ShopManager& Instance();

    // Reads the file and adds the packs it lacks; without a readable file makes a new record (no
    // videos watched, every pack) and saves it.
    void Init();
    bool Save();
    void Clear();

    // A record with no videos watched and one item per pack, in table order.
    static UserShopData NewUserShopData();
    static void Repair(UserShopData& data);

    int32_t AdsWatchToday() const { return userShopData.adsWatchToday; }
    // Stores and saves.
    void SetAdsWatchToday(int32_t v);
    UserShopItem* GetPack(ItemID id);

    // ---- gold packs ----
    // The gold of a pack: below level 9 the table's; from level 9, with A the rounded mean of the
    // two units' merge gold, A for pack_gold_1 and the rounded 3.3 A for pack_gold_2 (0 for ids
    // outside the table). Held inside 0..int32 max.
    static int32_t PackReward(ItemID pack, int32_t playingLevel, int32_t meleeMergeGold, int32_t rangeMergeGold);

    // ---- free-gold videos ----
    // Fewer than MaxAdsPerDay watched today.
    bool CanWatchAdsToday() const { return AdsWatchToday() < MaxAdsPerDay; }
    // When the day's schedule has run out: the count back to 0 (saved) and both schedules started
    // again. True when it did (the screen refreshes and raises its notice).
    bool ResetDailyIfDue(TimeSchedule& schedules);
    // A video may be offered now: the day's allowance is not used up and the wait is over.
    bool FreeGoldReady(TimeSchedule& schedules);
    // After a watched video: one more watched (saved), and the wait before the next one starts
    // while the day's allowance is not used up. Nothing when the allowance was already used up.
    bool ClaimFreeGold(TimeSchedule& schedules);
    // "Remaining Today : 2/5".
    std::string RemainTodayText() const;
    // "" while a video may be watched; "Reset Time: 4m 59s" during the wait; once the allowance is
    // used up, "Reset Time: " and the time until it comes back.
    std::string ResetTimeText(TimeSchedule& schedules);
};

}  // namespace game
