/*
 * Runs the content check over the shipped folder and over temporary copies with faults put in, and
 * compares the reported problems with the expected texts. A ContentCopy supplies the folder, its
 * edits break one spot, and ContentCheck::Run or the command line gives the verdict. The exact
 * messages matter, since they have to lead a content author to the file and field. The last tests
 * read the shipped registries directly and hold the data to its design rules: chain order, boss
 * levels and the growth in power per merge.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ContentCopy.h"
#include "app/App.h"
#include "battle/characters/CharacterDataManager.h"
#include "app/ContentCheck.h"
#include "board/ContentLoader.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"

using namespace game;
using nlohmann::json;
namespace fs = std::filesystem;

using contenttest::ContentCopy;

TEST(ContentCheck, ShippedContentPasses) {
    ContentCheckReport report = ContentCheck::Run(ContentLoader::Root());
    // Each problem becomes its own failure, so the log shows the texts and not just a count.
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    // The 33 units are the 10 melee, 10 ranged and 13 enemy units that the registry test below
    // counts. Levels have lower bounds, so new ones can be added without touching this test.
    EXPECT_EQ(report.units, 33);
    EXPECT_GE(report.levels, 40);
    EXPECT_GE(report.bonusLevels, 6);
}

// Puts six unrelated faults into one copy to show that one fault neither hides another nor gets
// reported twice.
TEST(ContentCheck, BrokenFixtureGivesEachProblemOnce) {
    ContentCopy c;
    size_t units3 = 0, units5 = 0;
    c.Edit("levels/level_003.json", [&](json& j) {
        // Dropping one slot leaves one position fewer than units. The unit count is read from the
        // file, so the expected message keeps up with changes to the level.
        j["doiHinh"]["quanSlots"].erase(0);
        units3 = j["doiHinh"]["quanIDs"].size();
    });
    c.Edit("levels/level_007.json", [](json& j) { j["doiHinh"]["quanIDs"][0] = "Zombie"; });
    c.Edit("levels/bonus_005.json",
           [&](json& j) {
               // Danh_Gan_1 is a known unit, so the unequal list lengths are the sole fault here.
               // The size is taken after the push, hence units5 - 1 positions below.
               j["levelBonusDoiHinh"]["quanIDs"].push_back("Danh_Gan_1");
               units5 = j["levelBonusDoiHinh"]["quanIDs"].size();
           });
    size_t kabutoAt = 0;
    c.Edit("levels/bonus_010.json", [&](json& j) {
        auto& f = j["levelBonusDoiHinh"];
        // Takes the first slot whose y is at or past Area_Y and remembers its index, because the
        // message names the list position. The break keeps it to a single replaced unit.
        for (size_t i = 0; i < f["quanSlots"].size(); ++i)
            if (f["quanSlots"][i]["y"].get<int>() >= GridCreator::Area_Y) {
                f["quanIDs"][i] = "Kabuto";
                kabutoAt = i;
                break;
            }
    });
    int32_t goldOf3 = 0;
    c.Edit("managers/GridCreator.json", [&](json& j) {
        auto& bosses = j["newListLevelBoss"];
        // Boss levels run 4, 9, 14 and so on, which puts level 9 at index 1.
        bosses.erase(1);  // level 9
        for (auto& g : j["goldMerge"])
            if (g["item"] == "Danh_Gan_3") {
                // The shipped value is saved before it is overwritten. The ASSERT below then
                // proves that the file held 1920, the value of merge order 2, so 1500 is a real
                // deviation.
                goldOf3 = g["value"];
                g["value"] = 1500;
            }
    });
    ASSERT_EQ(goldOf3, 1920);

    ContentCheckReport report = ContentCheck::Run(c.dir());
    // Rebuilds the expected list from the number of levels: 4, then every fifth one below
    // report.levels. With 40 levels the last entry is 39.
    std::string bosses;
    for (int lvl = 4; lvl < report.levels; lvl += 5)
        bosses += (bosses.empty() ? "" : ", ") + std::to_string(lvl);
    std::vector<std::string> want = {
        "managers/GridCreator.json: field \"goldMerge\": Danh_Gan_3 is 1500, merge order 2 is worth 1920",
        "managers/GridCreator.json: field \"newListLevelBoss\": should list the levels [" + bosses + "]",
        "levels/level_003.json: field \"doiHinh.quanSlots\": " + std::to_string(units3 - 1) + " positions for " +
            std::to_string(units3) + " units (the two lists go in pairs)",
        "levels/level_007.json: field \"doiHinh.quanIDs[0]\": unknown unit \"Zombie\" (in neither chain nor the "
        "enemy list)",
        "levels/bonus_005.json: field \"levelBonusDoiHinh.quanSlots\": " + std::to_string(units5 - 1) +
            " positions for " + std::to_string(units5) + " units (the two lists go in pairs)",
        "levels/bonus_010.json: field \"levelBonusDoiHinh.quanIDs[" + std::to_string(kabutoAt) +
            "]\": unknown unit \"Kabuto\" (in neither chain nor the enemy list)",
    };
    // Comparing whole vectors checks the order as well: the manager file comes first, then the
    // levels, then the bonus levels. An extra problem fails the test too.
    EXPECT_EQ(report.problems, want);
    EXPECT_FALSE(report.notes.empty()) << "skeletons and sounds are absent from the copy and say so";
}

// Looks for given problems instead of comparing the full list, because a single edit here can set
// off several messages.
TEST(ContentCheck, DefinitionProblems) {
    ContentCopy c;
    // Danh_Xa_2 sits at place 1 in its chain. Order 5 therefore clashes with its place, with its
    // stored gold value and with the derived chain, and all three are checked below.
    c.Edit("units/Danh_Xa_2.json", [](json& j) { j["mergeOrder"] = 5; });
    c.Edit("units/Danh_Gan_4.json", [](json& j) {
        // Raising the number without regenerating upgradeDatas leaves a stored table that no
        // longer matches. The expected text names 3 after the increase, so the shipped value is 2.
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
        // Goes by index because erase takes a position, and stops right after it since the
        // elements behind have moved.
        for (size_t i = 0; i < infos.size(); ++i)
            if (infos[i]["id"] == "Run") {
                infos.erase(i);
                break;
            }
    });
    ContentCheckReport report = ContentCheck::Run(c.dir());
    auto unit = [&](const char* id) { return "units/" + std::string(id) + ".json"; };
    // Matches a whole problem text, so a message with a changed ending counts as absent.
    auto has = [&](const std::string& text) {
        return std::find(report.problems.begin(), report.problems.end(), text) != report.problems.end();
    };
    const char* expected[] = {
        "field \"mergeOrder\": is 5, its place in rangesMergerOrder is 1",
        "field \"baseHP\": 10 is not above Danh_Gan_3's 799 (a merge must give a stronger unit)",
        "field \"characterName\": empty (validation fills it with \"Danh_Gan_4\")",
        "field \"upgradeDatas\": differs from the table generated from soLanEvovle 3 (4 rows)",
        "field \"animInfos[0]\": a ranged unit needs two Idle variants (the second is its special idle)",
        "field \"animInfos\": no Run table, which the battle plays"};
    // Runs parallel to expected: entry i names the unit file in which message i must appear. Keep
    // both arrays at the same length and in the same order.
    const char* units[] = {"Danh_Xa_2", "Danh_Gan_4", "Danh_Gan_4", "Danh_Gan_4", "Danh_Xa_4", "Werewolf"};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_TRUE(has(unit(units[i]) + ": " + expected[i]))
            << "missing: " << units[i] << ": " << expected[i];
    // The stored 704 is right for order 1. The check computes the worth from the edited order, and
    // order 5 is worth 72704.
    EXPECT_TRUE(has("managers/GridCreator.json: field \"goldMerge\": Danh_Xa_2 is 704, merge order 5 is worth 72704"));
    // Just the start of the message is fixed here; the remainder is left open.
    EXPECT_TRUE(std::any_of(report.problems.begin(), report.problems.end(), [&](const std::string& p) {
        return p.rfind("managers/GridCreator.json: field \"rangesMergeOrder\": ", 0) == 0;
    })) << "the chain no longer follows the stored order";
}

TEST(ContentCheck, CommandPrintsOkOnStandardOutputAndProblemsOnStandardError) {
    ContentCopy c;
    c.Edit("levels/level_003.json", [](json& j) { j["doiHinh"]["quanSlots"].erase(0); });
    // Kept in a named string because argv holds the pointer from c_str, which must stay valid
    // until Main returns.
    std::string dir = c.dir().string();
    const char* argv[] = {"gridlegion", "content", "check", "--content-dir", dir.c_str()};
    App app;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = app.Main(5, argv);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // Scripts rely on this split: exit code 1, nothing on standard output, the problems on
    // standard error and a count at the end.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("levels/level_003.json: field \"doiHinh.quanSlots\": ", 0), 0u) << err;
    EXPECT_NE(err.find("content check: 1 problem"), std::string::npos) << err;

    // The tag gives this copy a folder of its own. Both copies live in the same test, and the
    // constructor clears its folder first, so without the tag it would wipe the first copy.
    ContentCopy good("_good");
    std::string goodDir = good.dir().string();
    const char* argvGood[] = {"gridlegion", "content", "check", "--content-dir", goodDir.c_str()};
    App app2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(app2.Main(5, argvGood), 0);
    // The text after the unit count is left open, so added levels do not break the test.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ok (33 units, ", 0), 0u);
}

// Each file the game reads, broken one at a time: the check names the file and the field and
// still checks the rest.
TEST(ContentCheck, NamesEveryBrokenFileTheGameLoads) {
    // The problem field holds the beginning of the expected message, which leaves out parser
    // details such as line and column.
    struct Case {
        const char* what;
        std::function<void(ContentCopy&)> breakIt;
        std::string problem;
    };
    // Each entry must cause exactly one problem. When adding one, pick a fault without side
    // effects in other files, or the size check in the loop fails.
    std::vector<Case> cases = {
        {"truncated level", [](ContentCopy& c) { c.Truncate("levels/level_012.json", 40); },
         "levels/level_012.json: invalid JSON at line "},
        {"missing level", [](ContentCopy& c) { c.Remove("levels/level_012.json"); }, "levels/level_012.json: missing"},
        {"level is a folder", [](ContentCopy& c) { c.MakeFolder("levels/bonus_010.json"); },
         "levels/bonus_010.json: is a folder, not a file"},
        {"truncated unit", [](ContentCopy& c) { c.Truncate("units/Danh_Gan_2.json", 300); },
         "units/Danh_Gan_2.json: invalid JSON at line "},
        {"attack table field", [](ContentCopy& c) {
             c.Edit("battle/attacks.json", [](json& j) { j["projectiles"]["Arrow"]["speed"] = "fast"; });
         },
         "battle/attacks.json: field \"projectiles.Arrow.speed\": expected a number, found a text"},
        {"attack table sprite", [](ContentCopy& c) {
             // Changes whichever effect comes first in the object. Its name is not fixed here, so
             // the expected text stops after "effects.".
             c.Edit("battle/attacks.json", [](json& j) { j["effects"].begin()->operator[]("sprite") = "fx/nothing"; });
         },
         "battle/attacks.json: field \"effects."},
        {"truncated attack table", [](ContentCopy& c) { c.Truncate("battle/attacks.json", 200); },
         "battle/attacks.json: invalid JSON: "},
        {"attack table number past any double", [](ContentCopy& c) {
             // 1e999 overflows a double, so a json value cannot carry it and the file has to be
             // changed as text. Replace does nothing if the searched text is absent, and the case
             // would then fail with zero problems.
             c.Replace("battle/attacks.json", "\"speed\": 10,", "\"speed\": 1e999,");
         },
         "battle/attacks.json: invalid JSON: "},
        {"anchors", [](ContentCopy& c) {
             c.Edit("art/anchors.json", [](json& j) { j["board/mapBG_1"]["pivot"] = json::array({1}); });
         },
         "art/anchors.json: field \"board/mapBG_1.pivot\": expected [x, y]"},
        {"profile holder", [](ContentCopy& c) {
             c.Edit("managers/User.json", [](json& j) { j["defaultItems"][0]["item"] = "Nope"; });
         },
         "managers/User.json: field \"defaultItems[0].item\": not an ItemID name or number"},
        {"font", [](ContentCopy& c) { c.Truncate("fonts/Fredoka-Bold.woff", 9000); },
         "fonts/Fredoka-Bold.woff: not a readable font"},
        {"sprite table", [](ContentCopy& c) {
             c.Edit("managers/SpriteManager.json", [](json& j) { j["itemSprites"][0]["sprite"] = "ui/no_such_icon"; });
         },
         "managers/SpriteManager.json: field \"itemSprites[0].sprite\": no sprite named \"ui/no_such_icon\""},
        {"truncated sprite table", [](ContentCopy& c) { c.Truncate("managers/SpriteManager.json", 100); },
         "managers/SpriteManager.json: invalid JSON"},
        {"picture", [](ContentCopy& c) { c.Truncate("art/ui/HeroBg_1.svg", 120); },
         "art/ui/HeroBg_1.svg: not a complete SVG document"},
        {"store catalogue price", [](ContentCopy& c) {
             c.Edit("store/catalogue.json", [](json& j) { j["products"][2]["prices"]["EUR"] = -1; });
         },
         "store/catalogue.json: field \"products[2].prices.EUR\": not a price above 0"},
        {"store catalogue product id", [](ContentCopy& c) {
             c.Edit("store/catalogue.json", [](json& j) { j["products"][0]["id"] = "pack remove ads"; });
         },
         "store/catalogue.json: field \"products[0].id\": not a product id"},
        {"truncated store catalogue", [](ContentCopy& c) { c.Truncate("store/catalogue.json", 60); },
         "store/catalogue.json: not JSON"},
        {"missing store catalogue", [](ContentCopy& c) { c.Remove("store/catalogue.json"); },
         "store/catalogue.json: missing"},
        {"store pack", [](ContentCopy& c) {
             // Danh_Gan_1 is a valid ItemID, which shows that a known name is not enough: the
             // identifier must also be a store pack.
             c.Edit("managers/InAppManager.json", [](json& j) { j["packs"][1]["skuID"] = "Danh_Gan_1"; });
         },
         "managers/InAppManager.json: field \"packs[1].skuID\": not a store pack"},
        {"store pack price", [](ContentCopy& c) {
             // The price is a text that looks like a number, and it is still refused.
             c.Edit("managers/InAppManager.json", [](json& j) { j["packs"][3]["defaul_USD"] = "4.99"; });
         },
         "managers/InAppManager.json: field \"packs[3].defaul_USD\": not a price from 0 to 1000"},
        {"store pack twice", [](ContentCopy& c) {
             // pack_gold_1 is a proper pack in itself, so the repetition is what gets reported, at
             // the later entry.
             c.Edit("managers/InAppManager.json", [](json& j) { j["packs"][4]["skuID"] = "pack_gold_1"; });
         },
         "managers/InAppManager.json: field \"packs[4].skuID\": pack_gold_1 is listed twice"},
        {"truncated store packs", [](ContentCopy& c) { c.Truncate("managers/InAppManager.json", 30); },
         "managers/InAppManager.json: invalid JSON"},
    };
    for (const auto& k : cases) {
        // The distance from the start of the vector is the index, so the third case works in a
        // folder ending in "_2". This needs k to be a reference into cases; a loop by value would
        // break it.
        ContentCopy c(std::string("_") + std::to_string(&k - cases.data()));
        k.breakIt(c);
        ContentCheckReport report = ContentCheck::Run(c.dir());
        // Exactly one problem means the fault had no knock-on reports. The ASSERT also guards the
        // access to problems[0] below.
        ASSERT_EQ(report.problems.size(), 1u) << k.what << ":\n"
                                               << ::testing::PrintToString(report.problems);
        EXPECT_EQ(report.problems[0].rfind(k.problem, 0), 0u) << k.what << ": " << report.problems[0];
    }
}

// ---------------------------------------------------------------- the shipped content itself

TEST(ShippedContent, RegistriesLoadOnFirstUse) {
    const auto& units = CharacterDataManager::Instance();
    // An empty error text tells a real load from a failed one, so it is checked before the sizes
    // mean anything.
    ASSERT_EQ(CharacterDataManager::InstanceError(), "");
    EXPECT_EQ(units.meelesMergerOrder.size(), 10u);
    EXPECT_EQ(units.rangesMergerOrder.size(), 10u);
    EXPECT_EQ(units.enemyDatas.size(), 13u);
    const auto& levels = GridCreator::Instance();
    ASSERT_EQ(GridCreator::InstanceError(), "");
    // The chains in the level registry must agree with the fixed sets in ItemType, in order as
    // well as in content.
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
        // Starting at -1 lets a unit with an attack of 0 still count. The strict comparison keeps
        // the earlier unit when two are equal.
        int32_t best = -1;
        for (ItemID id : d.doiHinh.quanIDs) {
            const CharacterData* def = units.Find(id);
            ASSERT_NE(def, nullptr) << EnumUtil::ToString(id);
            if (def->baseAtk > best) best = def->baseAtk, strongest = id;
        }
        // Boss_end is a marker after the last boss, so the range excludes it.
        bool bossUnit = strongest >= ItemID::Boss_meo_1 && strongest < ItemID::Boss_end;
        // Levels count from 0: level 4 gives (4 + 1) % 5 = 0 and is a boss level, level 5 is not.
        EXPECT_EQ(levels.IsLevelBoss(d.level), (d.level + 1) % 5 == 0) << "level " << d.level;
        // Works in both directions: a boss level needs a boss as its strongest unit, and an
        // ordinary level must not have one.
        EXPECT_EQ(bossUnit, levels.IsLevelBoss(d.level)) << "level " << d.level;
    }
}

TEST(ShippedContent, EveryMergeStepAboutDoublesPower) {
    const auto& units = CharacterDataManager::Instance();
    for (const auto* chain : {&units.meelesMergerOrder, &units.rangesMergerOrder})
        for (size_t i = 1; i < chain->size(); ++i) {
            // Starts from index 1 so that a predecessor exists. The chains hold pointers to the
            // definitions, hence the double dereference.
            const CharacterData& prev = *(*chain)[i - 1];
            const CharacterData& d = *(*chain)[i];
            // Converted to double before dividing, as a ratio of whole numbers would be cut to 1.
            // After Danh_Gan_3 with 799 HP, the next melee unit must lie between 1038.7 and
            // 1278.4.
            double hp = double(d.baseHP) / prev.baseHP;
            EXPECT_GT(hp, 1.3) << EnumUtil::ToString(d.id);
            EXPECT_LT(hp, 1.6) << EnumUtil::ToString(d.id);
            // Units with the same attack compare by damage per attack as well.
            if (d.bulletID == prev.bulletID || ItemType::IsMeele(d.id) ||
                (i <= 4 && ItemType::IsRange(d.id))) {
                // Power is the HP ratio times the attack ratio: 1.4 times the HP and 1.45 times
                // the attack give 2.03, inside 1.9 to 2.2. Ranged steps past index 4 that change
                // the bullet are skipped, since damage per attack alone does not compare them.
                double power = hp * d.baseAtk / prev.baseAtk;
                EXPECT_GE(power, 1.9) << EnumUtil::ToString(d.id);
                EXPECT_LE(power, 2.2) << EnumUtil::ToString(d.id);
            }
        }
}
