#pragma once
// The stored collections: per milestone unit, whether its reward was claimed.

#include <cstdint>
#include <vector>

namespace game {

enum class ItemID : int32_t;

struct UserCollection {
    ItemID id{};
    bool isClaimed = false;
    bool operator==(const UserCollection&) const = default;
};

struct CollectionData {
    std::vector<UserCollection> userCollections;
    bool operator==(const CollectionData&) const = default;
};

}  // namespace game
