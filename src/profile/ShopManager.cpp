/*
 * Keeps the shop's saved record, works out what a gold pack pays and decides when a free-gold
 * video may be offered. Init loads the record, and SetAdsWatchToday changes the day's count and
 * writes it at once. The free-gold methods combine that count with two tasks of the TimeSchedule
 * the caller passes in: one ends the day's allowance, the other spaces the videos. Pack rewards
 * come from the pack table and the merge gold of two units and leave the record untouched.
 */
#include "profile/ShopManager.h"

#include <algorithm>
#include <optional>

#include "board/GridCreator.h"
#include "core/NumberUtils.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"
#include "profile/TimeSchedule.h"

namespace game {

namespace {

// Ties the record's upper limit to the daily allowance: changing one without the other stops the
// build.
static_assert(RecordLimits::adsWatchToday.max == ShopManager::MaxAdsPerDay);

constexpr ShopItem kPacks[] = {{ItemID::pack_gold_1, 30000}, {ItemID::pack_gold_2, 100000}};

}  // namespace

std::span<const ShopItem> ShopManager::listShopItems() {
    return kPacks;
}

ShopManager& ShopManager::Instance() {
    static ShopManager manager;
    return manager;
}

UserShopData ShopManager::NewUserShopData() {
    UserShopData data;
    for (const ShopItem& pack : kPacks) data.listUserShopItem.push_back({pack.id});
    return data;
}

void ShopManager::Repair(UserShopData& data) {
    for (const std::string& line : RepairRecord(data).Lines()) engine::Log::Error("Repaired ", Path, ": ", line);
    // Missing packs are appended behind the items already stored, and this loop removes nothing.
    for (const ShopItem& pack : kPacks) {
        auto has = [&](const UserShopItem& item) { return item.id == pack.id; };
        if (std::none_of(data.listUserShopItem.begin(), data.listUserShopItem.end(), has))
            data.listUserShopItem.push_back({pack.id});
    }
}

void ShopManager::Init() {
    userShopData = DataPersistent::ReadOrCreate<UserShopData>(Path, NewUserShopData, Repair);
}

bool ShopManager::Save() {
    return DataPersistent::SaveData(Path, userShopData, true);
}

void ShopManager::Clear() {
    DataPersistent::ClearData(Path, true);
}

void ShopManager::SetAdsWatchToday(int32_t v) {
    userShopData.adsWatchToday = v;
    Save();
}

UserShopItem* ShopManager::GetPack(ItemID id) {
    // The pointer leads into the record's list, so do not keep it across Init or anything else
    // that adds items.
    for (UserShopItem& item : userShopData.listUserShopItem)
        if (item.id == id) return &item;
    return nullptr;
}

namespace {

// Clamping before the cast keeps the narrowing exact: -5 becomes 0, and 3000000000 becomes
// INT32_MAX.
int32_t ToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

int32_t MergeGold(ItemID unit) {
    // A unit without a gold merge entry counts as 0 and so pulls the mean in PackReward down.
    const ItemValue* g = GridCreator::Instance().FindGoldMerge(unit);
    return g ? g->value : 0;
}

}  // namespace

int32_t ShopManager::PackReward(ItemID pack, int32_t playingLevel, int32_t meleeMergeGold, int32_t rangeMergeGold) {
    const ShopItem* entry = nullptr;
    for (const ShopItem& p : kPacks)
        if (p.id == pack) entry = &p;
    if (!entry) return 0;
    if (playingLevel < 9) return entry->gold;
    // Summed in 64 bits because two large int32 amounts could overflow. The division drops a half:
    // 1000 and 501 give 750.
    int64_t mean = (static_cast<int64_t>(meleeMergeGold) + rangeMergeGold) / 2;
    int32_t a = ToInt32(NumberUtils::Rounding(ToInt32(mean)));
    if (pack == ItemID::pack_gold_1) return a;
    if (pack == ItemID::pack_gold_2) {
        // Single precision, truncated, as the pack has always been priced.
        float f = static_cast<float>(static_cast<int64_t>(a) * 3) + static_cast<float>(a) * 0.3f;
        // With a at 1000 the sum is 3000 + 300 = 3300 before rounding. Amounts too large for int32
        // are capped here.
        int64_t gold = f >= static_cast<float>(INT32_MAX) ? INT32_MAX : static_cast<int64_t>(f);
        return ToInt32(NumberUtils::Rounding(ToInt32(gold)));
    }
    // A pack added to the table needs its own branch above, or it pays 0 from level 9 on.
    return 0;
}

int32_t UserShopItem::Reward(int32_t playingLevel, ItemID inAppMelee, ItemID inAppRange) const {
    // The table alone decides below level 9, so the merge gold is not looked up.
    if (playingLevel < 9) return ShopManager::PackReward(id, playingLevel, 0, 0);
    return ShopManager::PackReward(id, playingLevel, MergeGold(inAppMelee), MergeGold(inAppRange));
}

bool ShopManager::ResetDailyIfDue(TimeSchedule& schedules) {
    ScheduleTask* today = schedules.GetScheduleTask(ScheduleID::AdsWatchToday);
    // A day's task that is missing or was never started is not due, and the count stays as it is.
    if (!today || !today->started || !today->IsFinished()) return false;
    SetAdsWatchToday(0);
    today->Start();
    if (ScheduleTask* wait = schedules.GetScheduleTask(ScheduleID::AdsWatchDelay)) wait->Start();
    return true;
}

bool ShopManager::FreeGoldReady(TimeSchedule& schedules) {
    if (!CanWatchAdsToday()) return false;
    ScheduleTask* wait = schedules.GetScheduleTask(ScheduleID::AdsWatchDelay);
    // Without a delay task there is nothing to wait for, so the allowance alone decides.
    return !wait || wait->IsFinished();
}

bool ShopManager::ClaimFreeGold(TimeSchedule& schedules) {
    if (!CanWatchAdsToday()) return false;
    SetAdsWatchToday(AdsWatchToday() + 1);
    // Tested again after the count went up: going from 3 to 4 starts the wait, going from 4 to 5
    // does not, because the next video then depends on the daily reset.
    if (CanWatchAdsToday())
        if (ScheduleTask* wait = schedules.GetScheduleTask(ScheduleID::AdsWatchDelay)) wait->Start();
    return true;
}

std::string ShopManager::RemainTodayText() const {
    return "Remaining Today : " + std::to_string(AdsWatchToday()) + "/" + std::to_string(MaxAdsPerDay);
}

std::string ShopManager::ResetTimeText(TimeSchedule& schedules) {
    // While videos are left the text follows the wait between two of them, otherwise the day's
    // schedule.
    ScheduleTask* task = schedules.GetScheduleTask(CanWatchAdsToday() ? ScheduleID::AdsWatchDelay : ScheduleID::AdsWatchToday);
    if (!task || (CanWatchAdsToday() && task->IsFinished())) return "";
    return "Reset Time: " + TimeSchedule::GetStringTime(task->remainSeconds());
}

}  // namespace game
