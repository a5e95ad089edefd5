// The sprite table by ItemID with its theme variants, theme objects and the animated button.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "board/ContentLoader.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "game/BaseScene.h"
#include "ui/AnimButton.h"
#include "ui/SpriteManager.h"
#include "ui/Theme_UI.h"

namespace {

using game::BaseScene;
using game::ItemID;
using game::SpriteManager;
using game::Theme;

namespace fs = std::filesystem;

// Gives each test a directory of its own for hand-written tables and keeps the log off stderr,
// since several tests load broken tables on purpose.
class SpriteTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected sprites are looked up by name in the loaded content, so it has to be there
        // before any table is checked.
        engine::Sprites::LoadContent();
        // The random suffix keeps runs that happen at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("gl-sprites-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        engine::Log::SetStderr(false);
    }
    void TearDown() override {
        engine::Log::SetStderr(true);
        // The theme is a static shared by all scenes; left at Noel, it would change the answers in
        // later tests.
        BaseScene::theme = Theme::Normal;
        fs::remove_all(dir_);
    }
    SpriteManager LoadText(const std::string& text, std::vector<std::string>* problems) {
        fs::path f = dir_ / "SpriteManager.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(f) << text;
        return SpriteManager::Load(f, problems);
    }
    // Returns the bare pointer, so the tests compare the identity of the sprite and not just its
    // name.
    static const engine::Sprite* S(const char* name) { return engine::Sprites::TryFind(name).get(); }
    fs::path dir_;
};

TEST_F(SpriteTableTest, ContentTableLoadsCleanAndAnswersByIndexAndTheme) {
    std::vector<std::string> problems;
    SpriteManager table = SpriteManager::Load(
        game::ContentLoader::ResolveResource(game::ContentLoader::Root(), SpriteManager::kResource), &problems);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    struct Case {
        ItemID id;
        int index;
        const char* sprite;  // nullptr: no sprite
    };
    // Indexes count from 0, so HeroBg 1 is HeroBg_2 and 4 is HeroBg_5. Index 5 lies past the end
    // and -1 before the start; both must give no sprite.
    const Case cases[] = {
        {ItemID::Gold, 0, "ui/coin"},          {ItemID::Gold, 1, nullptr},
        {ItemID::HeroBg, 1, "ui/HeroBg_2"},    {ItemID::HeroBg, 4, "ui/HeroBg_5"},
        {ItemID::HeroBg, 5, nullptr},          {ItemID::HeroBg, -1, nullptr},
        {ItemID::Zombie, 0, nullptr},  // no entry
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetSprite(c.id, c.index).get(), c.sprite ? S(c.sprite) : nullptr)
            << game::EnumUtil::ToString(c.id) << " " << c.index;
    // The Noel theme takes the first alternative of each entry.
    EXPECT_EQ(table.GetSpriteTheme(ItemID::mapBG_1).get(), S("board/mapBG_1"));
    // GetSpriteTheme takes no theme argument, so the same table answers differently once this
    // static changes.
    BaseScene::theme = Theme::Noel;
    EXPECT_EQ(table.GetSpriteTheme(ItemID::mapBG_1).get(), S("board/mapBG_Noel"));
    // Gold has a sprite of its own but no alternative: the answer is null, with no fall back to
    // the plain one.
    EXPECT_EQ(table.GetSpriteTheme(ItemID::Gold), nullptr);
    EXPECT_EQ(table.GetSpriteOther(ItemID::Music).get(), S("ui/icon_music_off"));
    EXPECT_EQ(table.GetSpriteOther(ItemID::Gold), nullptr);
}

