#pragma once
// An amount of an identifier: prices, rewards, default profile items, gold values of merge chains.

#include <cstdint>

#include "board/ItemID.h"

namespace game {

struct ItemValue {
    ItemID item = ItemID::None;
    int32_t value = 0;

    ItemValue Clone() const { return *this; }
    bool operator==(const ItemValue&) const = default;
};

struct ItemValueFloat {
    ItemID item = ItemID::None;
    float value = 0;

    ItemValueFloat Clone() const { return *this; }
    bool operator==(const ItemValueFloat&) const = default;
};

}  // namespace game
