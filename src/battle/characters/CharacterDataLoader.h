#pragma once
// The reader of the unit definition files (JSON), in the form of every content reader
// (board/ContentLoader.h: the content folder, `Loaded`, messages naming file and field):
//
//   content/managers/CharacterDataManager.json   the definition lists ("Managers/CharacterDataManager")
//   content/units/<Id>.json                      one unit definition each
//   content/skeletons/<name>.skel.json           skeletons (only bones, skins and clip timing are read)

#include <filesystem>
#include <string_view>

#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/ContentLoader.h"

namespace game {

class CharacterDataLoader {
public:
    // The definition lists and every unit file they name; each file's id must match its name. A
    // unit file that fails is skipped (that unit has no definition); only an unreadable list file
    // fails the whole registry.
    static Loaded<CharacterDataManager> LoadCharacterDataManager(const std::filesystem::path& root);

    // The readers of one file; `source` names it in messages (default: the path as given).
    static Loaded<CharacterData> LoadCharacterData(const std::filesystem::path& file, std::string_view source = {});
    // Bone names, playable skins and clip lengths/hit moments of a skeleton file.
    static Loaded<SkeletonSummary> LoadSkeletonSummary(const std::filesystem::path& file,
                                                       std::string_view source = {});
    // The skeleton file of a skeleton name under a content folder.
    static std::filesystem::path SkeletonFile(const std::filesystem::path& root, std::string_view name);

    // The same readers over text; `source` names it in messages.
    static Loaded<CharacterData> ParseCharacterData(std::string_view json, std::string_view source);
    static Loaded<SkeletonSummary> ParseSkeletonSummary(std::string_view json, std::string_view source);
};

}  // namespace game
