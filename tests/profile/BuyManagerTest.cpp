// The purchase dispatcher over a private profile, with scripted video and store services: held
// amounts (exact, fractional, several), a video price, a store pack, empty prices, missing
// services and purchases that overlap.

#include <cmath>
#include <limits>
#include <optional>

#include "UserFixture.h"
#include "profile/BuyManager.h"
#include "profile/Services.h"

namespace usertest {
namespace {

// The video and store services, answering when the test says so.
struct ScriptedServices {
    std::function<void()> videoSuccess, videoFail;
    std::function<void(bool)> storeDone;
    std::vector<std::string> asked;

    ScriptedServices() {
        services::ShowVideoReward = [this](AdLocation loc, std::function<void()> ok, std::function<void()> fail) {
            asked.push_back("video " + EnumUtil::ToString(loc));
            videoSuccess = std::move(ok);
            videoFail = std::move(fail);
        };
        services::PurchaseProduct = [this](ItemID pack, std::function<void(bool)> done) {
            asked.push_back("store " + EnumUtil::ToString(pack));
            storeDone = std::move(done);
        };
    }
    ~ScriptedServices() {
        services::ShowVideoReward = nullptr;
        services::PurchaseProduct = nullptr;
    }
};

class BuyManagerTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        user.Init(levels);
        buy.SetUser(&user);
        buy.ShowInsufficient = [this](ItemID item) { notices.push_back(EnumUtil::ToString(item)); };
        Reset();
    }
    void TearDown() override {
        buy.SetUser(nullptr);
        buy.ShowInsufficient = nullptr;
        UserTest::TearDown();
    }

    // Starts a purchase that records its outcome and its claim.
    void Start(std::vector<ItemValueFloat> price, AdLocation loc = AdLocation::BuyHero,
               std::vector<ItemValue>* rewards = nullptr) {
        done.reset();
        claimed = 0;
        buy.Buy(std::move(price), rewards, [this](bool ok) { done = ok; }, loc, [this] { ++claimed; });
    }

    BuyManager& buy = BuyManager::Instance();
    std::optional<bool> done;
    int claimed = 0;
    std::vector<std::string> notices;
};

