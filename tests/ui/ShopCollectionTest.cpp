// The shop and the collection on the real game screen, played through taps: the free gold's
// daily allowance, its wait and its reset at midnight, the videos that fail, the packs' five
// shares, the store's failure, and collections that pay once and only for owned units. The
// bot's run through both screens, with videos and without.

#include <gtest/gtest.h>

#include <ctime>

#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTaps.h"
#include "app/Autoplay.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "game/ScreenHooks.h"
#include "core/NumberUtils.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "profile/CollectionManager.h"
#include "profile/Services.h"
#include "profile/ShopManager.h"
#include "profile/TimeSchedule.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/PopupCollection.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupShop.h"
#include "ui/PopupSpin.h"
#include "ui/Screens.h"

namespace {

using namespace game;
using Clock = std::chrono::system_clock;

// Noon of the local today: the runs below move the clock by up to half an hour and then past the
// next midnight, so starting at the real time would cross midnight early in a run near it.
Clock::time_point TodayAtNoon() {
    // The moment goes through local calendar fields because noon and midnight belong to the local
    // zone; epoch seconds alone cannot tell where the day begins.
    std::time_t t = Clock::to_time_t(Clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = 12;
    local.tm_min = local.tm_sec = 0;
    // With -1 mktime works out for itself whether summer time holds at noon. Keeping the flag of
    // the current hour could shift the result on a day when the clocks change.
    local.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&local));
}

