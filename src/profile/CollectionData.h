#pragma once
// The stored collections: per milestone unit, whether its reward was claimed.

#include <cstdint>
#include <vector>

#include "board/ItemID.h"

namespace game {

struct UserCollection {
    ItemID id = ItemID::None;
    bool isClaimed = false;
    bool operator==(const UserCollection&) const = default;
};

struct CollectionData {
    std::vector<UserCollection> userCollections;
    bool operator==(const CollectionData&) const = default;
};

}  // namespace game
