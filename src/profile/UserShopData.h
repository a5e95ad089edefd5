#pragma once
// The stored state of the shop: today's free-gold ads and one item per gold pack.

#include <cstdint>
#include <vector>

#include "board/ItemID.h"

namespace game {

struct UserShopItem {
    ItemID id = ItemID::None;

    // The gold the pack gives: its table gold below level 9, from then on worked out from the
    // merge gold of the game screen's offered melee and ranged units (ShopManager::PackReward).
    int32_t Reward(int32_t playingLevel, ItemID inAppMelee, ItemID inAppRange) const;

    bool operator==(const UserShopItem&) const = default;
};

struct UserShopData {
    int32_t adsWatchToday = 0;
    std::vector<UserShopItem> listUserShopItem;
    bool operator==(const UserShopData&) const = default;
};

}  // namespace game
