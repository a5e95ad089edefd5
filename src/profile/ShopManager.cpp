#include "profile/ShopManager.h"

#include <algorithm>
#include <optional>

#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"

namespace game {

namespace {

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
    for (UserShopItem& item : userShopData.listUserShopItem)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace game
