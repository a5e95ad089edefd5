// The hero, bonus-level, gift, new-unit and unit-pack screens on the real game screen, played
// through taps: the rules a player meets (a free first bonus level, the hidden close, the gift's
// equal shares, the reveal's gold offer after the tutorials, a pack bought with a full board,
// level-ups and evolutions and their caps).

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ScreenTaps.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "board/GridCreator.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "game/ScreenHooks.h"
#include "platform/Settings.h"
#include "platform/render/Camera.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/HeroScreens.h"
#include "ui/PopupBonusLevel.h"
#include "ui/PopupConQua.h"
#include "ui/PopupEvolve.h"
#include "ui/PopupHero.h"
#include "ui/PopupInAppBuyUnit.h"
#include "ui/PopupManager.h"
#include "ui/PopupNewCharacter.h"
#include "ui/PopupNotice.h"
#include "ui/PopupSpin.h"
#include "ui/PopupUpLevelHero.h"
#include "ui/Screens.h"

namespace {

using namespace game;

// Drives the real game scene with injected taps and reads the results back from popups, the
// profile and static game state. SetUp installs the screens before any scene exists. Each test
// then calls Open itself, because the starting gold and the last battle's outcome differ between
// tests, and the looping tests close the scene and open another for each case. Service callbacks
// and static flags outlive a scene, so TearDown resets them before the next test can see them.
class HeroScene : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes the test body be skipped, so no test runs its checks
        // without pictures. TearDown still runs in that case.
        ASSERT_GT(engine::Sprites::LoadContent().loaded, 0);
        Screens::Install();
        PopupSpin::Install();
        HeroScreens::Install();
    }
    // `lostLast` chooses the start that brings the crow. The three frames at the end let the scene
    // and any crow start before a test looks for elements.
    void Open(int32_t gold = 100000, bool lostLast = false) {
        OpenGameScene(/*withInput=*/true, gold);
        if (lostLast) {
            // As the screen starts after a lost battle.
            GameManager::isWinning = false;
            GameScene::main()->QuaBay();
        }
        engine_->RunFrames(3);
    }
    void TearDown() override {
        services::ShowVideoReward = nullptr;
        // The purchase callback of the unit-pack test captures a local vector by reference, so it
        // must not stay installed once that test has returned.
        services::PurchaseProduct = nullptr;
        GameManager::isPlayLevelBonus = false;
        CloseGameScene();
        HeroScreens::Uninstall();
        ScreenHooks::RemoveGameSceneBuilder("PopupSpin");
        Screens::Uninstall();
        engine::Time::SetTimeScale(1);
    }
    // Counts 60 frames to the second and adds one, so a fraction lost in the cast cannot leave the
    // wait short: 1 s runs 61 frames and 0.5 s runs 31.
    void RunSeconds(float s) { engine_->RunFrames(static_cast<int>(s * 60) + 1); }
    // The tests read an empty result as "the player cannot tap this now", which is how hidden
    // buttons are checked.
    std::optional<engine::Vec2> Point(engine::ui::Button* b) { return uitest::ButtonCentre(b); }
    void Tap(engine::ui::Button* b) { uitest::TapButton(*engine_, b); }
    template <class T>
    T* Shown(PopupID id) {
        return uitest::ShownPopup<T>(id);
    }
    static int32_t Gold() { return User::Instance().Item(ItemID::Gold); }
    // Gold changes, one per frame that changed it, until `done` or the frame limit.
    std::vector<int32_t> Payments(int frames) {
        // The baseline is read on entry, so gold paid during the tap before this call is not
        // listed. All `frames` frames run even when the payments end early. Two payments in one
        // frame give one entry: two shares of 3000 landing together are recorded as 6000.
        std::vector<int32_t> paid;
        int32_t last = Gold();
        for (int i = 0; i < frames; ++i) {
            engine_->RunFrames(1);
            if (Gold() != last) paid.push_back(Gold() - last);
            last = Gold();
        }
        return paid;
    }
    // Reports success inside the call itself and ignores the failure callback, so a reward starts
    // during the tap that asked for the video.
    static void VideosWatched() {
        services::ShowVideoReward = [](AdLocation, std::function<void()> ok, std::function<void()>) { ok(); };
    }
};