// Fixture for the tests below. SetUp installs the screens, but the scene itself opens only when a
// test calls Open. From then on the schedules read the time from `now`, which stands still until
// Later moves it, so waits and midnights are exact however many frames run.
class ShopScene : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        ASSERT_GT(engine::Sprites::LoadContent().loaded, 0);
        Screens::Install();
        PopupSpin::Install();  // the claim flight's layer comes with the spin's screens
    }
    // Each test must call this before touching the screen. The level and the clock are set after
    // the scene opens, so the schedules are initialised again and the notice event is raised by
    // hand for its listeners to see the new values.
    void Open(int32_t level = 3) {
        OpenGameScene(/*withInput=*/true, 1000);
        User::Instance().SetItem(ItemID::PlayingLevel, level);
        now = TodayAtNoon();
        TimeSchedule& schedules = TimeSchedule::Instance();
        // The lambda reads `now` through `this` at each call, so changing the field is enough to
        // move the time. It must not outlive the fixture, which is why TearDown replaces it.
        schedules.SetClock([this] { return now; });
        schedules.Init();
        GameEvent::OnShopNotice.Invoke();
        engine_->RunFrames(3);
    }
    // The services and the clock are global and may hold lambdas that capture this fixture or a
    // test's locals. They are cleared here so that nothing carries over into the next test.
    void TearDown() override {
        services::ShowVideoReward = nullptr;
        services::PurchaseProduct = nullptr;
        services::GetPrice = nullptr;
        TimeSchedule::Instance().SetClock({});
        CloseGameScene();
        ScreenHooks::RemoveGameSceneBuilder("PopupSpin");
        Screens::Uninstall();
        engine::Time::SetTimeScale(1);
    }
    // Tests use an empty result as proof that the button is not there to be tapped.
    std::optional<engine::Vec2> Point(engine::ui::Button* b) { return uitest::ButtonCentre(b); }
    void Tap(engine::ui::Button* b) { uitest::TapButton(*engine_, b); }
    template <class T>
    T* Shown(PopupID id) {
        return uitest::ShownPopup<T>(id);
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The 40 frames give the
    // notice time to close before the next tap or check.
    void CloseNotice() {
        auto* notice = Shown<PopupNotice>(PopupID::PopupNotice);
        ASSERT_NE(notice, nullptr);
        Tap(notice->btnClose.Get());
        engine_->RunFrames(40);
    }
    static int32_t Gold() { return User::Instance().Item(ItemID::Gold); }
    // The flight's payments are whole shares (the last icon and the end may land in one frame)
    // adding up to five.
    void ExpectFiveShares(int32_t share) {
        // Payments runs the frames itself, so this must directly follow the tap that starts the
        // flight. For a share of 2400, payments of 2400, 2400, 2400 and 4800 pass: each is a
        // multiple of 2400 and the total is 12000.
        std::vector<int32_t> paid = Payments();
        int32_t total = 0;
        for (int32_t p : paid) {
            EXPECT_EQ(p % share, 0) << p;
            total += p;
        }
        EXPECT_EQ(total, 5 * share);
        // Four allows one pair of shares to land in the same frame. A reward paid in one lump
        // would reach the right total but fail here.
        EXPECT_GE(paid.size(), 4u) << "paid as the icons land";
    }
    // Gold changes, one per frame that changed it, until the flight has landed.
    std::vector<int32_t> Payments() {
        std::vector<int32_t> paid;
        // The starting amount is read before the first frame, so gold paid before this call does
        // not appear in the list.
        int32_t last = Gold();
        // The limit of 400 frames ends the loop even if a flight never finishes; the caller's
        // total then shows what is missing.
        for (int i = 0; i < 400; ++i) {
            engine_->RunFrames(1);
            if (Gold() != last) paid.push_back(Gold() - last);
            last = Gold();
            FxClaimItem* fx = FxClaimItem::Instance();
            // A flight may not have started in the first frames, so zero flights count as landed
            // only from i = 11 on. The gold is compared before this check, so a payment made in
            // the last frame is still recorded.
            if (i > 10 && (!fx || fx->flights() == 0)) break;
        }
        return paid;
    }
    // Callers must check the result for null before using it, as the shop may not have opened.
    PopupShop* OpenShop() {
        Tap(GameScene::main()->btnShop.Get());
        engine_->RunFrames(40);
        return Shown<PopupShop>(PopupID::PopupShop);
    }
    // Both conditions are needed: a button can be interactable itself while it or a parent is
    // hidden.
    static bool Usable(engine::ui::Button* b) { return b && b->IsInteractable() && b->gameObject().activeInHierarchy(); }
    // A missing label gives a text that no test expects, so the comparison fails with a readable
    // message instead of a crash.
    static std::string TextOf(engine::ui::Text* t) { return t ? t->text() : "<none>"; }
    static bool DotShown(engine::ui::Image* dot) { return dot && dot->gameObject().activeInHierarchy(); }
    // Only the schedules' clock jumps by this amount. The two frames let the screen catch up with
    // the new time before the checks.
    void Later(std::chrono::seconds s) {
        now += s;
        engine_->RunFrames(2);
    }

    // This stays at the epoch until Open sets it to noon.
    Clock::time_point now;
    int videos = 0;
};

