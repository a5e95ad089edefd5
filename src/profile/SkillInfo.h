#pragma once
// The skill information table `dictSkillsInfo`: one row per skill card, in card order (the first
// row is Skill_None). The skill-card screen shows it; the profile derives a skill's numbers
// from its row. Damage and power grow 5% of their base per level above 1 (the ice skill's damage
// grows 5 per level instead); an upgrade raises the price by a fifth of the first price. The
// arithmetic is single precision, truncated toward zero.

#include <cstdint>
#include <span>
#include <string>

#include "board/ItemID.h"

namespace game {

struct SkillInfo {
    ItemID skill = ItemID::None;
    int32_t adsToUnlock = 0;     // rewarded videos to watch to unlock the card
    int32_t levelToUnlock = 0;   // level number at which the card becomes available
    std::string description;     // shown as the card's title
    int32_t baseDmg = 0;         // battle damage at level 1
    std::string basePower;       // power at level 1, a decimal number as text
    int32_t goldUpgrade = 0;     // price of the first upgrade
    ItemID hero = ItemID::None;  // the unit pictured on the card

    // The base power read from its text (0 when the text is not a number), and truncated.
    float BasePowerValue() const;
    int32_t BasePower() const;
    int32_t GetGoldInc() const;
    int32_t GetSkillDmg(int32_t currentLevel) const;
    int32_t GetSkillPower(int32_t currentLevel) const;
    int32_t GetUpgradePower() const;
};

// The rows, in card order.
std::span<const SkillInfo> dictSkillsInfo();
// The row of a skill, or null.
const SkillInfo* FindSkillInfo(ItemID skill);

}  // namespace game
