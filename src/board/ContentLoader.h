#pragma once
// The typed reader of the authored level files (JSON), and the content folder and message form
// every content reader shares (unit definitions: battle/characters/CharacterDataLoader.h):
//
//   content/managers/GridCreator.json            the level asset ("Managers/GridCreator")
//   content/levels/<name>.json                   one normal or bonus level each
//
// Files are read as stored: nothing is derived or repaired here (the content check compares the
// stored data with what validation derives). Every failure is one message naming the file
// (relative to the content folder when the loader found it there) and the field:
//   units/Danh_Gan_1.json: field "animInfos[1].animDatas[0].anim.duration": expected a number
//   levels/level_003.json: invalid JSON at line 4, column 1: ...          (no field: the file)
// Unknown fields are errors too, so a misspelt field never silently falls back to its default.
// A broken unit or level file costs only itself: the managers load the intact ones and list the
// broken ones in `skipped`.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/GridCreator.h"
#include "board/LevelData.h"

namespace game {

// A file a manager names that did not load: the name as listed and the message.
struct SkippedFile {
    std::string name;
    std::string error;
};

// A loaded value, or the message saying why there is none.
template <class T>
struct Loaded {
    std::optional<T> value;
    std::string error;  // why there is no value
    // Files left out of a value that did load.
    std::vector<SkippedFile> skipped;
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

    // The level asset and every level file it names. A level file that fails is skipped (its
    // level plays as a missing one: a random authored level); only an unreadable asset file fails.
    // `files`, when given, receives the file of each loaded record (parallel to levelDatas and
    // levelBonusDatas), for messages about a record.
    struct LevelFiles {
        std::vector<std::string> levels, bonusLevels;
    };
    static Loaded<GridCreator> LoadGridCreator(const std::filesystem::path& root, LevelFiles* files = nullptr);

    // The readers of one file; `source` names it in messages (default: the path as given).
    static Loaded<LevelData> LoadLevelData(const std::filesystem::path& file, std::string_view source = {});
    static Loaded<LevelBonusData> LoadLevelBonusData(const std::filesystem::path& file, std::string_view source = {});
    // A file's name in messages: its path relative to the content folder when it lies inside it.
    static std::string SourceName(const std::filesystem::path& root, const std::filesystem::path& file);
    // One message: "<source>: field \"<field>\": <reason>", or "<source>: <reason>" without a field.
    static std::string Message(std::string_view source, std::string_view field, std::string_view reason);

    // The same readers over text; `source` names it in messages.
    static Loaded<LevelData> ParseLevelData(std::string_view json, std::string_view source);
    static Loaded<LevelBonusData> ParseLevelBonusData(std::string_view json, std::string_view source);
};

}  // namespace game
