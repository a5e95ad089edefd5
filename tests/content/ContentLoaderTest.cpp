/*
 * Checks how JSON text turns into unit, level and skeleton data, and what is said when it does
 * not. Most tests feed text straight to a parse function, starting from one minimal unit and
 * changing a single spot. The last one writes a small content folder and loads it through the
 * manager, where a bad unit file is skipped but a bad manager entry stops the load. Errors follow
 * one pattern throughout: file, field path, reason.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"

using namespace game;
using nlohmann::json;

namespace {

// The smallest definition the loader accepts.
json MinimalUnit() {
    // Other tests address this by position: animInfos[0] is Idle and animInfos[1] is Attack, each
    // with one variant. Reordering the tables breaks their field paths.
    return json::parse(R"({
      "id": "Danh_Gan_1",
      "baseHP": 300, "rateUpgradeHP": 6, "baseAtk": 40, "rateUpgradeAtk": 0.8,
      "spineData": {"dataAsset": "Danh_Gan_1"},
      "uiSpineData": {"dataAsset": "Danh_Gan_1"},
      "animInfos": [
        {"id": "Idle", "animDatas": [{"anim": {"name": "idle", "duration": 1.4}}]},
        {"id": "Attack", "animDatas": [{"anim": {"name": "attack", "duration": 0.75}, "animEventNormal": 0.45,
                                        "effects": [{"delay": 0.3, "sounds": ["melee_1_attack"]}]}]}
      ]
    })");
}

// Goes through text so that the real parser runs. The file name is a label for error messages; no
// such file is written.
Loaded<CharacterData> Parse(const json& j) {
    return CharacterDataLoader::ParseCharacterData(j.dump(), "units/X.json");
}

}  // namespace

TEST(ContentLoader, MinimalDefinitionTakesTheDefaults) {
    auto d = Parse(MinimalUnit());
    ASSERT_TRUE(d) << d.error;
    // A reference into d, which therefore has to outlive the checks below.
    const CharacterData& c = *d.value;
    EXPECT_EQ(c.id, ItemID::Danh_Gan_1);
    EXPECT_EQ(c.bulletID, ItemID::None);
    // None of the values from here to baseGoldLevelUp appear in the minimal text, so they show the
    // defaults a unit file may rely on when it leaves a field out.
    EXPECT_EQ(c.enemyLvUpPerLevel, 3);
    EXPECT_EQ(c.baseGoldLevelUp, 1000);
    EXPECT_TRUE(c.upgradeDatas.empty()) << "read as stored: nothing is generated on load";
    ASSERT_EQ(c.animInfos.size(), 2u);
    const AnimData& a = c.animInfos[1].animDatas[0];
    EXPECT_EQ(a.id, AnimID::Attack) << "a variant takes its table's kind";
    EXPECT_EQ(a.direction, AnimDirection::Len);
    EXPECT_FLOAT_EQ(a.attackRange, 1.0f);
    EXPECT_FLOAT_EQ(a.dmgPercent, 1.0f);
    EXPECT_FLOAT_EQ(a.duration, 0.75f);
    // The stored animEventNormal of 0.45 arrives as animEvent, and an effect's delay as
    // delayNormal.
    EXPECT_FLOAT_EQ(a.animEvent, 0.45f);
    EXPECT_TRUE(a.skin0 && a.skin1 && a.skin2);
    ASSERT_EQ(a.effects.size(), 1u);
    EXPECT_FLOAT_EQ(a.effects[0].delayNormal, 0.3f);
    EXPECT_TRUE(a.effects[0].alwayPlay);
    // The back pointers must lead to the definition the caller finally holds, not to one that
    // lived only during parsing. Changing how the result is returned can break this.
    EXPECT_EQ(a.root, &c);
    EXPECT_EQ(a.effects[0].root, &c);
}

TEST(ContentLoader, ErrorsNameTheFileTheFieldAndTheReason) {
    // Each edit spoils one field of a fresh minimal unit. The hit moment of 2.0 lies after the end
    // of the 0.75 attack clip, and 5000000000 exceeds the 2147483647 of a 32-bit integer. Some
    // messages are given only up to the point where limits or details follow.
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* message;
    } cases[] = {
        {"missing field", [](json& j) { j.erase("baseHP"); }, "units/X.json: field \"baseHP\": missing required field"},
        {"wrong type", [](json& j) { j["baseAtk"] = "forty"; },
         "units/X.json: field \"baseAtk\": expected a whole number, found a text"},
        {"unknown identifier", [](json& j) { j["bulletID"] = "Arow"; },
         "units/X.json: field \"bulletID\": unknown ItemID \"Arow\""},
        {"misspelt field", [](json& j) { j["baseHp"] = 1; },
         "units/X.json: field \"baseHp\": unknown field (misspelt?)"},
        {"nested field", [](json& j) { j["animInfos"][1]["animDatas"][0]["anim"]["duration"] = "long"; },
         "units/X.json: field \"animInfos[1].animDatas[0].anim.duration\": expected a number, found a text"},
        {"enum in a table", [](json& j) { j["animInfos"][0]["id"] = "Jump"; },
         "units/X.json: field \"animInfos[0].id\": unknown AnimID \"Jump\""},
        {"hit after the clip", [](json& j) { j["animInfos"][1]["animDatas"][0]["animEventNormal"] = 2.0; },
         "units/X.json: field \"animInfos[1].animDatas[0].animEventNormal\": the hit moment"},
        {"empty table", [](json& j) { j["animInfos"][0]["animDatas"] = json::array(); },
         "units/X.json: field \"animInfos[0].animDatas\": an animation kind needs at least one variant"},
        {"bone id",
         [](json& j) { j["spineData"]["boneDatas"] = json::parse(R"([{"id": "Tail", "name": "tail"}])"); },
         "units/X.json: field \"spineData.boneDatas[0].id\": unknown BoneID \"Tail\""},
        {"out of range", [](json& j) { j["baseHP"] = 0; }, "units/X.json: field \"baseHP\": 0 is outside 1.."},
        {"too big", [](json& j) { j["baseAtk"] = 5000000000LL; },
         "units/X.json: field \"baseAtk\": 5000000000 is outside"},
        {"upgrade type",
         [](json& j) { j["upgradeDatas"] = json::parse(R"([{"level": 5, "requires": [{"type": "Lvl"}]}])"); },
         "units/X.json: field \"upgradeDatas[0].requires[0].type\": unknown UpgradeType \"Lvl\""},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so an earlier edit cannot cause the error being looked for.
        json j = MinimalUnit();
        c.edit(j);
        auto d = Parse(j);
        EXPECT_FALSE(d) << c.what;
        // rfind with position 0 tests whether the error starts with the message; it gives 0 only
        // for a match at the very beginning.
        EXPECT_EQ(d.error.rfind(c.message, 0), 0u) << c.what << ": " << d.error;
    }
}

TEST(ContentLoader, BrokenJsonGivesLineAndColumn) {
    auto d =
        CharacterDataLoader::ParseCharacterData("{\n  \"id\": \"Danh_Gan_1\",\n  \"baseHP\": ,\n}", "units/Y.json");
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error.rfind("units/Y.json: invalid JSON at line 3, column", 0), 0u) << d.error;
}

TEST(ContentLoader, LevelsKeepUnequalListsForTheValidation) {
    // Two units but one slot still load. The loader checks the form of the file; matching the two
    // lists is left to the content check, which can then report both counts.
    auto lv = ContentLoader::ParseLevelData(
        R"({"level": 3, "doiHinh": {"quanIDs": ["Chest_Monster", "Werewolf"], "quanSlots": [{"x": 2, "y": 3}]}})",
        "levels/level_003.json");
    ASSERT_TRUE(lv) << lv.error;
    EXPECT_EQ(lv.value->doiHinh.quanIDs.size(), 2u);
    EXPECT_EQ(lv.value->doiHinh.quanSlots, std::vector<int2>{int2(2, 3)});

    // A slot without y is a fault of form, so the loader does refuse this one and gives the index
    // of the slot.
    auto bad = ContentLoader::ParseLevelBonusData(
        R"({"level": 5, "levelBonusDoiHinh": {"quanIDs": [], "quanSlots": [{"x": 2}]}})",
        "levels/bonus_005.json");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error, "levels/bonus_005.json: field \"levelBonusDoiHinh.quanSlots[0].y\": missing required field");
}

TEST(ContentLoader, ResourcePathsMapToContentFiles) {
    // The folder does not need to exist, as the function just builds a path: the Managers folder
    // becomes lower case, the file name keeps its capitals and .json is added.
    std::filesystem::path root = "/c";
    EXPECT_EQ(ContentLoader::ResolveResource(root, "Managers/GridCreator"), "/c/managers/GridCreator.json");
    EXPECT_EQ(ContentLoader::ResolveResource(root, "Managers/CharacterDataManager"),
              "/c/managers/CharacterDataManager.json");
}

TEST(ContentLoader, SkeletonSummaryReadsBonesSkinsAndClipTiming) {
    // The attack clip has no duration of its own while idle states one, so both ways of finding
    // the length are covered.
    auto s = CharacterDataLoader::ParseSkeletonSummary(R"({
      "name": "U", "bones": [{"name": "root"}, {"name": "TayPhai", "parent": "root"}],
      "skins": [{"name": "default"}, {"name": "Azure"}, {"name": "Noel"}],
      "animations": {
        "attack": {"bones": {"TayPhai": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.7, "angle": 5}]}},
                   "events": [{"time": 0.42, "name": "hit"}]},
        "idle": {"duration": 1.4}
      }})",
                                                 "skeletons/U.skel.json");
    ASSERT_TRUE(s) << s.error;
    EXPECT_EQ(s.value->bones, (std::vector<std::string>{"root", "TayPhai"}));
    // The skin named "default" is left out of the list, and the other two keep their order.
    EXPECT_EQ(s.value->skins, (std::vector<std::string>{"Azure", "Noel"}));
    const auto* attack = s.value->FindClip("attack");
    ASSERT_NE(attack, nullptr);
    // The length comes from the last rotate key at 0.7, not from the hit event at 0.42.
    EXPECT_FLOAT_EQ(attack->duration, 0.7f) << "no duration: the last key";
    // An absent hit turns into -1 and fails the comparison with a readable value, where reading
    // the empty optional directly would not.
    EXPECT_FLOAT_EQ(attack->hit.value_or(-1), 0.42f);
    EXPECT_FLOAT_EQ(s.value->FindClip("idle")->duration, 1.4f);
    EXPECT_FALSE(s.value->FindClip("idle")->hit.has_value());
}

TEST(ContentLoader, ManagerNamesEveryUnitFileAndChecksItsId) {
    // The seed in the name can repeat between runs, so the folder is cleared before use to drop
    // leftovers.
    auto dir = std::filesystem::temp_directory_path() /
               ("gl_loader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "managers");
    std::filesystem::create_directories(dir / "units");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens the file.
    auto write = [&](const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; };
    write(
        "managers/CharacterDataManager.json",
        R"({"meelesMergerOrder": ["Danh_Gan_1"], "rangesMergerOrder": [], "enemyDatas": ["Chest_Monster"]})");
    write("units/Danh_Gan_1.json", MinimalUnit().dump());
    // A complete and valid unit except that its id says Werewolf while the file is named
    // Chest_Monster. This isolates the comparison of id and file name.
    json wrong = MinimalUnit();
    wrong["id"] = "Werewolf";
    write("units/Chest_Monster.json", wrong.dump());
    // The unit whose id does not match is left out; the rest loads.
    auto m = CharacterDataLoader::LoadCharacterDataManager(dir);
    ASSERT_TRUE(m) << m.error;
    EXPECT_NE(m.value->Find(ItemID::Danh_Gan_1), nullptr);
    // The skipped unit leaves no gap or null entry in the list; it shows up in skipped with its
    // name and reason.
    EXPECT_EQ(m.value->enemyDatas.size(), 0u);
    ASSERT_EQ(m.skipped.size(), 1u);
    EXPECT_EQ(m.skipped[0].name, "Chest_Monster");
    EXPECT_EQ(m.skipped[0].error,
              "units/Chest_Monster.json: field \"id\": \"Werewolf\" does not match the file name \"Chest_Monster\"");

    // Names from the manager file become paths under units, so one that steps out of the folder is
    // refused. Unlike a bad unit file, this fails the whole load.
    write("managers/CharacterDataManager.json",
          R"({"meelesMergerOrder": ["../secret"], "rangesMergerOrder": []})");
    m = CharacterDataLoader::LoadCharacterDataManager(dir);
    ASSERT_FALSE(m);
    EXPECT_NE(m.error.find("field \"meelesMergerOrder[0]\": \"../secret\" is not a plain file name"), std::string::npos)
        << m.error;

    // Reuses the folder and its Danh_Gan_1 file from the first step. The text has no enemyDatas,
    // and the load succeeds without it.
    write("managers/CharacterDataManager.json",
          R"({"meelesMergerOrder": ["Danh_Gan_1"], "rangesMergerOrder": []})");
    m = CharacterDataLoader::LoadCharacterDataManager(dir);
    ASSERT_TRUE(m) << m.error;
    EXPECT_EQ(m.value->meelesMergerOrder.size(), 1u);
    EXPECT_EQ(m.value->Get(ItemID::Danh_Gan_1)->baseHP, 300);
    std::filesystem::remove_all(dir);
}