// Runs a whole day on one open shop: five videos with a wait after each of the first four, then
// the lock until midnight, then the fresh allowance. The popup is never reopened, so its labels
// and button must follow the clock by themselves.
TEST_F(ShopScene, FiveFreeVideosADayWithAWaitBetweenAndANewAllowanceAfterMidnight) {
    Open();
    services::ShowVideoReward = [this](AdLocation at, std::function<void()> ok, std::function<void()>) {
        EXPECT_EQ(at, AdLocation::AdsUpgradeSkill);
        ++videos;
        // Success is reported inside the request, so the reward is already under way when the tap
        // returns.
        ok();
    };
    GameScene* screen = GameScene::main();
    screen->quaGold = 12003;  // not a multiple of five: the remainder is not paid
    EXPECT_TRUE(DotShown(screen->shopNotice.Get()));
    PopupShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->shopAdsCellViews.size(), 1u);
    ASSERT_EQ(shop->shopItemCellViews.size(), 2u);
    ShopAdsCellView* free = shop->shopAdsCellViews[0].Get();
    // The label is made from the full 12003, although the shares paid add up to 12000.
    EXPECT_EQ(TextOf(free->txtReward.Get()), NumberUtils::ToKMB(12003));
    // The number before the slash counts the videos watched, so it starts at 0 and ends at 5.
    EXPECT_EQ(TextOf(free->txtRemainToday.Get()), "Remaining Today : 0/5");
    EXPECT_EQ(TextOf(free->txtResetTime.Get()), "");

    for (int watched = 1; watched <= ShopManager::MaxAdsPerDay; ++watched) {
        SCOPED_TRACE(watched);
        ASSERT_TRUE(Usable(free->btnClaim.Get()));
        Tap(free->btnClaim.Get());
        // 12003 / 5 = 2400 in whole numbers, and five such shares make 12000.
        ExpectFiveShares(2400);
        EXPECT_EQ(ShopManager::Instance().AdsWatchToday(), watched);
        EXPECT_EQ(TextOf(free->txtRemainToday.Get()), "Remaining Today : " + std::to_string(watched) + "/5");
        EXPECT_FALSE(Usable(free->btnClaim.Get())) << "one video per wait";
        // After the fifth video the button waits for midnight, not for five minutes, so the checks
        // of the short wait do not apply.
        if (watched == ShopManager::MaxAdsPerDay) break;
        // The full five minutes still show after the flight's many frames because frames do not
        // move `now`.
        EXPECT_EQ(TextOf(free->txtResetTime.Get()), "Reset Time: 5m 0s");
        // This leaves 10 seconds of the wait. The 11 seconds that follow bring it to 5 minutes 1
        // second, just past the end, so both sides of the limit are checked.
        Later(std::chrono::seconds(4 * 60 + 50));
        EXPECT_FALSE(Usable(free->btnClaim.Get()));
        Later(std::chrono::seconds(11));
        EXPECT_TRUE(Usable(free->btnClaim.Get())) << "the wait is over";
        EXPECT_EQ(TextOf(free->txtResetTime.Get()), "");
    }
    EXPECT_EQ(videos, 5);
    // The day's allowance is used up: no button, however long the wait, until midnight.
    Later(std::chrono::seconds(10 * 60));
    EXPECT_FALSE(Usable(free->btnClaim.Get()));
    // rfind with position 0 tests for a prefix. The remaining time is not pinned, only that some
    // text follows the prefix.
    EXPECT_EQ(TextOf(free->txtResetTime.Get()).rfind("Reset Time: ", 0), 0u);
    EXPECT_NE(TextOf(free->txtResetTime.Get()), "Reset Time: ");
    EXPECT_FALSE(DotShown(screen->shopNotice.Get()));
    Tap(free->btnClaim.Get());
    EXPECT_EQ(videos, 5) << "an unusable button asks for nothing";

    // Four waits of 5:01 and the ten minutes have brought the clock to about 12:30, so 25 hours
    // more lead to the next afternoon, past exactly one midnight.
    Later(std::chrono::hours(25));
    EXPECT_EQ(ShopManager::Instance().AdsWatchToday(), 0);
    EXPECT_EQ(TextOf(free->txtRemainToday.Get()), "Remaining Today : 0/5");
    EXPECT_TRUE(Usable(free->btnClaim.Get()));
    EXPECT_TRUE(DotShown(screen->shopNotice.Get()));
}

TEST_F(ShopScene, AFailedVideoSaysSoAndCountsNothing) {
    Open();
    // The failure is reported at once, so the notice can be checked right after the tap without
    // running more frames.
    services::ShowVideoReward = [](AdLocation, std::function<void()>, std::function<void()> fail) { fail(); };
    PopupShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopAdsCellView* free = shop->shopAdsCellViews[0].Get();
    int32_t gold = Gold();
    Tap(free->btnClaim.Get());
    auto* notice = Shown<PopupNotice>(PopupID::PopupNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(notice->txtTitle.Get()), "RETRY");
    EXPECT_EQ(TextOf(notice->txtContent.Get()), "Video Ads not available");
    CloseNotice();
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(ShopManager::Instance().AdsWatchToday(), 0);
    EXPECT_TRUE(Usable(free->btnClaim.Get())) << "it may be tried again";
}

