// The developer's options on the live game screen: each does what it says, and an option that
// cannot act now leaves the game as it was.

#include <gtest/gtest.h>

#include "battle/characters/MainCharacter.h"
#include "core/ILiveContent.h"
#include "game/GameSceneHarness.h"
#include "game/GameScene.h"
#include "services/SROptions.h"

namespace {

using game::GameManager;
using game::GameState;
using game::ItemID;
using game::SROptions;
using game::User;

// Each test opens a level through the scene harness, presses options on the shared
// SROptions::Current() and reads the effect back from GameManager's state, the live units or the
// user's items. The options object and the bonus level override are static and outlive a test, so
// the teardown puts both back before it closes the scene.
class SROptionsTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override { OpenGameScene(false, 1000); }
    void TearDown() override {
        SROptions::Current() = SROptions{};
        GameManager::bonusLevelOverride = -1;
        CloseGameScene();
    }
    // Counts the live MainCharacter objects, keeping just those on the player's side so that other
    // units do not enter the sum.
    static int PlayerUnits() {
        return static_cast<int>(game::ILiveContent::GetAll<game::MainCharacter>([](game::MainCharacter& u) {
                                    return u.characterSide == game::CharacterSide::Player;
                                }).size());
    }
};

TEST_F(SROptionsTest, WinGameEndsTheLevelOnceAndASecondPressPaysNothingMore) {
    SROptions& options = SROptions::Current();
    int32_t level = User::Instance().Item(ItemID::PlayingLevel);
    ASSERT_TRUE(options.WinGame());
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Win);
    EXPECT_FALSE(options.WinGame());
    EXPECT_FALSE(options.LoseGame());
    // 240 frames are 4 s at 60 frames a second. Waiting before the level is read gives a reward
    // wrongly paid by the refused presses time to show up as level + 2.
    engine_->RunFrames(60 * 4);  // past the reward's delay
    EXPECT_EQ(User::Instance().Item(ItemID::PlayingLevel), level + 1);
}

TEST_F(SROptionsTest, SpawnAlphabetFillsFreeCellsAndStopsWhenNoneIsLeft) {
    SROptions& options = SROptions::Current();
    options.SetAlphabetID(ItemID::Gold);  // not a unit: refused
    EXPECT_EQ(options.AlphabetID(), ItemID::Danh_Gan_1);
    options.SetAlphabetID(ItemID::Danh_Xa_2);
    int before = PlayerUnits();
    size_t saved = User::Instance().doiHinh().quanIDs.size();
    // Spawning goes on until the option answers false. The cap of 20 keeps the loop finite, and
    // reaching it fails the check below, so a pass means the option itself stopped.
    int placed = 0;
    while (options.SpawnAlphabet() && placed < 20) ++placed;
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 20);
    EXPECT_EQ(PlayerUnits(), before + placed);
    // A spawned unit must also enter the saved line-up, so both counts grow by the same number.
    EXPECT_EQ(User::Instance().doiHinh().quanIDs.size(), saved + placed);
    EXPECT_EQ(User::Instance().doiHinh().quanIDs.back(), ItemID::Danh_Xa_2);
    EXPECT_FALSE(options.SpawnAlphabet());
    EXPECT_EQ(PlayerUnits(), before + placed);
}

TEST_F(SROptionsTest, LevelJumpsAndReloadsAndOutOfRangeValuesAreHeld) {
    struct Case {
        int32_t typed, kept;
    };
    // One value within the range and one past each end: 4 stays 4, -3 is held at 0, and kMaxLevel
    // + 1 at kMaxLevel.
    for (Case c : {Case{4, 4}, Case{-3, 0}, Case{SROptions::kMaxLevel + 1, SROptions::kMaxLevel}}) {
        SROptions::Current().SetLevel(c.typed);
        engine_->RunFrames(3);
        EXPECT_EQ(SROptions::Current().Level(), c.kept) << c.typed;
        EXPECT_EQ(User::Instance().Item(ItemID::PlayingLevel), c.kept) << c.typed;
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_EQ(GameManager::Instance()->state(), GameState::Prepare);
    }
}

TEST_F(SROptionsTest, GoldSkipAdsAndUnlockFullChangeTheProfile) {
    SROptions& options = SROptions::Current();
    options.Gold();
    EXPECT_EQ(User::Instance().Item(ItemID::Gold), 1000 + SROptions::kGold);
    options.SkipAdsReward();
    EXPECT_EQ(User::Instance().Item(ItemID::RemoveAds), 1);
    options.UnlockFull();
    for (const auto* chain : {&game::GridCreator::Instance().meelesMergeOrder,
                              &game::GridCreator::Instance().rangesMergeOrder})
        for (ItemID id : *chain) {
            // An id without a hero entry is passed over, so the check covers the entries the
            // profile holds.
            if (const game::UserHero* hero = User::Instance().GetHero(id)) {
                EXPECT_TRUE(hero->unlocked) << int(id);
            }
        }
}

}  // namespace
