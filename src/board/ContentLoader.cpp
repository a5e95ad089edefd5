/*
 * Turns the level asset and the level files it names into typed records, reporting failures as
 * messages. A file's text goes through FromFile to a parser, which hands the JSON to a strict
 * reader for that record. LoadGridCreator reads the asset first, then the files it lists, and
 * fills the boss list last because that looks up loaded levels. The chosen root is shared state
 * behind a mutex; the loading functions take their root as a parameter instead of consulting it.
 */
#include "board/ContentLoader.h"
#include "platform/ContentFolder.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "board/ContentReading.h"

namespace game {

namespace {

using namespace content;

// ---------------------------------------------------------------- levels

int2 ReadSlot(const json& j, const std::string& path) {
    // The braces list the accepted field names and an unlisted one is an error, so a new field has
    // to be added there as well as read below.
    Obj o(j, path, {"x", "y"});
    return int2(AsInt(o.Required("x"), o.At("x")), AsInt(o.Required("y"), o.At("y")));
}

template <class F>
F ReadFormation(const json& j, const std::string& path) {
    Obj o(j, path, {"quanIDs", "quanSlots"});
    F f;
    // Lists of different lengths are kept: the level validation reports them.
    f.quanIDs = ReqList(o, "quanIDs", ItemItem);
    f.quanSlots = ReqList(o, "quanSlots", ReadSlot);
    return f;
}

LevelData ReadLevel(const json& j) {
    Obj o(j, "", {"level", "doiHinh"});
    LevelData d;
    d.level = AsInt(o.Required("level"), "level", 0);
    d.doiHinh = ReadFormation<DoiHinh>(o.Required("doiHinh"), "doiHinh");
    return d;
}

LevelBonusData ReadBonus(const json& j) {
    Obj o(j, "", {"level", "isLevelBoss", "levelBonusDoiHinh"});
    LevelBonusData d;
    d.level = AsInt(o.Required("level"), "level", 0);
    d.isLevelBoss = OptBool(o, "isLevelBoss", false);
    d.levelBonusDoiHinh =
        ReadFormation<LevelBonusDoiHinh>(o.Required("levelBonusDoiHinh"), "levelBonusDoiHinh");
    return d;
}

struct RootState {
    std::mutex lock;
    std::optional<fs::path> root;
};

// A function-local static is built on first use, so Root and SetRoot also work when called during
// static initialisation of another source file.
RootState& Roots() {
    static RootState state;
    return state;
}

}  // namespace

// ---------------------------------------------------------------- public

fs::path ContentLoader::Root() {
    auto& r = Roots();
    std::lock_guard<std::mutex> guard(r.lock);
    // The copy is made while the lock is held, so a later SetRoot cannot change a path the caller
    // already has.
    return r.root ? *r.root : engine::ContentFolder::Path();
}

void ContentLoader::SetRoot(fs::path root) {
    auto& r = Roots();
    std::lock_guard<std::mutex> guard(r.lock);
    r.root = std::move(root);
}

// Lower-cases every part except the last, which matters on case-sensitive file systems.
// "Managers/GridCreator" splits into "Managers" and "GridCreator.json": part 0 of 2 becomes
// "managers", part 1 is the file name and keeps its case.
fs::path ContentLoader::ResolveResource(const fs::path& root, std::string_view resourcePath) {
    fs::path rel(std::string(resourcePath) + ".json");
    fs::path out = root;
    auto parts = std::vector<fs::path>(rel.begin(), rel.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i].string();
        if (i + 1 < parts.size())
            std::transform(part.begin(), part.end(), part.begin(),
                           [](unsigned char c) { return std::tolower(c); });
        out /= part;
    }
    return out;
}

Loaded<LevelData> ContentLoader::ParseLevelData(std::string_view text, std::string_view source) {
    // ReadLevel returns a plain record with no room for an error; Guard is what turns a failure
    // into a Loaded without a value, with source naming the file in the message.
    return Guard<LevelData>(source, [&] { return ReadLevel(ParseDocument(text)); });
}

Loaded<LevelBonusData> ContentLoader::ParseLevelBonusData(std::string_view text, std::string_view source) {
    return Guard<LevelBonusData>(source, [&] { return ReadBonus(ParseDocument(text)); });
}

Loaded<LevelData> ContentLoader::LoadLevelData(const fs::path& file, std::string_view source) {
    return FromFile<LevelData>(file, source, ParseLevelData);
}

Loaded<LevelBonusData> ContentLoader::LoadLevelBonusData(const fs::path& file, std::string_view source) {
    return FromFile<LevelBonusData>(file, source, ParseLevelBonusData);
}

std::string ContentLoader::SourceName(const fs::path& root, const fs::path& file) {
    fs::path rel = file.lexically_relative(root);
    // An empty result means no relative path exists, and a leading ".." means the file lies
    // outside root; both keep the path as given. With root /c, /c/levels/a.json becomes
    // levels/a.json, while /d/a.json would be ../d/a.json and stays whole.
    if (rel.empty() || *rel.begin() == "..") return file.string();
    return rel.generic_string();
}

