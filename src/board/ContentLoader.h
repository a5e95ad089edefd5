#pragma once
// The typed reader of the authored content files (JSON):
//
//   content/managers/CharacterDataManager.json   the definition lists ("Managers/CharacterDataManager")
//   content/units/<Id>.json                      one unit definition each
//   content/managers/GridCreator.json            the level asset ("Managers/GridCreator")
//   content/levels/<name>.json                   one normal or bonus level each
//   content/skeletons/<name>.skel.json           skeletons (only bones, skins and clip timing are read)
//
// Files are read as stored: nothing is derived or repaired here (the content check compares the
// stored data with what validation derives). Every failure is one message
// "<file>: <field>: <reason>", for example
//   content/units/Danh_Gan_1.json: animInfos[1].animDatas[0].anim.duration: expected a number
// Unknown fields are errors too, so a misspelt field never silently falls back to its default.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"
#include "board/LevelData.h"

namespace game {

// A loaded value, or the message saying why there is none.
template <class T>
struct Loaded {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

class ContentLoader {
public:
    // The content folder: the source tree's content/ unless SetRoot chose another one.
    static std::filesystem::path Root();
    // Chooses the content folder for the assets loaded from now on (tools and tests).
    static void SetRoot(std::filesystem::path root);

    // The file behind a resource path: "Managers/GridCreator" -> <root>/managers/GridCreator.json
    // (folder names lower-cased, ".json" appended).
    static std::filesystem::path ResolveResource(const std::filesystem::path& root,
                                                 std::string_view resourcePath);

    // The definition lists and every unit file they name; each file's id must match its name.
    static Loaded<CharacterDataManager> LoadCharacterDataManager(const std::filesystem::path& root);
    // The level asset and every level file it names.
    static Loaded<GridCreator> LoadGridCreator(const std::filesystem::path& root);

    static Loaded<CharacterData> LoadCharacterData(const std::filesystem::path& file);
    static Loaded<LevelData> LoadLevelData(const std::filesystem::path& file);
    static Loaded<LevelBonusData> LoadLevelBonusData(const std::filesystem::path& file);
    // Bone names, playable skins and clip lengths/hit moments of a skeleton file.
    static Loaded<SkeletonSummary> LoadSkeletonSummary(const std::filesystem::path& file);
    // The skeleton file of a skeleton name under a content folder.
    static std::filesystem::path SkeletonFile(const std::filesystem::path& root, std::string_view name);

    // The same readers over text; `source` names it in messages.
    static Loaded<CharacterData> ParseCharacterData(std::string_view json, std::string_view source);
    static Loaded<LevelData> ParseLevelData(std::string_view json, std::string_view source);
    static Loaded<LevelBonusData> ParseLevelBonusData(std::string_view json, std::string_view source);
    static Loaded<SkeletonSummary> ParseSkeletonSummary(std::string_view json, std::string_view source);
};

}  // namespace game
