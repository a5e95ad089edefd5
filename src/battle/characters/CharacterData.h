#pragma once
// One unit definition: identity, base combat numbers, projectile and effect identifiers,
// skeletons, animation table and upgrade table. Definitions are shared read-only data loaded from
// content/units/<Id>.json; a battle unit or a hero screen works on an instance made by
// CreateInstance, whose hit points and animation tables are its own.
//
// Stat formulas are computed in single precision in the order written and truncated toward zero,
// exactly as the hero screens and the enemy stage rule expect:
//   GetBaseHeroHP(star, level)  = trunc(B*0.5*(star-s0) + ((B*0.05 + level*rateUpgradeHP)*level + B))
//   GetEnemyHpByLevel(level)    = trunc(B*0.5*(a/5+1) + ((B*0.05 + a*rateUpgradeHP)*a + B)),
//                                 a = the enemy stage (1 when enemyLvUpPerLevel < 1, else
//                                 max(1, level / enemyLvUpPerLevel)), a/5 in integers.
// The battle itself fights with baseHP and baseAtk (see CreateInstance).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/characters/AnimID.h"
#include "battle/characters/CharacterDataModule.h"
#include "battle/characters/UpgradeData.h"
#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "core/ObservableValue.h"

namespace game {

class GridCreator;
class CharacterDataManager;

class CharacterData {
public:
    ItemID id = ItemID::None;
    ItemID bulletID = ItemID::None;
    ItemID ultimateBullet = ItemID::None;
    ItemID bulletDestroy = ItemID::None;
    ItemID tu_skill_fx = ItemID::None;  // charge-up effect from an attack's start to its hit
    std::string characterName;
    int32_t star = 0;
    int32_t mergeOrder = 0;
    ObservableValue<int32_t> hp;
    int32_t maxHp = 0;
    ObservableValue<float> moveSpeed;  // carried into instances; the move task has its own speed
    std::string description;
    int32_t baseHP = 0;
    int32_t rateUpgradeHP = 0;
    int32_t baseAtk = 0;
    float rateUpgradeAtk = 0;
    int32_t enemyLvUpPerLevel = 3;
    SpineData spineData;
    SpineData uiSpineData;
    std::vector<AnimInfo> animInfos;
    int32_t soLanEvovle = 0;
    int32_t level_unlock_require = 0;
    int32_t videoUnlock = 0;
    int32_t baseGoldLevelUp = 1000;
    int32_t addGoldLevelup = 0;
    std::vector<UpgradeData> upgradeDatas;

    CharacterData() = default;
    // A copy points its sub-records at itself.
    CharacterData(const CharacterData& other);
    CharacterData& operator=(const CharacterData& other);

    // ---- instances ----
    // A private copy for a unit (or screen) at the given star grade: own hp and moveSpeed holders,
    // own animation tables filtered for the skin of (star - this star), hp = baseHP and every
    // variant's dmg = baseAtk. `side` does not change the result.
    std::unique_ptr<CharacterData> CreateInstance(CharacterSide side, int32_t star) const;

    // ---- lookups ----
    // The first info of that kind; logs "Miss anim <name>" and returns null when there is none.
    const AnimInfo* GetAnimInfo(AnimID animID) const;
    AnimInfo* GetAnimInfo(AnimID animID);
    const BoneData* GetBoneData(BoneID boneID) const { return spineData.GetBoneData(boneID); }
    // The dmg of the first Attack variant (0, logged, without one).
    int32_t GetTotalDmgLevel() const;
    int32_t LevelUnlockHero() const { return level_unlock_require; }
    const UpgradeData* GetUpgradeData(int32_t level) const;
    const UpgradeRequireData* GetUpgradeRequireData(int32_t level, UpgradeType type) const;
    // The cost of a step, or none (heroes above level 10). An authored requirement item outside
    // the four default entries is an authoring error: it is logged and left out.
    std::optional<UpgradeRequire> GetUpgradeRequire(int32_t level, UpgradeType type) const;

    // ---- stat formulas ----
    int32_t GetBaseHeroHP(int32_t star, int32_t level) const;
    int32_t GetBaseHeroDamage(int32_t star, int32_t level) const;
    int32_t GetEnemyStage(int32_t level) const;
    int32_t GetEnemyHpByLevel(int32_t level) const;
    int32_t GetEnemyDmgByLevel(int32_t level) const;
    int32_t GetBaseGoldUpLevel(int32_t star, int32_t level) const;
    // The baseHP (baseAtk) of the ranged definition whose mergeOrder + 2 is the number of player
    // units of that bonus level (4 when the level has none listed); 1 when no definition matches.
    static int32_t GetBossHp(int32_t level, const GridCreator& levels, const CharacterDataManager& units);
    static int32_t GetBossDmg(int32_t level, const GridCreator& levels, const CharacterDataManager& units);
    static int32_t GetBossHp(int32_t level);
    static int32_t GetBossDmg(int32_t level);

    // ---- upgrades ----
    // Applies every Level requirement with level >= its row and every Evolve requirement whose row
    // is below maxLevel, in table order.
    void ApplyAttributeModifys(int32_t level, int32_t maxLevel);
    void ApplyAttributeModify(const AttributeModify& modify, int32_t level);

    // ---- validation ----
    // The table the definition's evolutions give: rows at levels 5, 10, .. 5*(soLanEvovle+1), each
    // with a Level step {HP, Percent, 0.1} and, below the last, an Evolve step costing {Ads, 1}
    // with {Damage, Percent, 0.1}.
    static std::vector<UpgradeData> GenerateUpgradeDatas(int32_t soLanEvovle);
    // The authoring validation: sub-records (skeleton bones and skins from the summaries when
    // given), variant ids, an empty characterName filled with the name of id, and the upgrade
    // table rebuilt from soLanEvovle.
    void Validate(const SkeletonSummary* skeleton = nullptr, const SkeletonSummary* uiSkeleton = nullptr);
    // Points every sub-record's root at this definition.
    void SetRoots();
};

}  // namespace game
