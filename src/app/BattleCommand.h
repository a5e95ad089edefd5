#pragma once
// `gridlegion battle`: one level's battle run headless, printing each death and the winner with
// the battle's game time; optionally a PNG every K frames, and the battle skills at the start.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace game {

struct BattleCommandOptions {
    int32_t level = 1;                     // counted from 1, as the game shows it ("LEVEL 1")
    std::optional<std::string> formation;  // none: a default formation for the level
    uint64_t seed = 1;
    int64_t screenshotEvery = 0;  // 0: no pictures
    std::string screenshotDir;
    double maxGameSeconds = 600;  // a battle still running then is reported as undecided
    bool skills = false;          // the four battle skills open the battle, at their level-1 damage
};

// The board, its battlefield and the pictures' camera are the game scene's. Exit code: 0 decided,
// 1 undecided, a unit left the battlefield or a picture could not be written, 2 bad options
// (a formation given must name at least one unit).
int BattleCommand(const BattleCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace game
