// The reward spin on the real game screen: the end of a level opens it, taps on its buttons pay
// through the claim flight, and closing it reloads the game scene.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ScreenTaps.h"
#include "profile/Services.h"

#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "game/ScreenHooks.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "core/NumberUtils.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/PopupManager.h"
#include "ui/PopupSpin.h"
#include "ui/Screens.h"
#include "ui/SpinFx.h"

namespace {

using namespace game;

// ---- the rules alone ----

TEST(PopupSpinRules, TheCellUnderTheArrow) {
    // Eight cells of 45 degrees, counted as the angle falls: cell 0 runs from 0 to just above -45,
    // and -45 itself belongs to cell 1. Whole turns drop out, so -820 is -100, which lies between
    // -90 and -135: cell 2. A positive angle wraps the other way: 45 is the same as -315, cell 7.
    struct Case {
        float z;
        int cell;
    } cases[] = {{0, 0}, {-7, 0}, {-44.9f, 0}, {-45, 1}, {-46, 1}, {-180, 4}, {-315, 7}, {-359, 7},
                 {-360, 0}, {-367, 0}, {45, 7}, {1, 7}, {-720 - 100, 2}};
    for (const Case& c : cases) EXPECT_EQ(PopupSpin::CellAt(c.z), c.cell) << "z " << c.z;
}

TEST(PopupSpinRules, CoinsOfFiftyAndTheRest) {
    // Each coin stands for 50 gold and there are at most ten; the rest takes what they do not
    // cover. 320 gives 6 coins and 20, while 999 would fill 19 coins, stops at 10 and leaves 499.
    struct Case {
        int32_t gold;
        int count;
        int32_t rest;
    } cases[] = {{0, 0, 0}, {49, 0, 49}, {50, 1, 0}, {320, 6, 20}, {999, 10, 499}, {1000, 10, 500}, {4321, 10, 3821}};
    for (const Case& c : cases) {
        PopupSpin::Shares s = PopupSpin::CoinShares(c.gold);
        EXPECT_EQ(s.count, c.count) << c.gold;
        EXPECT_EQ(s.rest, c.rest) << c.gold;
        // Whatever the split, coins and rest add up to the full reward.
        EXPECT_EQ(s.count * 50 + s.rest, c.gold);
    }
}

TEST(PopupSpinRules, TheHeroOnShow) {
    const CharacterDataManager& units = CharacterDataManager::Instance();
    std::vector<ItemID> formation = {ItemID::Danh_Xa_2, ItemID::Danh_Gan_3, ItemID::Danh_Xa_3, ItemID::Danh_Gan_1};
    // The first of the highest merge order wins (the third melee and ranged units are equals);
    // level 1 always shows the first melee unit.
    ASSERT_EQ(units.Find(ItemID::Danh_Gan_3)->mergeOrder, units.Find(ItemID::Danh_Xa_3)->mergeOrder);
    EXPECT_EQ(PopupSpin::ChooseHero(formation, 4, units), ItemID::Danh_Gan_3);
    std::vector<ItemID> swapped = {ItemID::Danh_Xa_3, ItemID::Danh_Gan_3};
    // The same two equals in the other order give the other unit, so the tie is decided by place
    // in the formation.
    EXPECT_EQ(PopupSpin::ChooseHero(swapped, 4, units), ItemID::Danh_Xa_3);
    EXPECT_EQ(PopupSpin::ChooseHero(formation, 1, units), ItemID::Danh_Gan_1);
    // With nobody in the formation there is no hero to show, and None comes back.
    EXPECT_EQ(PopupSpin::ChooseHero({}, 3, units), ItemID::None);
}

// ---- on the screen ----

class SpinScene : public scenetest::GameSceneHarness<> {
protected:
    // Sprites are loaded and both installs are done before the scene opens, because the popups are
    // added by builders that run while the game scene is built.
    void SetUp() override {
        ASSERT_GT(engine::Sprites::LoadContent().loaded, 0);
        Screens::Install();
        PopupSpin::Install();
        OpenGameScene(/*withInput=*/true, 1000);
    }
    // The video hook, the scene builder and the time scale are global. Each is put back here, so a
    // later test does not inherit a fake video, a spin popup or a changed speed.
    void TearDown() override {
        game::services::ShowVideoReward = nullptr;
        CloseGameScene();
        ScreenHooks::RemoveGameSceneBuilder("PopupSpin");
        Screens::Uninstall();
        engine::Time::SetTimeScale(1);
    }

    // Counts 60 frames to the second and adds one so the time is surely passed: 1.5 s runs 91
    // frames.
    void RunSeconds(float s) { engine_->RunFrames(static_cast<int>(s * 60) + 1); }