// ---- bonus level ----

TEST_F(HeroScene, TheFirstBonusLevelIsFreeAndLaterOnesAskForAVideo) {
    // The levels come from the loaded table instead of being written here, so the test follows
    // changes to the data. It needs two entries, one for the free case and one for the video case.
    const auto& bonus = GridCreator::Instance().levelBonusDatas;
    ASSERT_GE(bonus.size(), 2u);
    struct Case {
        int32_t level;
        bool free;
    } cases[] = {{bonus[0].level, true}, {bonus[1].level, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Open();
        // Set after the scene has opened and before the offer does, so the offer is made for this
        // level.
        User::Instance().SetItem(ItemID::PlayingLevel, c.level);
        ASSERT_TRUE(ScreenHooks::Open(PopupID::PopupBonusLevel));
        engine_->RunFrames(2);
        auto* offer = Shown<PopupBonusLevel>(PopupID::PopupBonusLevel);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->ads.Get()->gameObject().activeInHierarchy(), !c.free) << "the video mark";
        EXPECT_FALSE(Point(offer->btnClose.Get())) << "no way out at first";
        // With the two frames already run this is about 2.85 s, just short of the three-second
        // delay. The next 0.4 s brings it to about 3.27 s, just past it, so the two checks hold
        // the delay between those times.
        RunSeconds(2.8f);
        EXPECT_FALSE(Point(offer->btnClose.Get()));
        RunSeconds(0.4f);
        EXPECT_TRUE(Point(offer->btnClose.Get())) << "the close button after 3 seconds";
        // The Ref goes empty when the old manager is destroyed. That tells a reloaded scene from
        // one that merely carried on, which a check of Instance() alone could not do.
        engine::Ref<GameManager> before(GameManager::Instance());
        Tap(offer->btnPlay.Get());
        // No video service is installed in either case, so the free level starting at all shows
        // that it did not depend on a video.
        if (c.free) {
            engine_->RunFrames(3);
            EXPECT_FALSE(before.Get()) << "playing loads the game scene again";
            ASSERT_NE(GameManager::Instance(), nullptr);
            EXPECT_TRUE(GameManager::Instance()->isLevelBonus) << "with the bonus board";
        } else {
            // No video service: the notice says so and the offer stays.
            EXPECT_NE(Shown<PopupNotice>(PopupID::PopupNotice), nullptr);
            EXPECT_NE(Shown<PopupBonusLevel>(PopupID::PopupBonusLevel), nullptr);
            EXPECT_FALSE(GameManager::isPlayLevelBonus);
            EXPECT_TRUE(before.Get());
        }
        // The flag is static and survives the scene, so it is cleared before the next case opens
        // one.
        GameManager::isPlayLevelBonus = false;
        CloseGameScene();
    }
}

TEST_F(HeroScene, ClosingTheSpinOnABonusLevelOffersItOnceAndDecliningPlaysOn) {
    Open();
    int32_t level = GridCreator::Instance().levelBonusDatas.at(0).level;
    User::Instance().SetItem(ItemID::PlayingLevel, level);
    // Removes the stored mark for this level, so nothing left from earlier can count the level as
    // already offered.
    engine::Settings::DeleteKey("BossLevel" + std::to_string(level));
    GameManager::Instance()->screen.ShowReward(true, 100);
    engine_->RunFrames(2);
    auto* spin = Shown<PopupSpin>(PopupID::PopupSpin);
    ASSERT_NE(spin, nullptr);
    RunSeconds(2.1f);
    Tap(spin->btnNoThanks.Get());
    RunSeconds(3);
    auto* offer = Shown<PopupBonusLevel>(PopupID::PopupBonusLevel);
    ASSERT_NE(offer, nullptr) << "the spin's close offers the level's bonus level";
    // The mark is set while the offer is still open, before the player has answered. Declining
    // therefore uses up the offer just as playing does, which the last check of this test
    // confirms.
    EXPECT_TRUE(GridCreator::GetLevelBossComplete(level));
    // The close button stays hidden for the offer's first three seconds. The wait above also
    // covered the spin's closing, so the full delay is run again from here.
    RunSeconds(3.1f);
    engine::Ref<GameManager> before(GameManager::Instance());
    Tap(offer->btnClose.Get());
    engine_->RunFrames(3);
    // Declining loads the scene again too; only the kind of board differs from accepting.
    EXPECT_FALSE(before.Get());
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_FALSE(GameManager::Instance()->isLevelBonus) << "declined: the normal level";
    EXPECT_FALSE(PopupSpin::ShouldOfferBonusLevel(level)) << "never offered twice";
}

