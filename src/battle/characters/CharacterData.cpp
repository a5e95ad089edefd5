#include "battle/characters/CharacterData.h"

#include <cmath>
#include <limits>

#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"

namespace game {

namespace {

// Toward zero; values outside int32 saturate (NaN reads 0) instead of being undefined.
int32_t Trunc(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// 32-bit integer product that wraps like the game's integers instead of overflowing.
int32_t MulWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b)));
}

int32_t AddWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool SkinFlag(const auto& record, int32_t upStar) {
    if (upStar == 0) return record.skin0;
    if (upStar == 1) return record.skin1;
    return record.skin2;
}

}  // namespace

CharacterData::CharacterData(const CharacterData& other)
    : id(other.id),
      bulletID(other.bulletID),
      ultimateBullet(other.ultimateBullet),
      bulletDestroy(other.bulletDestroy),
      tu_skill_fx(other.tu_skill_fx),
      characterName(other.characterName),
      star(other.star),
      mergeOrder(other.mergeOrder),
      hp(other.hp),
      maxHp(other.maxHp),
      moveSpeed(other.moveSpeed),
      description(other.description),
      baseHP(other.baseHP),
      rateUpgradeHP(other.rateUpgradeHP),
      baseAtk(other.baseAtk),
      rateUpgradeAtk(other.rateUpgradeAtk),
      enemyLvUpPerLevel(other.enemyLvUpPerLevel),
      spineData(other.spineData),
      uiSpineData(other.uiSpineData),
      animInfos(other.animInfos),
      soLanEvovle(other.soLanEvovle),
      level_unlock_require(other.level_unlock_require),
      videoUnlock(other.videoUnlock),
      baseGoldLevelUp(other.baseGoldLevelUp),
      addGoldLevelup(other.addGoldLevelup),
      upgradeDatas(other.upgradeDatas) {
    SetRoots();
}

CharacterData& CharacterData::operator=(const CharacterData& other) {
    if (this == &other) return *this;
    CharacterData copy(other);
    id = copy.id;
    bulletID = copy.bulletID;
    ultimateBullet = copy.ultimateBullet;
    bulletDestroy = copy.bulletDestroy;
    tu_skill_fx = copy.tu_skill_fx;
    characterName = std::move(copy.characterName);
    star = copy.star;
    mergeOrder = copy.mergeOrder;
    hp = copy.hp;
    maxHp = copy.maxHp;
    moveSpeed = copy.moveSpeed;
    description = std::move(copy.description);
    baseHP = copy.baseHP;
    rateUpgradeHP = copy.rateUpgradeHP;
    baseAtk = copy.baseAtk;
    rateUpgradeAtk = copy.rateUpgradeAtk;
    enemyLvUpPerLevel = copy.enemyLvUpPerLevel;
    spineData = std::move(copy.spineData);
    uiSpineData = std::move(copy.uiSpineData);
    animInfos = std::move(copy.animInfos);
    soLanEvovle = copy.soLanEvovle;
    level_unlock_require = copy.level_unlock_require;
    videoUnlock = copy.videoUnlock;
    baseGoldLevelUp = copy.baseGoldLevelUp;
    addGoldLevelup = copy.addGoldLevelup;
    upgradeDatas = std::move(copy.upgradeDatas);
    SetRoots();
    return *this;
}

void CharacterData::SetRoots() {
    spineData.root = this;
    for (auto& b : spineData.boneDatas) b.root = this;
    uiSpineData.root = this;
    for (auto& b : uiSpineData.boneDatas) b.root = this;
    for (auto& info : animInfos) {
        info.root = this;
        for (auto& d : info.animDatas) {
            d.root = this;
            for (auto& e : d.effects) e.root = this;
        }
    }
}

// ---------------------------------------------------------------- instances

std::unique_ptr<CharacterData> CharacterData::CreateInstance(CharacterSide, int32_t newStar) const {
    auto inst = std::make_unique<CharacterData>(*this);
    inst->star = newStar;
    inst->animInfos.clear();
    inst->animInfos.reserve(animInfos.size());
    for (const auto& info : animInfos) inst->animInfos.push_back(info.Clone());

    int32_t upStar = newStar - star;
    if (upStar >= 0) {
        for (auto& info : inst->animInfos) {
            std::erase_if(info.animDatas, [&](const AnimData& d) { return !SkinFlag(d, upStar); });
            for (auto& d : info.animDatas)
                std::erase_if(d.effects, [&](const AnimEffect& e) { return !SkinFlag(e, upStar); });
        }
    }
    for (auto& info : inst->animInfos)
        for (auto& d : info.animDatas) d.id = info.id;
    inst->hp.SetValue(baseHP);
    for (auto& info : inst->animInfos)
        for (auto& d : info.animDatas) d.dmg = baseAtk;
    inst->SetRoots();
    return inst;
}

