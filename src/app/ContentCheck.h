#pragma once
// The content check (`gridlegion content check`): loads every content file the game loads and
// runs the authoring validations on copies of it, reporting every place where the stored data is
// wrong or differs from what validation derives:
//   - files: units and levels that do not load (cut off, missing, a folder), the profile holder
//     (managers/User.json), the attack table (battle/attacks.json), the sprite settings
//     (anchors.json, slices.json), pictures that are not whole SVG documents, the fonts, the
//     store's catalogue (store/catalogue.json) and packs (managers/InAppManager.json);
//   - definitions: chain membership, mergeOrder = place in its list, the upgrade table generated
//     from soLanEvovle, the animation kinds the tasks play, projectiles for ranged/skill/ultimate
//     attacks, clip names and timing, bones and sounds that exist;
//   - chains: order by mergeOrder, every chain member's goldMerge value;
//   - levels: the boss list, formations (lists in pairs, known units, positions on the board and
//     on the right side), the player units of each bonus level.
// Every problem is one line naming the file relative to the content folder and the field:
//   levels/level_007.json: field "doiHinh.quanIDs[0]": unknown unit "Zombie" (...)
// A file that did not load is reported once; checks that need the whole set skip then.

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
    // `gridlegion content check`: "ok" and the counts on `out` when there is no problem, else every
    // problem and the summary on `err`; notes always on `err`. Returns 0 when there is no problem,
    // 1 otherwise.
    static int Command(const std::filesystem::path& root, std::ostream& out, std::ostream& err);
};

}  // namespace game
