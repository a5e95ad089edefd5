#pragma once
// The shop's stored state: the free-gold videos watched today (at most MaxAdsPerDay) and one item
// per gold pack of the pack table, in the file "ShopManagerPath" of the data folder.
//
//     ShopManager& shop = ShopManager::Instance();
//     shop.Init();                                   // read the file, or make and save a new record
//     shop.SetAdsWatchToday(shop.AdsWatchToday() + 1);
//
// Main thread only; every save completes before the call returns.

#include <cstdint>
#include <span>
#include <string_view>

#include "board/ItemID.h"
#include "profile/UserShopData.h"

namespace game {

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
};

}  // namespace game