    // The battle is over: the flow hands the reward to the screens.
    PopupSpin* OpenSpin(bool win, int32_t reward) {
        GameManager* gm = GameManager::Instance();
        EXPECT_TRUE(gm && gm->screen.ShowReward) << "the spin takes over the end of a level";
        // The expectation above does not stop the helper, so a missing hook leaves here and the
        // caller's assert ends the test.
        if (!gm || !gm->screen.ShowReward) return nullptr;
        gm->screen.ShowReward(win, reward);
        engine_->RunFrames(1);
        return Spin();
    }
    PopupSpin* Spin() {
        PopupManager* m = PopupManager::Instance();
        auto* spin = m ? dynamic_cast<PopupSpin*>(m->GetPopup(PopupID::PopupSpin)) : nullptr;
        // Gives null for a popup that exists but is not shown.
        return spin && spin->isShown() ? spin : nullptr;
    }
    std::optional<engine::Vec2> Point(engine::ui::Button* b) { return uitest::ButtonCentre(b); }
    void Tap(engine::ui::Button* b) { uitest::TapButton(*engine_, b); }
    int32_t Gold() { return User::Instance().Item(ItemID::Gold); }
};

TEST_F(SpinScene, NoThanksComesAfterTwoSecondsAndPaysThePlainRewardInShares) {
    // The rewards cover a mixed split, one too small for a single coin (40), and one past the
    // ten-coin limit (1234, which leaves 734).
    struct Case {
        int32_t reward;
        int coins;
        int32_t rest;
    } cases[] = {{320, 6, 20}, {40, 0, 40}, {1234, 10, 734}};
    // Every round after the first plays on the game scene that the round before reloaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        PopupSpin* spin = OpenSpin(true, c.reward);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->txtEarn.Get()->text(), "Collect +" + NumberUtils::ToKMB(c.reward));
        EXPECT_TRUE(spin->titleWinBG.Get()->activeSelf());
        EXPECT_FALSE(spin->titleLoseBG.Get()->activeSelf());
        EXPECT_TRUE(spin->isRotate());
        EXPECT_FALSE(Point(spin->btnNoThanks.Get())) << "hidden for two seconds";
        RunSeconds(1.5f);
        EXPECT_FALSE(Point(spin->btnNoThanks.Get()));
        // Together with the time above this passes the two seconds, so the button can now be
        // tapped.
        RunSeconds(0.6f);
        int32_t before = Gold();
        // This reference turns null when the manager is destroyed, which is how the loop below
        // notices that the scene was reloaded.
        engine::Ref<GameManager> oldManager(GameManager::Instance());
        Tap(spin->btnNoThanks.Get());
        EXPECT_FALSE(spin->isRotate()) << "the arrow stops when the reward is taken";
        // A second tap lands on the lock: nothing more is paid.
        engine::Input::InjectTap(*Point(spin->btnClaim.Get()));
        engine_->RunFrames(3);
        // The payments as they come, frame by frame, until the game scene is reloaded.
        std::vector<int32_t> paid;
        int32_t last = before;
        int framesAfterLast = 0;
        // The 400 frames are a limit in case the reload does not come; the check after the loop
        // then fails.
        for (int frame = 0; frame < 400 && oldManager.Get(); ++frame) {
            engine_->RunFrames(1);
            ++framesAfterLast;
            if (Gold() != last) {
                paid.push_back(Gold() - last);
                // Starts the count again at each payment, so at the end it holds the frames
                // between the last payment and the reload.
                framesAfterLast = 0;
            }
            last = Gold();
        }
        // 320 is paid as five times 50 and then 70; 1234 as nine times 50 and then 784; 40 has no
        // coin and comes as one payment.
        std::vector<int32_t> expected(c.coins, 50);
        if (c.coins > 0)
            expected.back() += c.rest;  // the rest comes in the frame the last coin lands
        else
            expected.push_back(c.rest);
        // Compares amounts, number and order, so two coins paid in the same frame would fail as
        // well.
        EXPECT_EQ(paid, expected);
        EXPECT_EQ(Gold(), before + c.reward);
        EXPECT_FALSE(oldManager.Get()) << "closing the spin reloads the game scene";
        // Half a second of real time (30 frames) between the last payment and the close.
        EXPECT_GE(framesAfterLast, 24);
        EXPECT_LE(framesAfterLast, 32);
        engine_->RunFrames(2);
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_EQ(GameManager::Instance()->state(), GameState::Prepare);
    }
}

