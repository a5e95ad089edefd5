#pragma once
// The definition registry ("Managers/CharacterDataManager"): the melee and the ranged definitions
// in merge order, plus the definitions of the enemies and bosses the levels place. Loaded once per
// process on first use of Instance() and read-only afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/characters/CharacterData.h"
#include "board/ItemID.h"

namespace game {

class CharacterDataManager {
public:
    // Definitions in merge order (non-owning; the manager owns them).
    std::vector<CharacterData*> meelesMergerOrder;
    std::vector<CharacterData*> rangesMergerOrder;
    // Enemy and boss definitions, which belong to neither chain.
    std::vector<CharacterData*> enemyDatas;

    CharacterDataManager() = default;
    CharacterDataManager(const CharacterDataManager&) = delete;
    CharacterDataManager& operator=(const CharacterDataManager&) = delete;
    CharacterDataManager(CharacterDataManager&&) = default;
    CharacterDataManager& operator=(CharacterDataManager&&) = default;

    // The registry of the process, loaded from the content folder on first use. A load failure is
    // logged (file, field, reason) and leaves the registry empty, so lookups find nothing.
    static CharacterDataManager& Instance();
    // The load error of Instance(), empty when it loaded.
    static const std::string& InstanceError();

    // Takes ownership of a definition and lists it in one of the three lists.
    enum class List { Meele, Range, Enemy };
    CharacterData& Add(std::unique_ptr<CharacterData> data, List list);

    // A melee id: the first of meelesMergerOrder with it; a ranged id: the first of
    // rangesMergerOrder; anything else: null.
    const CharacterData* Get(ItemID id) const;
    // Any definition by id: the chains first, then the enemies and bosses; null when absent.
    const CharacterData* Find(ItemID id) const;
    // An instance at `star` of the first melee definition with that id; null when absent.
    // heroLevel and heroMaxLevel do not change it (ApplyAttributeModifys gives level effects).
    std::unique_ptr<CharacterData> GetHeroClone(ItemID id, int32_t star, int32_t heroLevel,
                                                int32_t heroMaxLevel) const;

    // Sets every definition's mergeOrder to its index in the chain list that holds it.
    void Validate();

    // Every owned definition, in the order added.
    const std::vector<std::unique_ptr<CharacterData>>& definitions() const { return definitions_; }

private:
    std::vector<std::unique_ptr<CharacterData>> definitions_;
};

}  // namespace game
