#pragma once
// SkillLauncher: launches the player's unlocked battle skills when a battle starts. The game
// screen owns one and calls LaunchSkills before it raises OnStartGame (only while the remote
// setting ShowSkill is on); the ICE sequence is a routine of this component and ends with it.
//
//     launcher->LaunchSkills(waitDuration);   // CAB, GUN, the ICE routine, BALL
//
// Enemies are the live enemy-side units with hit points above 0. CAB aims at a row and GUN at a
// column where enemies stand together; without such a group they take a random enemy, and with no
// enemy at all they are not launched.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "board/ItemID.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Component.h"

namespace game {

class MainCharacter;

class SkillLauncher : public engine::ComponentT<SkillLauncher> {
public:
    // Where the skills start, stop and aim, in world units. The defaults suit the reference
    // battlefield x -0.6 .. 7, y 0 .. 9; ForBattlefield maps them onto another one.
    struct Placement {
        float cabStartX = -3;                    // on the target's row
        float cabStopX = -1.2f;                  // where it beeps before the run
        float exitX = 15;                        // where the vehicle and the gun drive off to
        engine::Vec3 gunStart{-3, -1.5f, 0};      // under the board, in view
        engine::Vec3 ballFromLeft{0, -10, 0};    // aims at the right wall...
        engine::Vec3 ballFromRight{6, -10, 0};   // ...or at the left one
        float ballRightX = 7.8f, ballLeftX = -1;  // the arena's side walls
        float ballAimMinY = 3.4f, ballAimMaxY = 6;
        engine::Vec3 iceBlast{3.2f, 6.5f, 0};    // over the enemy half, when no enemy stands

        // Every point moved from the reference battlefield onto [minX, maxX] x [minY, maxY], so
        // the skills keep their places relative to the board at any board scale.
        static Placement ForBattlefield(float minX, float maxX, float minY, float maxY);
    };
    // LaunchSkills refits this to the current battlefield (BattleContext) before it launches.
    Placement placement;

    // Damage of a skill the player has unlocked, none when it is locked. Empty: the profile's
    // skill record (unlocked, GetSkillDmg).
    std::function<std::optional<int32_t>(ItemID)> skillDamage;

    // The launch order: CAB, GUN, the ICE routine after 1 s, BALL (each when unlocked). Each
    // launched skill writes into waitDuration how long the units wait for it.
    void LaunchSkills(float& waitDuration);

    // Each emits the skill object by skillID, places and aims it; false when nothing was launched
    // (no enemy, or no template). The ball makes its arena when the scene has none: side walls at
    // the placement's, from a cell below the battlefield to a cell above it (and the aims).
    bool PlaySkillCAB(ItemID skillID, float& waitDuration);
    bool PlaySkillGUN(ItemID skillID, float& waitDuration);
    bool PlaySkillBALL(ItemID skillID, float& waitDuration);
    // The ICE skill: after `duration`, the blast (centred on the live enemies), the damage 0.25 s later and 0.6 s after that the
    // stuns of half the struck enemies (none of a single one).
    engine::Routine WaitForStart(float duration);

    // ---- targeting ----
    // The enemy of the lowest column among those with a row mate (first in list order), or null.
    static MainCharacter* RowTarget(const std::vector<MainCharacter*>& enemies);
    // The enemy of the lowest row among those with a column mate (first in list order), or null.
    static MainCharacter* ColumnTarget(const std::vector<MainCharacter*>& enemies);
    // How many of `count` struck enemies are stunned: half, none of a single one.
    static int StunCount(int count) { return count > 1 ? count / 2 : 0; }

private:
    std::optional<int32_t> Damage(ItemID id) const;
};

}  // namespace game
