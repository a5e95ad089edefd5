/*
 * Turns formation records into units on a board and reads the board back into records. Spawning
 * walks two parallel lists, identifiers and slots, and hands each pair with a scale to
 * SpawnContent. Saving goes the other way through FillFormation, and for the player's side also
 * stores the profile and raises an event.
 */
#include "game/LevelPrefab.h"

#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"
#include "board/GameEvent.h"
#include "profile/User.h"

namespace game {

// Scans once and replaces the best only on a strictly higher baseAtk: values 30, 50, 50 give the
// second identifier. The !best test lets the first defined unit win even when its baseAtk is 0 or
// less.
std::optional<ItemID> FindStrongestID(const std::vector<ItemID>& ids, const CharacterDataManager& units) {
    std::optional<ItemID> best;
    int32_t bestAtk = 0;
    for (ItemID id : ids) {
        const CharacterData* d = units.Find(id);
        if (!d) continue;
        if (!best || d->baseAtk > bestAtk) {
            best = id;
            bestAtk = d->baseAtk;
        }
    }
    return best;
}

// ---- LevelPrefab ----

const GridCreator& LevelPrefab::Levels() const {
    return levels ? *levels : GridCreator::Instance();
}
const CharacterDataManager& LevelPrefab::Units() const {
    return units ? *units : CharacterDataManager::Instance();
}

// Passes data.level, not the layout's own level field, so the boss test follows the record being
// spawned.
void LevelPrefab::SpawnEnemyData(const LevelData& data, const DoiHinh& player) {
    SpawnDoiHinhEnemy(data.doiHinh, data.level);
    SpawnDoiHinh(player);
}

void LevelPrefab::SpawnDoiHinhEnemy(const DoiHinh& doiHinh, int32_t lvl) {
    // A flag beside the id rather than an optional: g++ -O2 misreads the optional's reset in the
    // loop as a maybe-uninitialised read.
    std::optional<ItemID> found;
    // The search runs for boss levels only; otherwise found stays empty and every unit keeps scale
    // 1.
    if (Levels().IsLevelBoss(lvl)) found = FindStrongestID(doiHinh.quanIDs, Units());
    bool enlarge = found.has_value();
    ItemID strongest = found.value_or(ItemID{});
    // The lists are paired by index, so extra entries in the longer one are ignored: 5 identifiers
    // with 4 slots place 4 units.
    size_t n = std::min(doiHinh.quanIDs.size(), doiHinh.quanSlots.size());
    for (size_t i = 0; i < n; ++i) {
        // With the strongest identifier B, the list A, B, B gets scales 1, 1.5, 1.
        float scale = 1;
        if (enlarge && doiHinh.quanIDs[i] == strongest) {
            scale = kStrongestScale;
            enlarge = false;  // only the first one
        }
        SpawnContent(doiHinh.quanIDs[i], doiHinh.quanSlots[i], scale);
    }
}

void LevelPrefab::SpawnDoiHinh(const DoiHinh& doiHinh) {
    size_t n = std::min(doiHinh.quanIDs.size(), doiHinh.quanSlots.size());
    for (size_t i = 0; i < n; ++i) SpawnContent(doiHinh.quanIDs[i], doiHinh.quanSlots[i], 1);
}

void LevelPrefab::SaveDoiHinh(DoiHinh& doiHinh, CharacterSide side) {
    // Filled before the save and the event, so listeners that read this record find the new
    // formation.
    FillFormation(doiHinh, side);
    if (side != CharacterSide::Player) return;
    User::Instance().Save();
    GameEvent::OnDoiHinhChanged.Invoke();
}

void LevelPrefab::SaveData(LevelData& data) {
    // Copies the layout's level, which the caller must have set; MapManager does so when it
    // spawns.
    data.level = level;
    FillFormation(data.doiHinh, CharacterSide::Enemy);
}

// ---- LevelBonusPrefab ----

const CharacterDataManager& LevelBonusPrefab::Units() const {
    return units ? *units : CharacterDataManager::Instance();
}

void LevelBonusPrefab::SpawnDoiHinh(const LevelBonusData& data) {
    const LevelBonusDoiHinh& board = data.levelBonusDoiHinh;
    std::optional<ItemID> strongest = FindStrongestID(board.quanIDs, Units());
    size_t n = std::min(board.quanIDs.size(), board.quanSlots.size());
    for (size_t i = 0; i < n; ++i) {
        // No flag is cleared here, so A, B, B with B strongest gets 1, 1.5, 1.5. When no
        // identifier has a definition, strongest is empty and all stay at 1.
        float scale = strongest && board.quanIDs[i] == *strongest ? kStrongestScale : 1.0f;
        SpawnContent(board.quanIDs[i], board.quanSlots[i], scale);
    }
}

void LevelBonusPrefab::SaveDoiHinhAllSide(LevelBonusDoiHinh& doiHinh) {
    FillFormation(doiHinh, std::nullopt);
}

void LevelBonusPrefab::SaveDoiHinhOnSide(LevelBonusDoiHinh& doiHinh, CharacterSide side) {
    FillFormation(doiHinh, side);
    if (side != CharacterSide::Player) return;
    User::Instance().Save();
    GameEvent::OnUserBonusLevelChangedDoiHinh.Invoke();
}

void LevelBonusPrefab::SaveData(LevelBonusData& data) {
    data.level = level;
    SaveDoiHinhAllSide(data.levelBonusDoiHinh);
}

}  // namespace game