// ---------------------------------------------------------------- lookups

const AnimInfo* CharacterData::GetAnimInfo(AnimID animID) const {
    for (const auto& info : animInfos)
        if (info.id == animID) return &info;
    engine::Log::Error("Miss anim ", EnumUtil::ToString(animID));
    return nullptr;
}

AnimInfo* CharacterData::GetAnimInfo(AnimID animID) {
    return const_cast<AnimInfo*>(static_cast<const CharacterData*>(this)->GetAnimInfo(animID));
}

int32_t CharacterData::GetTotalDmgLevel() const {
    const AnimInfo* attack = GetAnimInfo(AnimID::Attack);
    if (!attack || attack->animDatas.empty()) return 0;
    return attack->animDatas.front().dmg;
}

const UpgradeData* CharacterData::GetUpgradeData(int32_t lvl) const {
    for (const auto& row : upgradeDatas)
        if (row.level == lvl) return &row;
    return nullptr;
}

const UpgradeRequireData* CharacterData::GetUpgradeRequireData(int32_t lvl, UpgradeType type) const {
    const UpgradeData* row = GetUpgradeData(lvl);
    return row ? row->GetUpLevelRequireData(type) : nullptr;
}

std::optional<UpgradeRequire> CharacterData::GetUpgradeRequire(int32_t lvl, UpgradeType type) const {
    if (ItemType::IsHero(id) && lvl > 10) return std::nullopt;
    UpgradeRequire require(id, lvl);
    int32_t gold = GetBaseGoldUpLevel(star, lvl);
    if (type == UpgradeType::Unlock) {
        require.videoUnlock = videoUnlock;
        require[ItemID::PlayingLevel] = level_unlock_require;
        require[ItemID::Gold] = gold;
    } else if (type == UpgradeType::Level) {
        require[ItemID::Gold] = gold;
    }
    if (const UpgradeRequireData* data = GetUpgradeRequireData(lvl, type)) {
        for (const auto& item : data->requires_) {
            int32_t* entry = require.Find(item.item);
            if (!entry) {
                engine::Log::Error(EnumUtil::ToString(id), ": upgrade row ", lvl, " ",
                                   EnumUtil::ToString(type), " costs ", EnumUtil::ToString(item.item),
                                   ", which is not one of Gold, Evolve, PlayingLevel, Ads");
                continue;
            }
            *entry = AddWrap(*entry, item.value);
        }
    }
    return require;
}

// ---------------------------------------------------------------- stat formulas

int32_t CharacterData::GetBaseHeroHP(int32_t starGrade, int32_t lvl) const {
    float b = static_cast<float>(baseHP);
    float up = b * 0.5f * static_cast<float>(starGrade - star);
    float grow = (b * 0.05f + static_cast<float>(MulWrap(lvl, rateUpgradeHP))) * static_cast<float>(lvl) + b;
    return Trunc(up + grow);
}

int32_t CharacterData::GetBaseHeroDamage(int32_t starGrade, int32_t lvl) const {
    float b = static_cast<float>(baseAtk);
    float up = b * 0.5f * static_cast<float>(starGrade - star);
    float grow = (b * 0.05f + rateUpgradeAtk * static_cast<float>(lvl)) * static_cast<float>(lvl) + b;
    return Trunc(up + grow);
}

int32_t CharacterData::GetEnemyStage(int32_t lvl) const {
    if (enemyLvUpPerLevel < 1) return 1;
    return std::max(1, lvl / enemyLvUpPerLevel);
}

int32_t CharacterData::GetEnemyHpByLevel(int32_t lvl) const {
    int32_t a = GetEnemyStage(lvl);
    float b = static_cast<float>(baseHP);
    float up = b * 0.5f * static_cast<float>(a / 5 + 1);
    float grow = (b * 0.05f + static_cast<float>(MulWrap(a, rateUpgradeHP))) * static_cast<float>(a) + b;
    return Trunc(up + grow);
}

int32_t CharacterData::GetEnemyDmgByLevel(int32_t lvl) const {
    int32_t a = GetEnemyStage(lvl);
    float b = static_cast<float>(baseAtk);
    float up = b * 0.5f * static_cast<float>(a / 5 + 1);
    float grow = (b * 0.05f + rateUpgradeAtk * static_cast<float>(a)) * static_cast<float>(a) + b;
    return Trunc(up + grow);
}

