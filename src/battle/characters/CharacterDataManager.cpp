/*
 * Builds the process-wide registry of unit definitions and answers lookups by id. Instance() runs
 * the loader inside a static initializer and keeps either its result or an empty registry plus the
 * error text. Add() puts ownership in definitions_ and a raw pointer in one list; lookups scan the
 * lists in order, so the first of two equal ids wins.
 */
#include "battle/characters/CharacterDataManager.h"

#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"
#include "board/ItemType.h"
#include "platform/Log.h"

namespace game {

namespace {

std::string& InstanceErrorText() {
    static std::string error;
    return error;
}

const CharacterData* FirstWithId(const std::vector<CharacterData*>& list, ItemID id) {
    for (const CharacterData* d : list)
        if (d->id == id) return d;
    return nullptr;
}

}  // namespace

CharacterDataManager& CharacterDataManager::Instance() {
    // A failed load is not retried: the empty registry becomes the static and stays. Skipped units
    // are logged before the failure check, so they are reported either way.
    static CharacterDataManager registry = [] {
        auto loaded = CharacterDataLoader::LoadCharacterDataManager(ContentLoader::Root());
        for (const auto& skipped : loaded.skipped) engine::Log::Error(skipped.error, " (that unit is left out)");
        if (!loaded) {
            InstanceErrorText() = loaded.error;
            engine::Log::Error(loaded.error);
            return CharacterDataManager{};
        }
        // The move is required because copying is deleted. The lists' raw pointers stay valid, as
        // only the unique_ptrs change hands, not the definitions they point to.
        return std::move(*loaded.value);
    }();
    return registry;
}

const std::string& CharacterDataManager::InstanceError() {
    // Forces the load first; an early caller would otherwise read an empty text before any load
    // was tried.
    Instance();
    return InstanceErrorText();
}

CharacterData& CharacterDataManager::Add(std::unique_ptr<CharacterData> data, List list) {
    // Taken before the move, which leaves data null.
    CharacterData* raw = data.get();
    definitions_.push_back(std::move(data));
    switch (list) {
        case List::Meele:
            meelesMergerOrder.push_back(raw);
            break;
        case List::Range:
            rangesMergerOrder.push_back(raw);
            break;
        case List::Enemy:
            enemyDatas.push_back(raw);
            break;
    }
    return *raw;
}

const CharacterData* CharacterDataManager::Get(ItemID id) const {
    if (ItemType::IsMeele(id)) return FirstWithId(meelesMergerOrder, id);
    if (ItemType::IsRange(id)) return FirstWithId(rangesMergerOrder, id);
    return nullptr;
}

const CharacterData* CharacterDataManager::Find(ItemID id) const {
    for (const auto* list : {&meelesMergerOrder, &rangesMergerOrder, &enemyDatas})
        if (const CharacterData* d = FirstWithId(*list, id)) return d;
    return nullptr;
}

std::unique_ptr<CharacterData> CharacterDataManager::GetHeroClone(ItemID id, int32_t star, int32_t,
                                                                  int32_t) const {
    const CharacterData* d = FirstWithId(meelesMergerOrder, id);
    if (!d) return nullptr;
    return d->CreateInstance(CharacterSide::Player, star);
}

// Positions count from 0 in each chain, so the third melee entry gets 2. Add() does not set them:
// run this after the last addition.
void CharacterDataManager::Validate() {
    for (size_t i = 0; i < meelesMergerOrder.size(); ++i)
        meelesMergerOrder[i]->mergeOrder = static_cast<int32_t>(i);
    for (size_t i = 0; i < rangesMergerOrder.size(); ++i)
        rangesMergerOrder[i]->mergeOrder = static_cast<int32_t>(i);
}

}  // namespace game