std::string ContentLoader::Message(std::string_view source, std::string_view field, std::string_view reason) {
    std::string out(source);
    if (!field.empty()) {
        out += ": field \"";
        out += field;
        out += '"';
    }
    out += ": ";
    out += reason;
    return out;
}

Loaded<GridCreator> ContentLoader::LoadGridCreator(const fs::path& root, LevelFiles* files) {
    fs::path file = ResolveResource(root, "Managers/GridCreator");
    return FromFile<GridCreator>(file, SourceName(root, file), [&](std::string_view text,
                                                                  const std::string& source) {
        Loaded<GridCreator> out;
        std::vector<std::string> levelNames, bonusNames;
        std::vector<int32_t> bossLevels;
        // The asset stores file names and boss level numbers where GridCreator holds whole
        // records, so the lambda puts those in the outer lists and the loops below resolve them.
        auto asset = Guard<GridCreator>(source, [&] {
            json j = ParseDocument(text);
            Obj o(j, "",
                  {"meelesMergeOrder", "rangesMergeOrder", "allSlots", "allMeeles", "allRanges", "slotPrefab",
                   "unitPrefabSprite", "unitPrefab", "unitEditModeOn", "dataPath", "level", "levelDatas",
                   "newListLevelBoss", "goldMerge", "listPlayerQuanID", "bonusLevel", "levelBonusDatas"});
            GridCreator g;
            g.meelesMergeOrder = ReqList(o, "meelesMergeOrder", ItemItem);
            g.rangesMergeOrder = ReqList(o, "rangesMergeOrder", ItemItem);
            g.allSlots = OptList(o, "allSlots", ItemItem);
            g.allMeeles = OptList(o, "allMeeles", ItemItem);
            g.allRanges = OptList(o, "allRanges", ItemItem);
            g.slotPrefab = OptEnum(o, "slotPrefab", ItemID::Slot_0, "ItemID");
            g.unitPrefabSprite = OptText(o, "unitPrefabSprite");
            g.unitPrefab = OptText(o, "unitPrefab");
            g.unitEditModeOn = OptBool(o, "unitEditModeOn", false);
            g.dataPath = OptText(o, "dataPath", g.dataPath);
            g.level = OptInt(o, "level", 0);
            levelNames = ReqList(o, "levelDatas", ListedName);
            bossLevels = OptList(o, "newListLevelBoss",
                                 [](const json& v, const std::string& f) { return AsInt(v, f); });
            g.goldMerge = ReqList(o, "goldMerge", [](const json& v, const std::string& p) {
                Obj io(v, p, {"item", "value"});
                return ItemValue{AsItem(io.Required("item"), io.At("item")),
                                 AsInt(io.Required("value"), io.At("value"))};
            });
            g.listPlayerQuanID = OptList(o, "listPlayerQuanID", [](const json& v, const std::string& p) {
                Obj po(v, p, {"level", "quanIDs"});
                return GridCreator::PlayerQuanID{AsInt(po.Required("level"), po.At("level")),
                                                 ReqList(po, "quanIDs", ItemItem)};
            });
            g.bonusLevel = OptInt(o, "bonusLevel", 0);
            bonusNames = OptList(o, "levelBonusDatas", ListedName);
            return g;
        });
        if (!asset) {
            out.error = asset.error;
            return out;
        }
        GridCreator& g = *asset.value;
        for (const auto& name : levelNames) {
            fs::path levelFile = root / "levels" / (name + ".json");
            auto level = LoadLevelData(levelFile, SourceName(root, levelFile));
            if (!level) {
                // A broken file is noted and passed over, and the result still has a value, so a
                // caller that needs every level must look at skipped too.
                out.skipped.push_back({name, level.error});
                continue;
            }
            g.levelDatas.push_back(std::move(*level.value));
            // Added only after the record, so a list that started empty stays parallel to
            // levelDatas. With names a, b, c and b broken, both hold a and c.
            if (files) files->levels.push_back(SourceName(root, levelFile));
        }
        for (const auto& name : bonusNames) {
            fs::path bonusFile = root / "levels" / (name + ".json");
            auto bonus = LoadLevelBonusData(bonusFile, SourceName(root, bonusFile));
            if (!bonus) {
                out.skipped.push_back({name, bonus.error});
                continue;
            }
            g.levelBonusDatas.push_back(std::move(*bonus.value));
            if (files) files->bonusLevels.push_back(SourceName(root, bonusFile));
        }
        // The boss list is stored by level number; each names the record of that level (a number
        // with no record keeps an empty record, which the content check reports).
        for (int32_t lvl : bossLevels) {
            // Runs after levelDatas is filled. Each boss entry is a copy, so later edits to
            // levelDatas do not reach it. If no record is found for 10, the entry is {10, {}}, and
            // the list stays as long as the stored one.
            const LevelData* d = g.GetLevelData(lvl);
            g.newListLevelBoss.push_back(d ? *d : LevelData{lvl, {}});
        }
        out.value.emplace(std::move(g));
        return out;
    });
}

}  // namespace game
