#pragma once
// The stored profile records. Fields are in file order; the initial values are those of a new
// record, which is also what a member missing from an older file reads as.

#include <cstdint>
#include <map>
#include <vector>

#include "board/DoiHinh.h"
#include "board/ItemID.h"

namespace game {

struct UserHero {
    ItemID id = ItemID::None;
    bool unlocked = false;
    int32_t videoUnlock = 0;
    int32_t level = 1;
    int32_t curMaxLevel = 5;
    int32_t upStarCount = 0;
    int32_t enemyLevelUpCount = 1;

    bool operator==(const UserHero&) const = default;
};

struct UserSkill {
    ItemID id = ItemID::None;
    bool unlocked = false;
    bool oneTimeUnlock = false;
    int32_t skillNext = 1;
    int32_t adsWatched = 0;
    int32_t currentLevel = 1;
    int32_t goldUpgrade = 0;

    bool operator==(const UserSkill&) const = default;
};

struct UserData {
    std::map<ItemID, int32_t> items;
    std::vector<UserHero> heroes;
    std::vector<ItemID> heroIDs;
    bool tutCompleted = false;
    ItemID usingHero = ItemID::Danh_Gan_1;
    int32_t map = 0;
    std::map<int32_t, int32_t> winCountMap;
    DoiHinh doiHinh;
    int32_t sessionCount = -1;
    std::vector<int32_t> completedTutID;
    int32_t _goldBuyMeele = 288;
    int32_t _goldBuyRange = 288;
    int32_t _mapIndex = 0;
    int32_t _spriteBossIndex = 0;
    int32_t thuaSlotRangeAds = 0;
    int32_t thuaSlotMeeleAds = 0;
    bool isWatchAdsBuyUnit = false;
    ItemID _usingSkill = ItemID::Skill_None;
    std::vector<UserSkill> skills;
    int32_t nextSkill = 1;
    bool isOpenPopupCard = false;

    bool operator==(const UserData&) const = default;
};

}  // namespace game