int32_t CharacterData::GetBaseGoldUpLevel(int32_t, int32_t lvl) const {
    return AddWrap(baseGoldLevelUp, MulWrap(lvl, addGoldLevelup));
}

namespace {

int32_t BossStat(int32_t lvl, const GridCreator& levels, const CharacterDataManager& units, bool wantHp) {
    const auto* entry = levels.FindPlayerQuanIDEntry(lvl);
    int32_t count = entry ? static_cast<int32_t>(entry->quanIDs.size()) : 4;
    for (const CharacterData* r : units.rangesMergerOrder)
        if (r->mergeOrder + 2 == count) return wantHp ? r->baseHP : r->baseAtk;
    return 1;
}

}  // namespace

int32_t CharacterData::GetBossHp(int32_t lvl, const GridCreator& levels, const CharacterDataManager& units) {
    return BossStat(lvl, levels, units, true);
}

int32_t CharacterData::GetBossDmg(int32_t lvl, const GridCreator& levels, const CharacterDataManager& units) {
    return BossStat(lvl, levels, units, false);
}

int32_t CharacterData::GetBossHp(int32_t lvl) {
    return GetBossHp(lvl, GridCreator::Instance(), CharacterDataManager::Instance());
}

int32_t CharacterData::GetBossDmg(int32_t lvl) {
    return GetBossDmg(lvl, GridCreator::Instance(), CharacterDataManager::Instance());
}

// ---------------------------------------------------------------- upgrades

void CharacterData::ApplyAttributeModifys(int32_t lvl, int32_t maxLevel) {
    for (const auto& row : upgradeDatas)
        for (const auto& req : row.requires_) {
            bool applies = (req.type == UpgradeType::Level && lvl >= row.level) ||
                           (req.type == UpgradeType::Evolve && row.level < maxLevel);
            if (!applies) continue;
            for (const auto& m : req.attributeModifys) ApplyAttributeModify(m, row.level);
        }
}

void CharacterData::ApplyAttributeModify(const AttributeModify& modify, int32_t lvl) {
    float l = static_cast<float>(lvl);
    if (modify.attribute == ItemID::Damage) {
        int32_t add = 0;
        if (modify.modifyType == ModifyType::Percent) {
            float b = static_cast<float>(baseAtk);
            float d = static_cast<float>(Trunc((b * 0.05f + rateUpgradeAtk * l) * l + b));
            add = Trunc(modify.value * d);
        } else if (modify.modifyType == ModifyType::Add) {
            add = Trunc(modify.value);
        } else {
            return;
        }
        if (AnimInfo* attack = GetAnimInfo(AnimID::Attack))
            for (auto& d : attack->animDatas) d.dmg = AddWrap(d.dmg, add);
    } else if (modify.attribute == ItemID::HP) {
        int32_t bonus = 0;
        if (modify.modifyType == ModifyType::Percent) {
            float b = static_cast<float>(baseHP);
            int32_t h = Trunc((b * 0.05f + static_cast<float>(MulWrap(lvl, rateUpgradeHP))) * l + b);
            bonus = Trunc(modify.value * static_cast<float>(h));
        } else if (modify.modifyType == ModifyType::Add) {
            bonus = Trunc(modify.value);
        } else {
            return;
        }
        maxHp = AddWrap(maxHp, bonus);
        hp.SetValue(maxHp);
    }
}

// ---------------------------------------------------------------- validation

std::vector<UpgradeData> CharacterData::GenerateUpgradeDatas(int32_t evolutions) {
    std::vector<UpgradeData> rows;
    for (int32_t i = 1; i <= evolutions + 1; ++i) {
        UpgradeData row;
        row.level = 5 * i;
        row.requires_.push_back({UpgradeType::Level, {}, {{ItemID::HP, ModifyType::Percent, 0.1f}}});
        if (i <= evolutions)
            row.requires_.push_back(
                {UpgradeType::Evolve, {{ItemID::Ads, 1}}, {{ItemID::Damage, ModifyType::Percent, 0.1f}}});
        rows.push_back(std::move(row));
    }
    return rows;
}

void CharacterData::Validate(const SkeletonSummary* skeleton, const SkeletonSummary* uiSkeleton) {
    spineData.Validate(this, skeleton);
    uiSpineData.Validate(this, uiSkeleton);
    for (auto& info : animInfos) info.Validate(this);
    if (characterName.empty()) characterName = EnumUtil::ToString(id);
    upgradeDatas = GenerateUpgradeDatas(soLanEvovle);
}

}  // namespace game
