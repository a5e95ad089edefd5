#pragma once
// The stored state of the shop: today's free-gold ads and one item per gold pack.

#include <cstdint>
#include <vector>

#include "board/ItemID.h"

namespace game {

struct UserShopItem {
    ItemID id = ItemID::None;
    bool operator==(const UserShopItem&) const = default;
};

struct UserShopData {
    int32_t adsWatchToday = 0;
    std::vector<UserShopItem> listUserShopItem;
    bool operator==(const UserShopData&) const = default;
};

}  // namespace game