TEST_F(SpinScene, AFailedVideoTurnsTheWheelOnAndALaterVideoPaysTheCellThen) {
    PopupSpin* spin = OpenSpin(false, 500);
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->titleLoseBG.Get()->activeSelf());
    RunSeconds(0.3f);
    // The message goes through the game screen's notice; where no notice popup is installed
    // the test reads what it would have shown.
    GameScene* screen = GameScene::main();
    // Noted before the fallback is set, since from then on the hook would look installed either
    // way.
    bool realNotice = static_cast<bool>(screen->popups.Notice);
    std::vector<std::string> notices;
    if (!realNotice)
        screen->popups.Notice = [&notices](const std::string& t, const std::string& c) { notices.push_back(t + ": " + c); };
    // No video has been provided by this test yet, so the claim must end in the failure message.
    Tap(spin->btnClaim.Get());
    PopupManager* m = PopupManager::Instance();
    if (realNotice)
        EXPECT_EQ(m->showingPopup(), PopupID::PopupNotice);
    else
        EXPECT_EQ(notices, std::vector<std::string>{"RETRY: Video Ads not available"});
    EXPECT_TRUE(spin->isRotate()) << "the wheel turns again";
    float angle = spin->arrow.Get()->transform().localRotation();
    engine_->RunFrames(5);
    // The arrow moves by rotateSpeed per frame, not per second: five frames lower the angle by
    // five times that value.
    EXPECT_FLOAT_EQ(spin->arrow.Get()->transform().localRotation(), angle - 5 * spin->rotateSpeed);
    if (realNotice) {
        // The back key closes the notice; the spin stays.
        engine::Input::InjectBack();  // Escape or the window's back
        RunSeconds(0.8f);
    }
    EXPECT_EQ(m->showingPopup(), PopupID::PopupSpin);

    // A video that is watched pays the cell under the arrow when it stopped.
    game::services::ShowVideoReward = [](AdLocation where, std::function<void()> ok, std::function<void()>) {
        EXPECT_EQ(where, AdLocation::Spin);
        // Reports success before the hook returns, as if the video had been watched at once.
        ok();
    };
    int32_t before = Gold();
    engine::Input::InjectTap(*Point(spin->btnClaim.Get()));
    engine_->RunFrames(2);
    // The arrow has to stand still before its cell is read, or the cell could differ from the one
    // that is paid.
    ASSERT_FALSE(spin->isRotate());
    int cell = PopupSpin::CellAt(spin->arrow.Get()->transform().localRotation());
    // The base reward times the factor of the cell: a factor of 3 would make 1500 out of 500.
    int32_t expected = 500 * spin->muls[cell];
    EXPECT_EQ(spin->mulReward, expected);
    EXPECT_TRUE(spin->lights[cell].Get()->gameObject().activeSelf());
    RunSeconds(3.5f);
    EXPECT_EQ(Gold(), before + expected);
}

TEST_F(SpinScene, LosingLevelOneShowsTheFirstMeleeUnitIdling) {
    User& user = User::Instance();
    user.SetItem(ItemID::PlayingLevel, 1);
    // The formation leaves out Danh_Gan_1, so showing that unit can only come from the rule for
    // level 1.
    user.doiHinh().quanIDs = {ItemID::Danh_Xa_3, ItemID::Danh_Gan_4};
    user.doiHinh().quanSlots = {{0, 0}, {1, 0}};
    PopupSpin* spin = OpenSpin(false, 1200);
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(spin->heroData, nullptr);
    EXPECT_EQ(spin->heroData->id, ItemID::Danh_Gan_1);
    auto shown = spin->spawnedHeros.find(ItemID::Danh_Gan_1);
    ASSERT_NE(shown, spin->spawnedHeros.end());
    ASSERT_NE(shown->second.Get(), nullptr);
    // Asks for the whole chain of parents to be active, not just the unit itself.
    EXPECT_TRUE(shown->second.Get()->gameObject().activeInHierarchy());
}

TEST_F(SpinScene, AWonBattleOpensTheSpinAndItsRewardIsPaidIntoTheNextLevel) {
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    int32_t level = User::Instance().Item(ItemID::PlayingLevel);
    // The battle is won: every enemy falls.
    for (MainCharacter* unit : gm->board()->GetUnits(CharacterSide::Enemy)) unit->DestroyObj();
    // The test sets the result itself instead of waiting for the battle to notice that the enemies
    // are gone.
    gm->SetState(GameState::Win);
    RunSeconds(GameManager::kDelayShowPopup + 0.1f);
    PopupSpin* spin = Spin();
    ASSERT_NE(spin, nullptr) << "the spin opens 3.5 s after the end";
    EXPECT_EQ(gm->state(), GameState::Popup);
    EXPECT_EQ(spin->reward, gm->reward);
    // The level has already gone up when the spin opens, before any reward is taken.
    EXPECT_EQ(User::Instance().Item(ItemID::PlayingLevel), level + 1);
    EXPECT_FALSE(GameScene::main()->btnShop.Get()->gameObject().activeSelf());
    // Confetti on a win, under one of the anchors.
    RunSeconds(1.1f);
    bool confetti = false;
    // Looks for a child under any one of the anchors, since which of them gets the confetti is
    // left open.
    for (auto& anchor : spin->fxHoaGiayPos)
        if (anchor.Get() && anchor.Get()->transform().childCount() > 0) confetti = true;
    EXPECT_TRUE(confetti);

    int32_t before = Gold();
    // Copied now, because closing the spin reloads the scene and the popup must not be read after
    // that.
    int32_t reward = spin->reward;
    // Brings the time since the opening past the two seconds after which the button appears.
    RunSeconds(1.0f);
    Tap(spin->btnNoThanks.Get());
    RunSeconds(3.5f);
    EXPECT_EQ(Gold(), before + reward);
    // The manager is looked up again because gm belongs to the scene that was closed.
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Prepare);
    EXPECT_FALSE(ScreenHooks::HasPopup());
}

}  // namespace
