/*
 * Holds the table of milestone units with their gold and keeps a stored claimed flag for each of
 * them. Init must run first: it loads the record through DataPersistent, or makes one from the
 * table, and passes a stored record through Repair. After that GetUserCollection and HasClaimable
 * work on the copy in memory, and SetClaimedCollection changes that copy and writes the whole
 * record back.
 */
#include "profile/CollectionManager.h"

#include <algorithm>
#include <optional>

#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"
#include "profile/User.h"

namespace game {

namespace {

// Repair matches entries by id, so rows can be added or reordered without disturbing stored flags;
// a new row reaches an old record as unclaimed.
constexpr WordsCollection kCollections[] = {
    {ItemID::Danh_Gan_3, 1000},   {ItemID::Danh_Xa_4, 2500},     {ItemID::Danh_Xa_5, 10000},
    {ItemID::Danh_Gan_6, 25000},  {ItemID::Danh_Xa_7, 100000},   {ItemID::Danh_Gan_8, 300000},
    {ItemID::Danh_Gan_9, 500000}, {ItemID::Danh_Xa_10, 1000000},
};

}  // namespace

std::span<const WordsCollection> CollectionManager::listWordsCollections() {
    return kCollections;
}

CollectionManager& CollectionManager::Instance() {
    static CollectionManager manager;
    return manager;
}

CollectionData CollectionManager::NewCollectionData() {
    CollectionData data;
    for (const WordsCollection& entry : kCollections) data.userCollections.push_back({entry.id, false});
    return data;
}

// RepairRecord runs first, so the search for absent entries sees the corrected list. The result
// stays in memory until the next Save, since ReadOrCreate does not write a repaired record.
void CollectionManager::Repair(CollectionData& data) {
    for (const std::string& line : RepairRecord(data).Lines()) engine::Log::Error("Repaired ", Path, ": ", line);
    for (const WordsCollection& entry : kCollections) {
        auto has = [&](const UserCollection& c) { return c.id == entry.id; };
        if (std::none_of(data.userCollections.begin(), data.userCollections.end(), has))
            data.userCollections.push_back({entry.id, false});
    }
}

void CollectionManager::Init() {
    collectionData = DataPersistent::ReadOrCreate<CollectionData>(Path, NewCollectionData, Repair);
}

bool CollectionManager::Save() {
    return DataPersistent::SaveData(Path, collectionData, true);
}

void CollectionManager::Clear() {
    DataPersistent::ClearData(Path, true);
}

// The pointer leads into the vector, so it must not be kept across Init or anything else that adds
// or replaces entries.
UserCollection* CollectionManager::GetUserCollection(ItemID id) {
    for (UserCollection& c : collectionData.userCollections)
        if (c.id == id) return &c;
    return nullptr;
}

void CollectionManager::SetClaimedCollection(ItemID id) {
    UserCollection* c = GetUserCollection(id);
    if (!c) return;
    c->isClaimed = true;
    Save();
}

bool CollectionManager::Unlocked(const UserCollection& collection, const User& user) {
    const UserHero* hero = user.GetHero(collection.id);
    return hero && hero->unlocked;
}

// Ownership is asked of the user on each call and not stored here, so an unlock shows up without
// touching this record.
bool CollectionManager::HasClaimable(const User& user) const {
    // Only table entries count: a stored record may hold entries a later table dropped.
    for (const WordsCollection& entry : kCollections) {
        auto it = std::find_if(collectionData.userCollections.begin(), collectionData.userCollections.end(),
                               [&](const UserCollection& c) { return c.id == entry.id; });
        if (it != collectionData.userCollections.end() && !it->isClaimed && Unlocked(*it, user)) return true;
    }
    return false;
}

}  // namespace game