TEST_F(ShopScene, APackPaysItsGoldInFiveSharesAndAFailedPurchaseSaysError) {
    Open();
    std::vector<ItemID> asked;
    bool storeSays = true;
    services::PurchaseProduct = [&](ItemID pack, std::function<void(bool)> done) {
        asked.push_back(pack);
        done(storeSays);
    };
    // Prices are set before the shop opens so that its labels can show them.
    services::GetPrice = [](ItemID pack) { return pack == ItemID::pack_gold_1 ? "$0.99" : "$4.99"; };
    PopupShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ShopItemCellView* small = shop->shopItemCellViews[0].Get();
    ShopItemCellView* big = shop->shopItemCellViews[1].Get();
    EXPECT_EQ(TextOf(small->txtReward.Get()), NumberUtils::ToKMB(30000));
    EXPECT_EQ(TextOf(big->txtReward.Get()), NumberUtils::ToKMB(100000));
    EXPECT_EQ(TextOf(small->txtDiscountPrice.Get()), "$0.99");
    EXPECT_EQ(TextOf(big->txtDiscountPrice.Get()), "$4.99");

    Tap(small->btnBuy.Get());
    // 30000 / 5 = 6000 for each share.
    ExpectFiveShares(6000);
    // Comparing the whole list also proves that one tap made one request.
    EXPECT_EQ(asked, std::vector<ItemID>{ItemID::pack_gold_1});

    storeSays = false;
    int32_t gold = Gold();
    Tap(big->btnBuy.Get());
    auto* notice = Shown<PopupNotice>(PopupID::PopupNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(notice->txtTitle.Get()), "Message");
    EXPECT_EQ(TextOf(notice->txtContent.Get()), "Error");
    CloseNotice();
    EXPECT_EQ(Gold(), gold);
    EXPECT_TRUE(Usable(big->btnBuy.Get())) << "it may be bought again";
}

TEST_F(ShopScene, ACollectionPaysOnceAndOnlyForAnOwnedUnit) {
    Open();
    GameScene* screen = GameScene::main();
    EXPECT_FALSE(DotShown(screen->noticeCollection.Get()));
    User::Instance().UnlockHero(ItemID::Danh_Gan_3);
    // The event is raised by hand after the unlock so that the dot is worked out with the unit
    // owned.
    GameEvent::OnCollectionNotice.Invoke();
    EXPECT_TRUE(DotShown(screen->noticeCollection.Get()));

    Tap(screen->btnCollection.Get());
    engine_->RunFrames(40);
    auto* popup = Shown<PopupCollection>(PopupID::PopupCollection);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->collections.size(), CollectionManager::listWordsCollections().size());
    CollectionCellView* owned = popup->collections[0].Get();
    CollectionCellView* locked = popup->collections[1].Get();
    // The checks below rely on these two places in the list, so a changed order stops the test
    // here.
    ASSERT_EQ(owned->collectionID, ItemID::Danh_Gan_3);
    ASSERT_EQ(locked->collectionID, ItemID::Danh_Xa_4);
    EXPECT_EQ(TextOf(owned->txtReward.Get()), NumberUtils::ToKMB(1000));
    EXPECT_EQ(TextOf(locked->txtReward.Get()), NumberUtils::ToKMB(2500));
    EXPECT_EQ(TextOf(locked->txtTitle.Get()).rfind("Unlock ", 0), 0u);
    // Owned units in their colours, the others as silhouettes.
    auto picture = [](CollectionCellView* c) -> engine::SkeletonGraphic* {
        // Only the first picture of a collection is looked at; a cell without pictures gives null,
        // which the assertions below catch.
        WordImageCell* w = c->wordImageCells.empty() ? nullptr : c->wordImageCells[0].Get();
        return w ? w->icon.Get()->gameObject().GetComponentInChildren<engine::SkeletonGraphic>() : nullptr;
    };
    ASSERT_NE(picture(owned), nullptr);
    ASSERT_NE(picture(locked), nullptr);
    EXPECT_FALSE(picture(owned)->silhouette);
    EXPECT_TRUE(picture(locked)->silhouette);

    int32_t gold = Gold();
    Tap(locked->btnClaim.Get());
    auto* notice = Shown<PopupNotice>(PopupID::PopupNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(notice->txtTitle.Get()), "Notice");
    EXPECT_EQ(TextOf(notice->txtContent.Get()), "You have to unlock require monster to claim reward");
    CloseNotice();
    EXPECT_EQ(Gold(), gold);
    EXPECT_FALSE(CollectionManager::Instance().GetUserCollection(ItemID::Danh_Xa_4)->isClaimed);

    Tap(owned->btnClaim.Get());
    // 1000 / 5 = 200 for each share.
    ExpectFiveShares(200);
    EXPECT_TRUE(CollectionManager::Instance().GetUserCollection(ItemID::Danh_Gan_3)->isClaimed);
    EXPECT_FALSE(Point(owned->btnClaim.Get())) << "no second claim";
    EXPECT_TRUE(owned->unlockObject.Get()->activeInHierarchy());
    EXPECT_FALSE(DotShown(screen->noticeCollection.Get()));

    // Stored: a new start reads it back claimed, and the reopened screen shows it so.
    CollectionManager::Instance().Init();
    EXPECT_TRUE(CollectionManager::Instance().GetUserCollection(ItemID::Danh_Gan_3)->isClaimed);
    Tap(popup->btnClose.Get());
    engine_->RunFrames(40);
    Tap(screen->btnCollection.Get());
    engine_->RunFrames(40);
    // Everything is fetched again, since the reopened screen need not reuse the earlier popup or
    // its cells.
    popup = Shown<PopupCollection>(PopupID::PopupCollection);
    ASSERT_NE(popup, nullptr);
    owned = popup->collections[0].Get();
    EXPECT_TRUE(owned->isClaimed);
    EXPECT_FALSE(Point(owned->btnClaim.Get()));
    EXPECT_TRUE(owned->unlockObject.Get()->activeInHierarchy());
    // Across the refused claim, the paid one and the reopening, the gold has grown by one reward
    // only.
    EXPECT_EQ(Gold(), gold + 1000);
}