TEST_F(BuyManagerTest, HeldAmountsPayOrNameWhatIsMissing) {
    struct Case {
        const char* name;
        int gold, gems;  // "gems": amounts held under a unit id, as evolve costs are
        std::vector<ItemValueFloat> price;
        bool ok;
        int goldAfter, gemsAfter;
        std::vector<std::string> notice;
    };
    const Case cases[] = {
        {"exact price leaves 0", 288, 0, {{ItemID::Gold, 288}}, true, 0, 0, {}},
        {"one short", 287, 0, {{ItemID::Gold, 288}}, false, 287, 0, {"Gold"}},
        {"10.7 is more than 10", 10, 0, {{ItemID::Gold, 10.7f}}, false, 10, 0, {"Gold"}},
        {"10.7 from 11 costs 10", 11, 0, {{ItemID::Gold, 10.7f}}, true, 1, 0, {}},
        {"both held: both paid", 50, 5, {{ItemID::Gold, 20}, {ItemID::Danh_Gan_2, 5}}, true, 30, 0, {}},
        {"first missing in list order names it", 0, 0, {{ItemID::Danh_Gan_2, 1}, {ItemID::Gold, 1}}, false, 0, 0, {"Danh_Gan_2"}},
        {"a later missing one names it, nothing paid", 50, 0, {{ItemID::Gold, 20}, {ItemID::Danh_Gan_2, 1}}, false, 50, 0,
         {"Danh_Gan_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.SetItem(ItemID::Gold, c.gold);
        user.SetItem(ItemID::Danh_Gan_2, c.gems);
        notices.clear();
        Start(c.price);
        ASSERT_TRUE(done.has_value());  // held amounts answer at once
        EXPECT_EQ(*done, c.ok);
        EXPECT_EQ(claimed, c.ok ? 1 : 0);
        EXPECT_EQ(user.Item(ItemID::Gold), c.goldAfter);
        EXPECT_EQ(user.Item(ItemID::Danh_Gan_2), c.gemsAfter);
        EXPECT_EQ(notices, c.notice);
        EXPECT_EQ(buy.Current(), nullptr);
    }
    // A gold payment with a placement is reported as spent gold.
    EXPECT_NE(std::find(reports.lines.begin(), reports.lines.end(), "spend Gold 288 BuyHero"), reports.lines.end());
}

TEST_F(BuyManagerTest, EmptyPriceSucceedsAtOnce) {
    user.SetItem(ItemID::Gold, 5);
    Start({});
    EXPECT_EQ(done, true);
    EXPECT_EQ(claimed, 1);
    EXPECT_EQ(user.Item(ItemID::Gold), 5);
    EXPECT_TRUE(notices.empty());
}

TEST_F(BuyManagerTest, BadAmountsAreRefusedWithoutPayingThePlayer) {
    user.SetItem(ItemID::Gold, 100);
    for (float bad : {-50.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Start({{ItemID::Gold, bad}});
        EXPECT_EQ(done, false) << bad;
        EXPECT_EQ(claimed, 0);
        EXPECT_EQ(user.Item(ItemID::Gold), 100);
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(BuyManagerTest, VideoPaysAPriceWithAdsAndTheWholeListIsDeducted) {
    ScriptedServices svc;
    user.SetItem(ItemID::Gold, 100);
    // Ads with gold: the video alone pays, even with too little gold held ...
    Start({{ItemID::Gold, 30}, {ItemID::Ads, 0}}, AdLocation::BuyMeele);
    EXPECT_EQ(svc.asked, std::vector<std::string>{"video BuyMeele"});
    EXPECT_FALSE(done.has_value());  // waits for the video
    EXPECT_NE(buy.Current(), nullptr);
    svc.videoSuccess();
    EXPECT_EQ(done, true);
    EXPECT_EQ(claimed, 1);
    // ... and then both requirements are deducted; the Ads key is created with 0.
    EXPECT_EQ(user.Item(ItemID::Gold), 70);
    EXPECT_EQ(user.userData.items.count(ItemID::Ads), 1u);
    EXPECT_EQ(user.Item(ItemID::Ads), 0);

    // A failed or unfinished video: nothing paid, no notice from the dispatcher.
    Start({{ItemID::Ads, 0}, {ItemID::Gold, 30}});
    svc.videoFail();
    EXPECT_EQ(done, false);
    EXPECT_EQ(claimed, 0);
    EXPECT_EQ(user.Item(ItemID::Gold), 70);
    EXPECT_TRUE(notices.empty());
    // A late second answer of the service changes nothing.
    svc.videoSuccess();
    EXPECT_EQ(done, false);
    EXPECT_EQ(user.Item(ItemID::Gold), 70);
}

TEST_F(BuyManagerTest, StorePackIsBoughtThroughTheStore) {
    ScriptedServices svc;
    std::vector<ItemValue> rewards{{ItemID::RemoveAds, 1}, {ItemID::Gold, 500}};
    Start({{ItemID::pack_remove_ads, 0}}, AdLocation::RemoveAds, &rewards);
    EXPECT_EQ(svc.asked, std::vector<std::string>{"store pack_remove_ads"});
    EXPECT_FALSE(done.has_value());
    svc.storeDone(true);
    EXPECT_EQ(done, true);
    // The dispatcher grants RemoveAds itself and takes it off the list; gold stays the caller's.
    EXPECT_EQ(user.Item(ItemID::RemoveAds), 1);
    EXPECT_EQ(rewards, (std::vector<ItemValue>{{ItemID::Gold, 500}}));
    EXPECT_EQ(user.Item(ItemID::Gold), 512);

    // A failed purchase names the pack.
    Start({{ItemID::pack_gold_1, 0}}, AdLocation::ShopGold);
    svc.storeDone(false);
    EXPECT_EQ(done, false);
    EXPECT_EQ(notices, std::vector<std::string>{"pack_gold_1"});
}

TEST_F(BuyManagerTest, MissingServiceFailsInsteadOfNeverAnswering) {
    ASSERT_FALSE(services::ShowVideoReward);
    ASSERT_FALSE(services::PurchaseProduct);
    Start({{ItemID::Ads, 0}});
    EXPECT_EQ(done, false);
    EXPECT_TRUE(notices.empty());
    Start({{ItemID::pack_buy_unit, 0}});
    EXPECT_EQ(done, false);
    EXPECT_EQ(notices, std::vector<std::string>{"pack_buy_unit"});
    EXPECT_EQ(buy.Current(), nullptr);
}

TEST_F(BuyManagerTest, OverlappingPurchasesEachAnswerWithTheirOwnPrice) {
    ScriptedServices svc;
    user.SetItem(ItemID::Gold, 100);
    std::vector<std::string> outcomes;
    buy.Buy({{ItemID::Ads, 0}, {ItemID::Gold, 40}}, nullptr, [&](bool ok) { outcomes.push_back(ok ? "video ok" : "video fail"); },
            AdLocation::BuyMeele);
    auto firstVideo = svc.videoSuccess;
    buy.Buy({{ItemID::Gold, 10}}, nullptr, [&](bool ok) { outcomes.push_back(ok ? "gold ok" : "gold fail"); },
            AdLocation::BuyHero);
    firstVideo();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"gold ok", "video ok"}));
    EXPECT_EQ(user.Item(ItemID::Gold), 50);  // 10, then the video's 40
}

}  // namespace
}  // namespace usertest
