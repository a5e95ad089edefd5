#include "profile/SkillInfo.h"

#include <charconv>
#include <vector>

namespace game {

namespace {

const std::vector<SkillInfo>& Rows() {
    // Unlock levels rise in card order: the profile's nextSkill walks the table front to back.
    static const std::vector<SkillInfo> rows = {
        {ItemID::Skill_None, 0, 0, "", 0, "0", 0, ItemID::None},
        {ItemID::CAB, 1, 4, "Send the cab racing down an enemy row", 30, "120", 900, ItemID::Danh_Gan_2},
        {ItemID::ICE, 2, 9, "Freeze a handful of enemies in place", 0, "450", 1800, ItemID::Danh_Gan_4},
        {ItemID::BALL, 2, 14, "Bounce a heavy ball through the enemy lines", 140, "950", 2800,
         ItemID::Danh_Xa_4},
        {ItemID::GUN, 3, 22, "Fire a bursting shell up an enemy column", 220, "1900", 4200,
         ItemID::Danh_Gan_7},
    };
    return rows;
}

}  // namespace

std::span<const SkillInfo> dictSkillsInfo() {
    return Rows();
}

const SkillInfo* FindSkillInfo(ItemID skill) {
    for (const SkillInfo& row : Rows())
        if (row.skill == skill) return &row;
    return nullptr;
}

int32_t SkillInfo::BasePower() const {
    int32_t p = 0;
    auto [end, ec] = std::from_chars(basePower.data(), basePower.data() + basePower.size(), p);
    return ec == std::errc() && end == basePower.data() + basePower.size() ? p : 0;
}

int32_t SkillInfo::GetGoldInc() const {
    return static_cast<int32_t>(static_cast<float>(goldUpgrade) * 0.2f);
}

int32_t SkillInfo::GetSkillDmg(int32_t currentLevel) const {
    if (skill == ItemID::ICE) return baseDmg + 5 * (currentLevel - 1);
    float d = static_cast<float>(baseDmg);
    return static_cast<int32_t>(d * 0.05f * static_cast<float>(currentLevel - 1) + d);
}

int32_t SkillInfo::GetSkillPower(int32_t currentLevel) const {
    float p = static_cast<float>(BasePower());
    return static_cast<int32_t>(p * 0.05f * static_cast<float>(currentLevel - 1) + p);
}

int32_t SkillInfo::GetUpgradePower() const {
    return static_cast<int32_t>(static_cast<float>(BasePower()) * 0.05f);
}

}  // namespace game