// The bot visits both screens between levels: with videos it takes the free gold, without them
// it closes the notice and goes on; either way it claims the owned unit's collection and writes
// its usual line.
TEST_F(ShopScene, TheBotTakesTheFreeGoldAndTheCollectionThroughTaps) {
    // The reward may carry a minus sign but the gold may not, and the unit's name is limited to
    // letters, digits and underscores.
    const std::regex line(R"(level (\d+): (win|lose) reward -?\d+ gold \d+ strongest [A-Za-z_0-9]+)");
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "videos play" : "no video");
        Open(2);
        User::Instance().UnlockHero(ItemID::Danh_Gan_3);
        GameEvent::OnCollectionNotice.Invoke();
        videos = 0;
        services::ShowVideoReward = [this, fill](AdLocation, std::function<void()> ok, std::function<void()> fail) {
            ++videos;
            fill ? ok() : fail();
        };
        std::ostringstream out;
        Autoplay& bot = engine_->AddSystem(std::make_unique<Autoplay>(*engine_, 1, out));
        // The limit makes a bot that gets stuck fail with its output instead of running on
        // forever.
        ASSERT_TRUE(engine_->RunUntil([&] { return bot.levelsPlayed() == 1; }, 60 * 240)) << out.str();
        EXPECT_FALSE(bot.failed());
        std::string first = out.str().substr(0, out.str().find('\n'));
        EXPECT_TRUE(std::regex_match(first, line)) << out.str();
        EXPECT_GE(videos, 1) << "the free video was asked for";
        // A video that failed was asked for as well, but it must leave the day's count at 0.
        EXPECT_EQ(ShopManager::Instance().AdsWatchToday(), fill ? 1 : 0);
        EXPECT_TRUE(CollectionManager::Instance().GetUserCollection(ItemID::Danh_Gan_3)->isClaimed);
        services::ShowVideoReward = nullptr;
        TimeSchedule::Instance().SetClock({});
        CloseGameScene();
    }
}

}  // namespace
