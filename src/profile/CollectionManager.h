#pragma once
// The collections: milestone units whose one-time gold reward the player may claim once the unit
// is owned. The claimed flags live in the file "CollectionManagerPath" of the data folder and are
// rewritten whole on every claim.
//
//     CollectionManager& collections = CollectionManager::Instance();
//     collections.Init();                            // read the file, or make and save a new record
//     if (collections.HasClaimable()) { ... }        // the game screen's collection notice
//
// Main thread only; every save completes before the call returns.

#include <cstdint>
#include <span>
#include <string_view>

#include "board/ItemID.h"
#include "profile/CollectionData.h"

namespace game {

class User;

// One entry of the collection table: the milestone unit and its gold reward.
struct WordsCollection {
    ItemID id = ItemID::None;
    int32_t gold = 0;
};

class CollectionManager {
public:
    static constexpr std::string_view Path = "CollectionManagerPath";

    // The collection table `listWordsCollections`, in screen order.
    static std::span<const WordsCollection> listWordsCollections();

    CollectionData collectionData;

    // The manager of the process.
    static CollectionManager& Instance();

    // Reads the file and adds the table entries it lacks (unclaimed); without a readable file makes
    // a new record and saves it.
    void Init();
    // False (logged) when the file could not be written.
    bool Save();
    // Deletes the file.
    void Clear();

    // One unclaimed collection per table entry, in table order.
    static CollectionData NewCollectionData();
    // Appends an unclaimed collection for every table entry the record lacks.
    static void Repair(CollectionData& data);

    UserCollection* GetUserCollection(ItemID id);
    // Marks the collection claimed and saves; an id outside the table changes nothing.
    void SetClaimedCollection(ItemID id);
    // Whether the player owns the collection's unit (its hero record is unlocked).
    static bool Unlocked(const UserCollection& collection, const User& user);
    // At least one collection is owned and not yet claimed.
    bool HasClaimable(const User& user) const;
};

}  // namespace game