// ---- the gift ----

TEST_F(HeroScene, TheCrowLandsAsAGiftBoxAndItsGiftIsPaidInEqualShares) {
    // The gift is worth 3000 times the multiplier and is paid in that many shares. For 4, 12000
    // goes out as 3000, 3000 and then two shares in one frame, seen as 6000. For 2, both shares
    // fall in the same frame, so the single entry is 6000.
    struct Case {
        int32_t multiplier;
        std::vector<int32_t> paid;
    } cases[] = {{2, {6000}}, {4, {3000, 3000, 6000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        Open(1000, /*lostLast=*/true);
        GameScene* screen = GameScene::main();
        // Either side may be the one the crow comes from, so the test accepts both here and later
        // requires both to be gone.
        bool crowShown = screen->conQuaLeft.Get()->gameObject().activeSelf() || screen->conQuaRight.Get()->gameObject().activeSelf();
        EXPECT_TRUE(crowShown) << "a crow after a loss";
        RunSeconds(1.3f);
        EXPECT_FALSE(screen->conQuaLeft.Get()->gameObject().activeSelf());
        EXPECT_FALSE(screen->conQuaRight.Get()->gameObject().activeSelf());
        ASSERT_TRUE(Point(screen->quaBox.Get())) << "its flight over, the crow is a gift box";
        // Fixed amounts replace whatever the scene chose. They are set before the tap because the
        // popup shows its total as soon as it is open.
        screen->randomReward = c.multiplier;
        screen->quaGold = 3000 * c.multiplier;
        Tap(screen->quaBox.Get());
        auto* gift = Shown<PopupConQua>(PopupID::PopupConQua);
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(gift->goldTxt.Get()->text(), "+ " + std::to_string(3000 * c.multiplier));
        VideosWatched();
        // Read before the tap, while Payments takes its own baseline after it. The total checked
        // below therefore also catches gold paid during the tap itself.
        int32_t before = Gold();
        Tap(gift->btnClaim.Get());
        std::vector<int32_t> paid = Payments(300);
        // The last arrival and the completion land in one frame: their shares add up there.
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(Gold(), before + 3000 * c.multiplier);
        EXPECT_EQ(Shown<PopupConQua>(PopupID::PopupConQua), nullptr);
        EXPECT_FALSE(screen->quaBox.Get()->gameObject().activeSelf()) << "a claimed gift leaves";
        services::ShowVideoReward = nullptr;
        CloseGameScene();
    }
}

TEST_F(HeroScene, AGiftClosedWithoutItsVideoStaysOnTheScreen) {
    Open(1000, /*lostLast=*/true);
    GameScene* screen = GameScene::main();
    RunSeconds(1.3f);
    Tap(screen->quaBox.Get());
    auto* gift = Shown<PopupConQua>(PopupID::PopupConQua);
    ASSERT_NE(gift, nullptr);
    int32_t before = Gold();
    Tap(gift->btnClaim.Get());  // no video service
    EXPECT_NE(Shown<PopupNotice>(PopupID::PopupNotice), nullptr);
    // The notice lies over the gift, so it takes two back presses to leave: the first closes the
    // notice and the second the gift. The second between them lets the first closing finish.
    engine::Input::InjectBack();
    RunSeconds(1);
    engine::Input::InjectBack();
    RunSeconds(1);
    EXPECT_EQ(Shown<PopupConQua>(PopupID::PopupConQua), nullptr);
    EXPECT_EQ(Gold(), before);
    EXPECT_TRUE(Point(screen->quaBox.Get())) << "the gift box waits";
}

// ---- a new unit ----

TEST_F(HeroScene, AMergeIntoANewUnitRevealsItAndOffersGoldOnlyAfterTheTutorials) {
    for (bool tutorialsDone : {false, true}) {
        SCOPED_TRACE(tutorialsDone);
        Open();
        User& user = User::Instance();
        if (tutorialsDone) {
            // Both tutorials are completed before the merge, since the reveal that follows it
            // either has the gold button or lacks it.
            user.SetCompletedTutID(TutID::Level1);
            user.SetCompletedTutID(TutID::Level2);
        }
        BoardLayout* board = GameManager::Instance()->board();
        // Two equal units on neighbouring slots: dragging one onto the other merges them into
        // Danh_Gan_2, the unit that has to be new to the player.
        board->SpawnContent(ItemID::Danh_Gan_1, {0, 1}, 1);
        board->SpawnContent(ItemID::Danh_Gan_1, {1, 1}, 1);
        engine_->RunFrames(2);
        engine::Camera* cam = GameManager::Instance()->mainCamera.Get();
        // Finds a unit by its slot and turns its world position into screen pixels for the drag.
        // If no unit stands there it returns (-1, -1), a point off the screen, so the drag merges
        // nothing and the unlock check fails.
        auto at = [&](int2 p) {
            for (MainCharacter* u : board->GetUnits(CharacterSide::Player))
                if (u->slot.Get() && *u->slot.Get()->position() == p) {
                    engine::Vec3 s = cam->WorldToScreenPoint(u->transform().position());
                    return engine::Vec2{s.x, s.y};
                }
            return engine::Vec2{-1, -1};
        };
        // This must hold on the second pass as well, although the first pass unlocked the unit, so
        // each Open has to begin with a fresh profile.
        ASSERT_FALSE(user.GetHero(ItemID::Danh_Gan_2)->unlocked);
        engine::Input::InjectDrag(at({0, 1}), at({1, 1}), 8);
        engine_->RunFrames(14);
        EXPECT_TRUE(user.GetHero(ItemID::Danh_Gan_2)->unlocked);
        auto* reveal = Shown<PopupNewCharacter>(PopupID::PopupNewCharacter);
        ASSERT_NE(reveal, nullptr) << "the reveal of the new unit";
        EXPECT_EQ(reveal->txtTitle.Get()->text(), "New character");
        EXPECT_EQ(Point(reveal->btnAds.Get()).has_value(), tutorialsDone);
        if (tutorialsDone) {
            int32_t reward = PopupNewCharacter::GoldReward(user.Item(ItemID::PlayingLevel));
            VideosWatched();
            int32_t before = Gold();
            Tap(reveal->btnAds.Get());
            std::vector<int32_t> paid = Payments(300);
            // The reward is paid in five equal whole shares, the last two in one frame, hence
            // three single entries and a double one. Integer division drops the remainder: a
            // reward of 1003 would pay 200, 200, 200 and 400, which is 1000 in all.
            std::vector<int32_t> expected(3, reward / 5);
            expected.push_back(2 * (reward / 5));
            EXPECT_EQ(paid, expected);
            EXPECT_EQ(Gold(), before + 5 * (reward / 5));
            EXPECT_EQ(Shown<PopupNewCharacter>(PopupID::PopupNewCharacter), nullptr);
        }
        CloseGameScene();
    }
}

// ---- the unit pack ----

TEST_F(HeroScene, AUnitPackPlacesItsUnitAndOneBoughtOnAFullBoardIsOwedUntilASlotFrees) {
    Open();
    User& user = User::Instance();
    std::vector<bool> answers;
    // The store's answers are taken from the front of a queue, and an empty queue counts as a
    // refusal. The answer is removed before `done` runs, so a purchase started from within the
    // callback would get the next one.
    services::PurchaseProduct = [&answers](ItemID id, std::function<void(bool)> done) {
        EXPECT_EQ(id, ItemID::pack_buy_unit);
        bool ok = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        done(ok);
    };
    // Queues one answer, opens the pack through the game's own popup entry and buys. The wait at
    // the end lets the pack close and what follows it appear. A failed assertion here leaves only
    // this lambda, not the whole test.
    auto buy = [&](ItemID unit, bool storeSays) {
        answers.push_back(storeSays);
        const CharacterData* data = CharacterDataManager::Instance().Find(unit);
        GameScene::main()->popups.InAppBuyUnit(*data);
        engine_->RunFrames(2);
        auto* pack = Shown<PopupInAppBuyUnit>(PopupID::PopupInAppBuyUnit);
        ASSERT_NE(pack, nullptr);
        Tap(pack->btnBuy.Get());
        RunSeconds(0.7f);
    };
    // Counts in the saved line-up, not among the pieces on the board, so a rise shows that the
    // bought unit was stored in the profile.
    auto count = [&](ItemID unit) {
        const auto& ids = user.doiHinh().quanIDs;
        return std::count(ids.begin(), ids.end(), unit);
    };
    // Refused by the store: a message, nothing placed.
    buy(ItemID::Danh_Gan_4, false);
    auto* notice = Shown<PopupNotice>(PopupID::PopupNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Shown<PopupInAppBuyUnit>(PopupID::PopupInAppBuyUnit), nullptr);
    EXPECT_EQ(count(ItemID::Danh_Gan_4), 0);
    notice->Close();
    RunSeconds(0.7f);
    // Bought: placed, saved, unlocked and revealed.
    buy(ItemID::Danh_Gan_4, true);
    EXPECT_EQ(count(ItemID::Danh_Gan_4), 1);
    EXPECT_TRUE(user.GetHero(ItemID::Danh_Gan_4)->unlocked);
    auto* reveal = Shown<PopupNewCharacter>(PopupID::PopupNewCharacter);
    ASSERT_NE(reveal, nullptr);
    reveal->Close();
    RunSeconds(0.7f);
    // A unit the player owns: placed without a reveal.
    buy(ItemID::Danh_Gan_4, true);
    EXPECT_EQ(count(ItemID::Danh_Gan_4), 2);
    EXPECT_EQ(Shown<PopupNewCharacter>(PopupID::PopupNewCharacter), nullptr);
    // Fill the board, then buy: the unit is owed, not lost.
    BoardLayout* board = GameManager::Instance()->board();
    GameScene* screen = GameScene::main();
    // Runs until no melee slot is free. The board and the saved line-up are filled together so
    // that they keep describing the same units.
    while (Slot* s = screen->GetAvailableMeleeSlot()) {
        board->SpawnContent(ItemID::Danh_Xa_1, *s->position(), 1);
        user.AddContentDoiHinh(ItemID::Danh_Xa_1, *s->position());
    }
    buy(ItemID::Danh_Gan_4, true);
    // The line-up still holds the two units bought before, and the third purchase shows up only in
    // the owed count.
    EXPECT_EQ(count(ItemID::Danh_Gan_4), 2);
    EXPECT_EQ(PopupInAppBuyUnit::Owed(ItemID::Danh_Gan_4), 1);
    // A popup left open would lie over the board and could take the drag that follows, so it is
    // closed if there is one.
    if (auto* n = Shown<PopupNotice>(PopupID::PopupNotice)) n->Close();
    RunSeconds(0.7f);
    // A merge frees a slot: the owed unit takes it.
    engine::Camera* cam = GameManager::Instance()->mainCamera.Get();
    // Any two units of the filler kind will do, because merging them leaves one unit where there
    // were two and so frees a slot.
    std::vector<MainCharacter*> twins;
    for (MainCharacter* u : board->GetUnits(CharacterSide::Player))
        if (u->id == ItemID::Danh_Xa_1) twins.push_back(u);
    ASSERT_GE(twins.size(), 2u);
    engine::Vec3 a = cam->WorldToScreenPoint(twins[0]->transform().position());
    engine::Vec3 b = cam->WorldToScreenPoint(twins[1]->transform().position());
    engine::Input::InjectDrag({a.x, a.y}, {b.x, b.y}, 8);
    RunSeconds(0.5f);
    // The merge made a unit never owned before: its reveal first, then the owed unit's turn.
    if (auto* r = Shown<PopupNewCharacter>(PopupID::PopupNewCharacter)) r->Close();
    RunSeconds(0.7f);
    EXPECT_EQ(count(ItemID::Danh_Gan_4), 3) << "the owed unit is on the board";
    EXPECT_EQ(PopupInAppBuyUnit::Owed(ItemID::Danh_Gan_4), 0);
}

// Needs no game scene, because the count is read straight from the settings under the key prefix
// followed by the unit's name. A stored -4 reads as 0, 3 stays 3, and 100000 is cut to kMaxOwed.
TEST(UnitPackOwed, AStoredCountOutOfRangeIsHeldToItsLimits) {
    engine::Settings::UseFile({});
    for (auto [stored, read] : {std::pair{-4, 0}, std::pair{3, 3}, std::pair{100000, PopupInAppBuyUnit::kMaxOwed}}) {
        engine::Settings::SetInt(std::string(PopupInAppBuyUnit::kOwedKey) + "Danh_Gan_3", stored);
        EXPECT_EQ(PopupInAppBuyUnit::Owed(ItemID::Danh_Gan_3), read) << stored;
    }
    EXPECT_EQ(PopupInAppBuyUnit::Owed(ItemID::Gold), 0) << "only units are owed";
    engine::Settings::Reset();
}

// ---- heroes ----

TEST_F(HeroScene, TheHeroButtonOpensTheRosterAndItsScreensLevelAndEvolveTheHero) {
    Open();
    GameScene* screen = GameScene::main();
    Tap(screen->btnHero.Get());
    auto* roster = Shown<PopupHero>(PopupID::PopupHero);
    ASSERT_NE(roster, nullptr) << "the hero button on the game screen opens the roster";
    EXPECT_EQ(roster->showingHeroCells.size(), CharacterDataManager::Instance().meelesMergerOrder.size());
    EXPECT_EQ(roster->showingHero, ItemID::Danh_Gan_1);
    User& user = User::Instance();
    // A reference to the profile's own entry, so the level and cap checks below see each change
    // without fetching the hero again.
    UserHero& hero = *user.GetHero(ItemID::Danh_Gan_1);
    // Level up four times from the level-up screen, paying gold each time.
    Tap(roster->btnUpLevel.Get());
    auto* up = Shown<PopupUpLevelHero>(PopupID::PopupUpLevelHero);
    ASSERT_NE(up, nullptr);
    int rows = 0;
    // Only rows that exist and are active are counted, each adding 1. There is one more than the
    // number of evolutions, so a hero with two evolutions would show three rows.
    for (auto& r : up->unlockLevels) rows += r.Get() && r.Get()->gameObject().activeSelf();
    EXPECT_EQ(rows, CharacterDataManager::Instance().Find(ItemID::Danh_Gan_1)->soLanEvovle + 1);
    EXPECT_NE(up->unlockLevels[0].Get()->txtLevel.Get()->text().find("Lv5: <color=#"), std::string::npos);
    // The hero starts at level 1, so the four taps give levels 2, 3, 4 and 5, and 5 is the first
    // cap. The price is read before each tap, as it is the amount that tap has to take.
    for (int i = 0; i < 4; ++i) {
        int32_t gold = Gold(), price = up->goldRequire;
        EXPECT_GT(price, 0);
        Tap(up->btnUpLevel.Get());
        EXPECT_EQ(hero.level, 2 + i);
        EXPECT_EQ(Gold(), gold - price);
    }
    EXPECT_EQ(up->upgradeType, UpgradeType::Evolve) << "at the cap the next step is an evolution";
    up->Close();
    RunSeconds(0.7f);
    // From the roster: evolve; the cap rises by 5 and the star by one.
    EXPECT_EQ(roster->upgradeType, UpgradeType::Evolve);
    Tap(roster->btnEvolve.Get());
    auto* evolve = Shown<PopupEvolve>(PopupID::PopupEvolve);
    ASSERT_NE(evolve, nullptr);
    // Star and gold are read before the tap, so the checks measure only what the evolution
    // changed: one more star, the cap from 5 to 10, and the same gold.
    int32_t star = User::Star(hero);
    int32_t goldBefore = Gold();
    Tap(evolve->btnEvolve.Get());
    EXPECT_EQ(User::Star(hero), star + 1);
    EXPECT_EQ(hero.curMaxLevel, 10);
    EXPECT_EQ(Gold(), goldBefore) << "an evolution spends nothing";
    auto* done = Shown<PopupEvovleDone>(PopupID::PopupEvovleDone);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->txtDescription.Get()->text(), "You evolved for " + CharacterDataManager::Instance().Find(ItemID::Danh_Gan_1)->characterName);
    Tap(done->btnOk.Get());
    RunSeconds(1.3f);  // the result closes, then the evolve screen
    EXPECT_EQ(Shown<PopupEvolve>(PopupID::PopupEvolve), nullptr) << "the evolve screen closes with its result";
    // Before the cap the evolve screen only says what is missing.
    PopupManager::Instance()->OpenPopup<PopupEvolve>(PopupID::PopupEvolve, [](PopupEvolve& p) {
        // The hero is at level 5 and this requirement asks for 10, so the tap must end in a notice
        // naming that level and leave the star as it was.
        p.SetData(ItemID::Danh_Gan_1, UpgradeRequire(ItemID::Danh_Gan_1, 10));
    });
    engine_->RunFrames(2);
    evolve = Shown<PopupEvolve>(PopupID::PopupEvolve);
    ASSERT_NE(evolve, nullptr) << EnumUtil::ToString(PopupManager::Instance()->showingPopup());
    Tap(evolve->btnEvolve.Get());
    auto* notice = Shown<PopupNotice>(PopupID::PopupNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->txtContent.Get()->text(), "Upgrade hero to level 10");
    EXPECT_EQ(User::Star(hero), star + 1);
    // At the last level nothing is left: the level-up screen hides its button from level 10.
    hero.level = 10;
    user.UpStarHero(ItemID::Danh_Gan_1);
    EXPECT_EQ(hero.curMaxLevel, 10) << "the cap never passes 10";
    EXPECT_EQ(User::GetUpgradeType(hero), UpgradeType::None);
}

TEST_F(HeroScene, PlayerUnitsOnTheBoardWearTheirHerosEvolution) {
    Open();
    MainCharacter* unit = nullptr;
    // Looks for a unit the opened scene already has on the board, so the evolutions below act on a
    // living piece and not on one spawned after them.
    for (MainCharacter* u : GameManager::Instance()->board()->GetUnits(CharacterSide::Player))
        if (u->id == ItemID::Danh_Gan_1) unit = u;
    ASSERT_NE(unit, nullptr);
    auto* anim = unit->gameObject().GetComponentInChildren<CharacterAnim>(true);
    ASSERT_TRUE(anim && anim->anim.Get() && anim->anim.Get()->valid());
    // No frame runs between the evolutions and the check, so the piece on the board must change
    // its skin within the UpStarHero call. The expected skin is worked out from the profile's
    // hero, which keeps the test valid if the skin table changes.
    User::Instance().UpStarHero(ItemID::Danh_Gan_1);
    User::Instance().UpStarHero(ItemID::Danh_Gan_1);
    EXPECT_EQ(anim->anim.Get()->skeleton()->skinIndex(), User::SkinIdx(*User::Instance().GetHero(ItemID::Danh_Gan_1)));
}

}  // namespace
