#pragma once
// The content check (`gridlegion content check`): loads the authored content and runs the
// authoring validations on copies of it, reporting every place where the stored data is wrong or
// differs from what validation derives:
//   - definitions: chain membership, mergeOrder = place in its list, the upgrade table generated
//     from soLanEvovle, the animation kinds the tasks play, projectiles for ranged/skill/ultimate
//     attacks, clip names and timing, bones and sounds that exist;
//   - chains: order by mergeOrder, every chain member's goldMerge value;
//   - levels: the boss list, the formation checks with their messages ("Sai level 3", ...),
//     positions on the board and on the right side, the player units of each bonus level.
// Problems are plain lines; the four formation messages are printed exactly as validation logs
// them, the others read "<file>: <field>: <reason>".

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"

namespace game {

struct ContentCheckReport {
    std::vector<std::string> problems;
    std::vector<std::string> notes;  // things not checked, and why (for example no skeleton files yet)
    int units = 0, levels = 0, bonusLevels = 0;
    bool ok() const { return problems.empty(); }
};

class ContentCheck {
public:
    // Loads the content folder and checks it.
    static ContentCheckReport Run(const std::filesystem::path& root);
    // Checks loaded assets; `root` locates skeleton and sound tables (and names files in messages).
    static ContentCheckReport Check(const GridCreator& levels, const CharacterDataManager& units,
                                    const std::filesystem::path& root);
    // `gridlegion content check`: every problem on `out`, notes and the summary on `err`;
    // returns 0 when there is no problem, 1 otherwise.
    static int Command(const std::filesystem::path& root, std::ostream& out, std::ostream& err);
};

}  // namespace game