TEST_F(SpriteTableTest, BadEntriesCostOnlyThemselves) {
    std::vector<std::string> problems;
    SpriteManager t = LoadText(R"({"itemSprites": [
        {"ID": "Gold", "sprite": "ui/coin"},
        {"ID": "Unobtainium", "sprite": "ui/coin"},
        {"ID": "Ads", "sprite": "ui/no_such_icon", "others": ["ui/gem"]},
        {"ID": "Star", "sprite": "ui/star_filled", "colour": 3}
    ], "mat_ghost": [1, 1, 1, 0.5]})",
                               &problems);
    // Gold and Ads remain. The unknown ID and the unknown field each drop their entry, while a
    // missing sprite leaves the entry in place with that picture empty.
    ASSERT_EQ(t.itemSprites.size(), 2u);
    EXPECT_EQ(t.GetSprite(ItemID::Gold).get(), S("ui/coin"));
    EXPECT_EQ(t.GetSprite(ItemID::Ads), nullptr);
    // Index 0 is the main sprite and the others follow from 1, so a main sprite that is not found
    // does not shift them.
    EXPECT_EQ(t.GetSprite(ItemID::Ads, 1).get(), S("ui/gem"));
    ASSERT_EQ(problems.size(), 3u);
    // Problems come in file order, and the number in brackets is the place in the file, counting
    // dropped entries: Star is still 3.
    EXPECT_NE(problems[0].find("itemSprites[1].ID"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("no sprite named \"ui/no_such_icon\""), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("itemSprites[3].colour"), std::string::npos) << problems[2];
}

TEST_F(SpriteTableTest, UnreadableFileGivesAnEmptyTable) {
    struct Case {
        const char* text;
        const char* says;
    };
    // The three cases break at different depths: the JSON itself, the type of a field, and one
    // value, the third number of mat_ghost.
    const Case cases[] = {
        {"{\"itemSprites\": [", "invalid JSON"},
        {"{\"itemSprites\": 3}", "expected an array"},
        {"{\"itemSprites\": [], \"mat_ghost\": [1, 1, 2, 1]}", "mat_ghost[2]"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        SpriteManager t = LoadText(c.text, &problems);
        EXPECT_TRUE(t.itemSprites.empty());
        // One fault must give one report, without further ones that follow from it.
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
    }
    std::vector<std::string> problems;
    // This file was never written, so it checks an absent file apart from one that cannot be
    // parsed.
    SpriteManager missing = SpriteManager::Load(dir_ / "nothing.json", &problems);
    EXPECT_TRUE(missing.itemSprites.empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("missing"), std::string::npos);
}

TEST(ThemeUI, ShowsTheObjectsOfTheSceneTheme) {
    auto root = engine::SceneObject::CreateDetached("themed");
    engine::SceneObject* snow = engine::SceneObject::Create("snow", root.get());
    engine::SceneObject* sun = engine::SceneObject::Create("sun", root.get());
    auto* ui = root->AddComponent<game::Theme_UI>();
    ui->themeObjectsList = {{Theme::Normal, {engine::Ref<engine::SceneObject>(sun)}},
                            {Theme::Noel, {engine::Ref<engine::SceneObject>(snow)}}};
    // The theme is passed in directly, so the test need not touch the static scene theme.
    ui->Apply(Theme::Noel);
    EXPECT_TRUE(snow->activeSelf());
    EXPECT_FALSE(sun->activeSelf());
    // Switching back proves that Apply also shows objects hidden by an earlier call.
    ui->Apply(Theme::Normal);
    EXPECT_FALSE(snow->activeSelf());
    EXPECT_TRUE(sun->activeSelf());
    ui->SetActive(false);
    // SetActive acts on the object that carries the component, not on the themed children.
    EXPECT_FALSE(root->activeSelf());
}

TEST(AnimButtonTest, InteractableHighlightsAndSwapsTheObjects) {
    auto root = engine::SceneObject::CreateDetached("btn");
    // The button is added before AnimButton, on the same object.
    root->AddComponent<engine::ui::Button>();
    engine::SceneObject* on = engine::SceneObject::Create("on", root.get());
    engine::SceneObject* off = engine::SceneObject::Create("off", root.get());
    auto* b = root->AddComponent<game::AnimButton>();
    b->onObj = engine::Ref<engine::SceneObject>(on);
    b->offObj = engine::Ref<engine::SceneObject>(off);
    // Going to false and then back to true makes both objects change state, so a swap that works
    // in one direction only is noticed.
    b->SetInteractable(false);
    EXPECT_FALSE(b->interactable());
    EXPECT_FALSE(b->highlight());
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    b->SetInteractable(true);
    EXPECT_TRUE(b->interactable());
    EXPECT_TRUE(b->highlight());
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
}

}  // namespace
