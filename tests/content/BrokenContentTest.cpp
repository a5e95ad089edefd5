// A broken unit or level file (cut off, missing, a folder in its place) costs only itself: the
// other files load, the game starts and plays, and the log names the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>

#include "ContentCopy.h"
#include "app/App.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"
#include "board/GridCreator.h"
#include "core/EnumUtil.h"

using namespace game;
using contenttest::ContentCopy;
namespace fs = std::filesystem;

namespace {

struct Breakage {
    const char* what;
    void (*apply)(ContentCopy&, const std::string& rel);
    const char* reason;  // the message after "<file>: "
};

const Breakage kBreakages[] = {
    {"cut off", [](ContentCopy& c, const std::string& rel) { c.Truncate(rel, 50); }, "invalid JSON at line "},
    {"missing", [](ContentCopy& c, const std::string& rel) { c.Remove(rel); }, "missing"},
    {"a folder", [](ContentCopy& c, const std::string& rel) { c.MakeFolder(rel); }, "is a folder, not a file"},
};

}  // namespace

TEST(BrokenContent, ALevelFileLosesOnlyItsLevel) {
    auto full = ContentLoader::LoadGridCreator(ContentLoader::Root());
    ASSERT_TRUE(full && full.skipped.empty()) << full.error;
    for (const auto& b : kBreakages) {
        ContentCopy c(std::string("_") + b.what);
        b.apply(c, "levels/level_012.json");
        auto loaded = ContentLoader::LoadGridCreator(c.dir());
        ASSERT_TRUE(loaded) << b.what << ": " << loaded.error;
        ASSERT_EQ(loaded.skipped.size(), 1u) << b.what;
        EXPECT_EQ(loaded.skipped[0].name, "level_012");
        EXPECT_EQ(loaded.skipped[0].error.rfind(std::string("levels/level_012.json: ") + b.reason, 0), 0u)
            << loaded.skipped[0].error;
        const GridCreator& g = *loaded.value;
        EXPECT_EQ(g.levelDatas.size(), full.value->levelDatas.size() - 1) << b.what;
        EXPECT_EQ(g.levelBonusDatas.size(), full.value->levelBonusDatas.size());
        // Level 12 now plays as levels beyond the authored ones do: a random authored level.
        EXPECT_EQ(g.GetLevelData(12), nullptr);
        EXPECT_NE(g.GetLevelData(13), nullptr);
        EXPECT_NE(g.GetRandomLevelData(), nullptr);
    }
}

TEST(BrokenContent, AUnitFileLosesOnlyItsUnit) {
    auto full = CharacterDataLoader::LoadCharacterDataManager(ContentLoader::Root());
    ASSERT_TRUE(full && full.skipped.empty()) << full.error;
    for (const auto& b : kBreakages) {
        ContentCopy c(std::string("_") + b.what);
        b.apply(c, "units/Werewolf.json");
        auto loaded = CharacterDataLoader::LoadCharacterDataManager(c.dir());
        ASSERT_TRUE(loaded) << b.what << ": " << loaded.error;
        ASSERT_EQ(loaded.skipped.size(), 1u) << b.what;
        EXPECT_EQ(loaded.skipped[0].error.rfind(std::string("units/Werewolf.json: ") + b.reason, 0), 0u)
            << loaded.skipped[0].error;
        EXPECT_EQ(loaded.value->Find(ItemID::Werewolf), nullptr);
        EXPECT_EQ(loaded.value->definitions().size(), full.value->definitions().size() - 1);
        EXPECT_NE(loaded.value->Find(ItemID::Chest_Monster), nullptr);
    }
}

namespace {

// Runs the program's autoplay over the content folder and exits: 0 when it played its two levels
// with the broken files left out, another code saying what went wrong.
[[noreturn]] void PlayTwoLevels(const fs::path& content, size_t levels, ItemID missing) {
    fs::path data = content / "data";
    ContentLoader::SetRoot(content);
    std::ostringstream out;
    std::streambuf* console = std::cout.rdbuf(out.rdbuf());
    App app;
    const char* argv[] = {"gridlegion", "--headless", "--autoplay", "--levels", "2",
                          "--seed",     "3",          "--data-dir", data.c_str()};
    int code = app.Main(9, argv);
    std::cout.rdbuf(console);
    std::cerr << out.str();
    const std::regex line(R"(level \d+: (win|lose) reward -?\d+ gold \d+ strongest [A-Za-z_0-9]+)");
    std::istringstream lines(out.str());
    int played = 0;
    for (std::string l; std::getline(lines, l);) played += std::regex_match(l, line);
    int result = code != 0                                                     ? 10 + code
                 : played != 2                                                 ? 2
                 : GridCreator::Instance().levelDatas.size() != levels          ? 3
                 : CharacterDataManager::Instance().Find(missing)              ? 4
                 : CharacterDataManager::Instance().definitions().size() != 32  ? 5
                                                                               : 0;
    fs::remove_all(content);
    std::exit(result);
}

}  // namespace

TEST(BrokenContentDeathTest, TheGameStartsAndPlaysWithABrokenLevelAndUnit) {
    // A fresh process, so the registries load from the broken copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ContentCopy c;
    // Not the registry: its first use in this process must read the copy.
    size_t levels = ContentLoader::LoadGridCreator(ContentLoader::Root()).value->levelDatas.size();
    c.Remove("levels/level_000.json");            // the first level of a new profile
    c.Truncate("levels/level_001.json", 60);      // the next one
    c.Truncate("units/Danh_Gan_2.json", 300);     // what two bought melee units merge into
    EXPECT_EXIT(PlayTwoLevels(c.dir(), levels - 2, ItemID::Danh_Gan_2), ::testing::ExitedWithCode(0),
                "levels/level_000.json: missing");
}

TEST(BrokenContentDeathTest, TheFirstMeleeUnitMissingIsNotSoldAndTheGamePlaysOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ContentCopy c;
    size_t levels = ContentLoader::LoadGridCreator(ContentLoader::Root()).value->levelDatas.size();
    c.Truncate("units/Danh_Gan_1.json", 300);
    // Not its neighbour in the chain at its price, and no gold for nothing: the purchase is refused.
    EXPECT_EXIT(PlayTwoLevels(c.dir(), levels, ItemID::Danh_Gan_1), ::testing::ExitedWithCode(0),
                "No unit template for Danh_Gan_1; it cannot be bought");
}
