/*
 * Holds the fixed skill table and derives damage, power and price steps from a row. The table is
 * built on first use and not changed afterwards, so pointers and spans into it stay good until the
 * program exits. Power is kept as text and parsed on each call through BasePowerValue.
 */
#include "profile/SkillInfo.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace game {

namespace {

const std::vector<SkillInfo>& Rows() {
    // Unlock levels rise in card order: the profile's nextSkill walks the table front to back.
    static const std::vector<SkillInfo> rows = {
        {ItemID::Skill_None, 0, 0, "", 0, "0", 0, ItemID::None},
        {ItemID::CAB, 1, 5, "Call CAB to attack enemies in a row", 25, "100", 1000, ItemID::Danh_Gan_1},
        {ItemID::ICE, 2, 10, "Freezes random enemies", 0, "500", 2000, ItemID::Danh_Gan_3},
        {ItemID::BALL, 2, 15, "Attacks all enemies for 5 seconds", 150, "1000", 3000, ItemID::Danh_Xa_5},
        {ItemID::GUN, 2, 25, "Shoot enemies in a column", 200, "2000", 4000, ItemID::Danh_Gan_8},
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

float SkillInfo::BasePowerValue() const {
    float p = 0;
    // The whole text must be one finite number: "100" gives 100, while "100x", an empty text or
    // "inf" gives 0.
    auto [end, ec] = std::from_chars(basePower.data(), basePower.data() + basePower.size(), p);
    return ec == std::errc() && end == basePower.data() + basePower.size() && std::isfinite(p) ? p : 0.0f;
}

int32_t SkillInfo::BasePower() const {
    return static_cast<int32_t>(BasePowerValue());
}

int32_t SkillInfo::GetGoldInc() const {
    // A first price of 1000 gives a step of 200.
    return static_cast<int32_t>(static_cast<float>(goldUpgrade) * 0.2f);
}

int32_t SkillInfo::GetSkillDmg(int32_t currentLevel) const {
    if (skill == ItemID::ICE) return baseDmg + 5 * (currentLevel - 1);
    float d = static_cast<float>(baseDmg);
    // A base of 25 at level 3 gives 25 * 0.05 * 2 + 25 = 27.5, truncated to 27. Reordering the
    // float operations can shift a result by one.
    return static_cast<int32_t>(d * 0.05f * static_cast<float>(currentLevel - 1) + d);
}

int32_t SkillInfo::GetSkillPower(int32_t currentLevel) const {
    float p = BasePowerValue();
    return static_cast<int32_t>(p * 0.05f * static_cast<float>(currentLevel - 1) + p);
}

int32_t SkillInfo::GetUpgradePower() const {
    return static_cast<int32_t>(BasePowerValue() * 0.05f);
}

}  // namespace game
