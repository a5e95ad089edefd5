#pragma once
// Sample records for the profile tests: every field set to something other than its default,
// lists with spare capacity, maps with negative and extreme keys, and new-record variants.

#include "profile/RecordFiles.h"

namespace game::test {

inline ItemID Id(int32_t v) {
    return static_cast<ItemID>(v);
}

inline UserData SampleProfile() {
    UserData u;
    u.items = {{Id(10), 512}, {Id(1), 1}, {Id(3), 0}, {Id(-5), -7}, {Id(5), INT32_MAX}, {Id(8), INT32_MIN}};
    for (int32_t id : {101, 102, 103, 201, 202}) {
        u.heroIDs.push_back(Id(id));
        u.heroes.push_back({Id(id), id % 2 == 1, id % 3, id % 7, 10, 1, 2});
    }
    u.tutCompleted = true;
    u.usingHero = Id(101);
    u.map = 2;
    u.winCountMap = {{0, 3}, {2, 11}, {-1, 0}};
    u.doiHinh.quanIDs = {Id(201), Id(101)};
    u.doiHinh.quanSlots = {{4, 0}, {2, 0}};
    u.sessionCount = 9;
    u.completedTutID = {1, 2, 2, 5};
    u._goldBuyMeele = 416;
    u._goldBuyRange = 544;
    u._mapIndex = 3;
    u._spriteBossIndex = 1;
    u.thuaSlotRangeAds = 1;
    u.thuaSlotMeeleAds = 2;
    u.isWatchAdsBuyUnit = true;
    u._usingSkill = Id(301);
    for (int32_t id : {300, 301, 302})
        u.skills.push_back({Id(id), id != 302, id == 302, 1, 1, id - 299, 1000 + id});
    u.nextSkill = 2;
    u.isOpenPopupCard = true;
    return u;
}

// A new profile: maps that never held an entry and empty lists.
inline UserData FreshProfile() {
    UserData u;
    u.doiHinh.quanIDs = {Id(201)};
    u.doiHinh.quanSlots = {{4, 0}};
    return u;
}

inline ScheduleTaskList SampleSchedules() {
    return {{ScheduleID::AdsWatchToday, 638712345678901234, true, 0, 12.5},
            {ScheduleID::AdsWatchDelay, 0, false, 2, 0.1},
            {ScheduleID::DailyReward, INT64_MAX, true, 0, -3.25e-7}};
}

inline UserShopData SampleShop() {
    return {3, {{Id(401)}, {Id(402)}}};
}

inline CollectionData SampleCollections() {
    CollectionData c;
    for (int32_t id : {103, 204, 205, 106, 207, 108, 109, 210})
        c.userCollections.push_back({Id(id), id < 200});
    return c;
}

inline UserSpinTalent SampleSpin() {
    return {7, true};
}

// One of every root type, and the new-record variants.
inline std::vector<AnyRecord> AllSamples() {
    return {SampleProfile(), FreshProfile(),      SampleSchedules(), ScheduleTaskList{}, SampleShop(),
            UserShopData{},  SampleCollections(), CollectionData{},  SampleSpin(),       UserSpinTalent{}};
}

}  // namespace game::test
