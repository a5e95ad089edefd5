#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/App.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/ContentCheck.h"
#include "board/ContentLoader.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"

using namespace game;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A copy of the shipped unit and level files (no skeletons, no sounds) that a test may break.
class ContentCopy {
public:
    explicit ContentCopy(const std::string& tag = "") {
        dir_ = fs::temp_directory_path() /
               ("gl_content_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                tag);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* sub : {"managers", "units", "levels"})
            fs::copy(ContentLoader::Root() / sub, dir_ / sub, fs::copy_options::recursive);
    }
    ~ContentCopy() { fs::remove_all(dir_); }

    const fs::path& dir() const { return dir_; }
    std::string Levels() const { return (dir_ / "managers" / "GridCreator.json").string(); }

    void Edit(const std::string& rel, const std::function<void(json&)>& edit) {
        json j;
        {
            std::ifstream in(dir_ / rel);
            in >> j;
        }
        edit(j);
        std::ofstream(dir_ / rel) << j.dump(1);
    }

private:
    fs::path dir_;
};

}  // namespace

TEST(ContentCheck, ShippedContentPasses) {
    ContentCheckReport report = ContentCheck::Run(ContentLoader::Root());
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    EXPECT_EQ(report.units, 33);
    EXPECT_GE(report.levels, 40);
    EXPECT_GE(report.bonusLevels, 6);
}

TEST(ContentCheck, BrokenFixtureGivesEachProblemOnce) {
    ContentCopy c;
    c.Edit("levels/level_003.json", [](json& j) { j["doiHinh"]["quanSlots"].erase(0); });
    c.Edit("levels/level_007.json", [](json& j) { j["doiHinh"]["quanIDs"][0] = "Zombie"; });
    c.Edit("levels/bonus_005.json",
           [](json& j) { j["levelBonusDoiHinh"]["quanIDs"].push_back("Danh_Gan_1"); });
    c.Edit("levels/bonus_010.json", [](json& j) {
        auto& f = j["levelBonusDoiHinh"];
        for (size_t i = 0; i < f["quanSlots"].size(); ++i)
            if (f["quanSlots"][i]["y"].get<int>() >= GridCreator::Area_Y) {
                f["quanIDs"][i] = "Kabuto";
                break;
            }
    });
    int32_t goldOf3 = 0;
    c.Edit("managers/GridCreator.json", [&](json& j) {
        auto& bosses = j["newListLevelBoss"];
        bosses.erase(1);  // level 9
        for (auto& g : j["goldMerge"])
            if (g["item"] == "Danh_Gan_3") {
                goldOf3 = g["value"];
                g["value"] = 1500;
            }
    });
    ASSERT_EQ(goldOf3, 1920);

    ContentCheckReport report = ContentCheck::Run(c.dir());
    std::string bosses;
    for (int lvl = 4; lvl < report.levels; lvl += 5)
        bosses += (bosses.empty() ? "" : ", ") + std::to_string(lvl);
    std::vector<std::string> want = {
        c.Levels() + ": goldMerge: Danh_Gan_3 is 1500, merge order 2 is worth 1920",
        "Sai bonus level 5",
        "Sai quan ID bonus level 10",
        "Sai level 3",
        "Sai quan ID level 7",
        c.Levels() + ": newListLevelBoss: should list the levels [" + bosses + "]",
    };
    EXPECT_EQ(report.problems, want);
    EXPECT_FALSE(report.notes.empty()) << "skeletons and sounds are absent from the copy and say so";
}

TEST(ContentCheck, DefinitionProblems) {
    ContentCopy c;
    c.Edit("units/Danh_Xa_2.json", [](json& j) { j["mergeOrder"] = 5; });
    c.Edit("units/Danh_Gan_4.json", [](json& j) {
        j["soLanEvovle"] = j["soLanEvovle"].get<int>() + 1;
        j["baseHP"] = 10;
        j["characterName"] = "";
    });
    c.Edit("units/Danh_Xa_4.json", [](json& j) {
        for (auto& info : j["animInfos"])
            if (info["id"] == "Idle") info["animDatas"].erase(1);
    });
    c.Edit("units/Werewolf.json", [](json& j) {
        auto& infos = j["animInfos"];
        for (size_t i = 0; i < infos.size(); ++i)
            if (infos[i]["id"] == "Run") {
                infos.erase(i);
                break;
            }
    });
    ContentCheckReport report = ContentCheck::Run(c.dir());
    auto unit = [&](const char* id) { return (c.dir() / "units" / (std::string(id) + ".json")).string(); };
    auto has = [&](const std::string& text) {
        return std::find(report.problems.begin(), report.problems.end(), text) != report.problems.end();
    };
    const char* expected[] = {
        "mergeOrder: is 5, its place in rangesMergerOrder is 1",
        "baseHP: 10 is not above Danh_Gan_3's 799 (a merge must give a stronger unit)",
        "characterName: empty (validation fills it with \"Danh_Gan_4\")",
        "upgradeDatas: differs from the table generated from soLanEvovle 3 (4 rows)",
        "animInfos[0]: a ranged unit needs two Idle variants (the second is its special idle)",
        "animInfos: no Run table, which the battle plays"};
    const char* units[] = {"Danh_Xa_2", "Danh_Gan_4", "Danh_Gan_4", "Danh_Gan_4", "Danh_Xa_4", "Werewolf"};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_TRUE(has(unit(units[i]) + ": " + expected[i]))
            << "missing: " << units[i] << ": " << expected[i];
    EXPECT_TRUE(has(c.Levels() + ": goldMerge: Danh_Xa_2 is 704, merge order 5 is worth 72704"));
    EXPECT_TRUE(std::any_of(report.problems.begin(), report.problems.end(), [&](const std::string& p) {
        return p.rfind(c.Levels() + ": rangesMergeOrder: ", 0) == 0;
    })) << "the chain no longer follows the stored order";
}

