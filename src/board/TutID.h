#pragma once
// Tutorials; the profile keeps the values of completed ones, so they never change.

#include <cstdint>

#include "core/EnumUtil.h"

namespace game {

enum class TutID : int32_t {
    None = -1,
    Level1 = 0,
    Skill = 1,
    ContinuePlay = 2,
    BackMenu = 3,
    UpgradeLevel = 4,
    Evovle = 5,
    Level2 = 6,
    MergeLine = 7,
};

template <>
struct EnumTraits<TutID> {
    static constexpr EnumEntry<TutID> entries[] = {
        {TutID::None, "None"},          {TutID::Level1, "Level1"},
        {TutID::Skill, "Skill"},        {TutID::ContinuePlay, "ContinuePlay"},
        {TutID::BackMenu, "BackMenu"},  {TutID::UpgradeLevel, "UpgradeLevel"},
        {TutID::Evovle, "Evovle"},      {TutID::Level2, "Level2"},
        {TutID::MergeLine, "MergeLine"}};
};

}  // namespace game
