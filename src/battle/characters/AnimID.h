#pragma once
// Identifiers of a unit's animation table: the animation kinds, the vertical variant of an
// animation, and the skeleton bones the game looks up. Facing is game::Direction (core/).

#include "core/Direction.h"
#include "core/EnumUtil.h"

namespace game {

enum class AnimID {
    Idle = 0,
    Attack = 1,
    Die = 2,
    Run = 3,
    Hit = 4,
    Skill = 5,
    Ultimate = 6,
    XuatHien = 7,  // coming into view
    BienMat = 8,   // vanishing
    Walk = 9,
    Victory = 10,
    SongLai = 11,  // revive
    UI = 12,
    None = 1000,
};

// The vertical variant of an animation.
enum class AnimDirection { Len = 0, Xuong = 1 };

enum class BoneID {
    TayTrai = 0,   // left hand
    TayPhai = 1,   // right hand
    ChanTrai = 2,  // left foot
    ChanPhai = 3,  // right foot
    Bung = 4,      // belly
};

template <>
struct EnumTraits<AnimID> {
    static constexpr EnumEntry<AnimID> entries[] = {{AnimID::Idle, "Idle"},
                                                    {AnimID::Attack, "Attack"},
                                                    {AnimID::Die, "Die"},
                                                    {AnimID::Run, "Run"},
                                                    {AnimID::Hit, "Hit"},
                                                    {AnimID::Skill, "Skill"},
                                                    {AnimID::Ultimate, "Ultimate"},
                                                    {AnimID::XuatHien, "XuatHien"},
                                                    {AnimID::BienMat, "BienMat"},
                                                    {AnimID::Walk, "Walk"},
                                                    {AnimID::Victory, "Victory"},
                                                    {AnimID::SongLai, "SongLai"},
                                                    {AnimID::UI, "UI"},
                                                    {AnimID::None, "None"}};
};

template <>
struct EnumTraits<AnimDirection> {
    static constexpr EnumEntry<AnimDirection> entries[] = {{AnimDirection::Len, "Len"},
                                                           {AnimDirection::Xuong, "Xuong"}};
};

template <>
struct EnumTraits<BoneID> {
    static constexpr EnumEntry<BoneID> entries[] = {{BoneID::TayTrai, "TayTrai"},
                                                    {BoneID::TayPhai, "TayPhai"},
                                                    {BoneID::ChanTrai, "ChanTrai"},
                                                    {BoneID::ChanPhai, "ChanPhai"},
                                                    {BoneID::Bung, "Bung"}};
};

}  // namespace game