TEST(ContentCheck, CommandPrintsProblemsAndFails) {
    ContentCopy c;
    c.Edit("levels/level_003.json", [](json& j) { j["doiHinh"]["quanSlots"].erase(0); });
    std::string dir = c.dir().string();
    const char* argv[] = {"gridlegion", "content", "check", "--content-dir", dir.c_str()};
    App app;
    testing::internal::CaptureStdout();
    int code = app.Main(5, argv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "Sai level 3\n");

    ContentCopy good("_good");
    std::string goodDir = good.dir().string();
    const char* argvGood[] = {"gridlegion", "content", "check", "--content-dir", goodDir.c_str()};
    App app2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(app2.Main(5, argvGood), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ContentCheck, UnreadableContentIsOneProblemPerAsset) {
    ContentCopy c;
    fs::remove(c.dir() / "levels" / "level_012.json");
    ContentCheckReport report = ContentCheck::Run(c.dir());
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].rfind(
                  (c.dir() / "levels" / "level_012.json").string() + ": (file): cannot be read", 0),
              0u)
        << report.problems[0];
}

// ---------------------------------------------------------------- the shipped content itself

TEST(ShippedContent, RegistriesLoadOnFirstUse) {
    const auto& units = CharacterDataManager::Instance();
    ASSERT_EQ(CharacterDataManager::InstanceError(), "");
    EXPECT_EQ(units.meelesMergerOrder.size(), 10u);
    EXPECT_EQ(units.rangesMergerOrder.size(), 10u);
    EXPECT_EQ(units.enemyDatas.size(), 13u);
    const auto& levels = GridCreator::Instance();
    ASSERT_EQ(GridCreator::InstanceError(), "");
    EXPECT_EQ(levels.meelesMergeOrder, ItemType::meeles());
    EXPECT_EQ(levels.rangesMergeOrder, ItemType::ranges());
    EXPECT_EQ(ItemType::NextMerge(ItemID::Danh_Gan_1), ItemID::Danh_Gan_2);
}

TEST(ShippedContent, EveryFifthLevelIsABossLevelWithTheBossEnlarged) {
    const auto& units = CharacterDataManager::Instance();
    const auto& levels = GridCreator::Instance();
    ASSERT_GE(levels.levelDatas.size(), 40u);
    for (const auto& d : levels.levelDatas) {
        // The strongest identifier (highest baseAtk, the earlier on equal values) is drawn enlarged.
        ItemID strongest = ItemID::None;
        int32_t best = -1;
        for (ItemID id : d.doiHinh.quanIDs) {
            const CharacterData* def = units.Find(id);
            ASSERT_NE(def, nullptr) << EnumUtil::ToString(id);
            if (def->baseAtk > best) best = def->baseAtk, strongest = id;
        }
        bool bossUnit = strongest >= ItemID::Boss_meo_1 && strongest < ItemID::Boss_end;
        EXPECT_EQ(levels.IsLevelBoss(d.level), (d.level + 1) % 5 == 0) << "level " << d.level;
        EXPECT_EQ(bossUnit, levels.IsLevelBoss(d.level)) << "level " << d.level;
    }
}

TEST(ShippedContent, EveryMergeStepAboutDoublesPower) {
    const auto& units = CharacterDataManager::Instance();
    for (const auto* chain : {&units.meelesMergerOrder, &units.rangesMergerOrder})
        for (size_t i = 1; i < chain->size(); ++i) {
            const CharacterData& prev = *(*chain)[i - 1];
            const CharacterData& d = *(*chain)[i];
            double hp = double(d.baseHP) / prev.baseHP;
            EXPECT_GT(hp, 1.3) << EnumUtil::ToString(d.id);
            EXPECT_LT(hp, 1.6) << EnumUtil::ToString(d.id);
            // Units with the same attack compare by damage per attack as well.
            if (d.bulletID == prev.bulletID || ItemType::IsMeele(d.id) ||
                (i <= 4 && ItemType::IsRange(d.id))) {
                double power = hp * d.baseAtk / prev.baseAtk;
                EXPECT_GE(power, 1.9) << EnumUtil::ToString(d.id);
                EXPECT_LE(power, 2.2) << EnumUtil::ToString(d.id);
            }
        }
}
