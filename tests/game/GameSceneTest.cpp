// The whole game scene as a player meets it: the board of the saved level, a drag, buying, the
// battle started with the play button and fought by the real units, the reward paid and the next scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <tuple>

#include "GameSceneHarness.h"
#include "battle/characters/DmgItem.h"
#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameSceneSetup.h"
#include "board/GridCreator.h"
#include "board/Slot.h"
#include "board/ContentPoolable.h"
#include "board/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "game/GameScene.h"
#include "game/LevelPrefab.h"
#include "profile/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "profile/CollectionManager.h"
#include "profile/ShopManager.h"
#include "profile/SkillInfo.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "battle/characters/CharacterDataManager.h"
#include "core/NumberUtils.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Image.h"

namespace boardtest {
namespace {

namespace fs = std::filesystem;
using namespace game;

class GameSceneTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override { OpenGameScene(true, 512); }
    void TearDown() override {
        GameScene::remoteSettings = nullptr;
        CloseGameScene();
    }
    engine::Vec2 ScreenOf(int2 p) {
        Slot* s = GameManager::Instance()->board()->GetSlot(p);
        engine::Vec3 v = engine::Camera::main()->WorldToScreenPoint(s->transform().position());
        return {v.x, v.y};
    }

    // A fresh game scene over the profile as it is now.
    GameScene& Reload() {
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
        return *GameScene::main();
    }
    static bool Shown(const auto& ref) { return ref.Get() && ref->gameObject().activeInHierarchy(); }
    std::optional<engine::Rect> ScreenRectOf(const engine::Ref<engine::ui::Button>& button) {
        auto* rt = button->gameObject().GetComponent<engine::ui::RectTransform>();
        return engine::ui::RectTransformUtility::ScreenRect(*rt);
    }
    // A person's tap on a button, then frames until it is delivered.
    void Tap(const engine::Ref<engine::ui::Button>& button) {
        std::optional<engine::Rect> r = ScreenRectOf(button);
        ASSERT_TRUE(r);
        engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
        engine_->RunFrames(4);
    }
    std::string TextOf(const engine::Ref<engine::ui::Text>& t) { return t->text(); }

};

TEST_F(GameSceneTest, APlayerArrangesStartsWatchesAndGetsTheNextLevel) {
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->board(), nullptr);
    EXPECT_EQ(gm->board()->GetUnits(CharacterSide::Player).size(), 2u);
    EXPECT_FALSE(gm->board()->GetUnits(CharacterSide::Enemy).empty());

    // The new profile's units at (2, 0) and (4, 0) swap places.
    engine::Input::InjectDrag(ScreenOf({2, 0}), ScreenOf({4, 0}), 6);
    engine_->RunFrames(12);
    const DoiHinh& saved = User::Instance().doiHinh();
    EXPECT_EQ(saved.quanIDs, (std::vector<ItemID>{ItemID::Danh_Xa_1, ItemID::Danh_Gan_1}));

    // Every unit starts inside the field the units may move in (else the first step yanks it).
    for (MainCharacter* u : gm->board()->GetUnits()) {
        engine::Vec3 p = u->transform().position();
        EXPECT_TRUE(p.x >= gm->minX && p.x <= gm->maxX && p.y >= gm->minY && p.y <= gm->maxY)
            << EnumUtil::ToString(u->id) << " at " << p.x << "," << p.y;
    }

    // The damage numbers' overlay shows only for the battle.
    EXPECT_FALSE(Shown(GameScene::main()->sceneOverlayCanvas));
    Tap(GameScene::main()->btnPlay);
    ASSERT_EQ(gm->state(), GameState::Playing);
    EXPECT_TRUE(Shown(GameScene::main()->sceneOverlayCanvas));
    // The buttons slide off the screen for the battle.
    engine_->RunFrames(40);
    for (auto* b : {&GameScene::main()->btnPlay, &GameScene::main()->btnSetting, &GameScene::main()->btnShop}) {
        std::optional<engine::Rect> r = ScreenRectOf(*b);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->y >= 975 || r->x >= 450 || r->x + r->w <= 0) << (*b)->gameObject().name();
    }
    // Every hit's number rises on the overlay over its unit.
    bool numberShown = false;
    ASSERT_TRUE(engine_->RunUntil(
        [&] {
            for (DmgItem* n : ILiveContent::GetAll<DmgItem>())
                numberShown |= n->showing && n->isVisible &&
                               n->transform().parent() == &GameScene::main()->sceneOverlayCanvas->transform();
            return gm->state() == GameState::Win || gm->state() == GameState::Lose;
        },
        60 * 120));
    EXPECT_TRUE(numberShown);
    bool won = gm->state() == GameState::Win;
    engine_->RunFrames(60);
    EXPECT_EQ(ILiveContent::Count<DmgItem>(), 0) << "no number outlives the battle by a second";

    engine::Ref<GameManager> old(gm);
    ASSERT_TRUE(engine_->RunUntil([&] { return !old.Get() && GameManager::Instance(); }, 60 * 5));
    User& user = User::Instance();
    EXPECT_EQ(user.Item(ItemID::PlayingLevel), won ? 1 : 0);
    EXPECT_EQ(user.Item(ItemID::Gold), 512 + (won ? 1 * 500 + 800 : 1000));
    // The next board stands with the saved formation.
    engine_->RunFrames(2);
    GameManager* next = GameManager::Instance();
    ASSERT_NE(next->board(), nullptr);
    EXPECT_EQ(next->board()->GetUnits(CharacterSide::Player).size(), 2u);
    EXPECT_EQ(next->state(), GameState::Prepare);
}

TEST_F(GameSceneTest, BuyingWithGoldPlacesUnitsByRowAndRaisesThePrice) {
    GameScene* screen = GameScene::main();
    ASSERT_NE(screen, nullptr);
    User& user = User::Instance();
    EXPECT_EQ(TextOf(screen->txtGoldMeele), "288");
    EXPECT_EQ(TextOf(screen->txtLevel), "LEVEL 1");

    Tap(screen->btnBuyMeele);
    EXPECT_EQ(user.Item(ItemID::Gold), 224);
    EXPECT_EQ(user.GoldBuyMeele(), 416);
    // The melee unit goes to the highest free row; the saved formation is what stands.
    BoardLayout* board = GameManager::Instance()->board();
    ASSERT_NE(board->GetSlot({0, 2})->content(), nullptr);
    EXPECT_EQ(board->GetSlot({0, 2})->content()->id, ItemID::Danh_Gan_1);
    std::vector<ItemID> ids;
    for (MainCharacter* u : board->GetUnits(CharacterSide::Player)) ids.push_back(u->id);
    EXPECT_EQ(ids.size(), 3u);
    DoiHinh onBoard;
    board->FillFormation(onBoard, CharacterSide::Player);
    DoiHinh saved = user.doiHinh();
    std::vector<std::pair<ItemID, int2>> a, b;
    for (size_t i = 0; i < saved.quanIDs.size(); ++i) a.emplace_back(saved.quanIDs[i], saved.quanSlots[i]);
    for (size_t i = 0; i < onBoard.quanIDs.size(); ++i) b.emplace_back(onBoard.quanIDs[i], onBoard.quanSlots[i]);
    auto byCell = [](const auto& x, const auto& y) {
        return std::tie(x.second.x, x.second.y) < std::tie(y.second.x, y.second.y);
    };
    std::sort(a.begin(), a.end(), byCell);
    std::sort(b.begin(), b.end(), byCell);
    EXPECT_EQ(a, b);

    // 224 gold buys neither: both buttons become video buttons, and with no video service the
    // purchase places nothing.
    EXPECT_EQ(TextOf(screen->txtGoldMeele), "FREE");
    EXPECT_EQ(TextOf(screen->txtGoldRange), "FREE");
    Tap(screen->btnBuyRange);
    EXPECT_EQ(board->GetUnits(CharacterSide::Player).size(), 3u);
    EXPECT_EQ(user.Item(ItemID::Gold), 224);

    // With gold again, a ranged unit goes to the lowest free row.
    user.SetItem(ItemID::Gold, 1000);
    Tap(screen->btnBuyRange);
    EXPECT_EQ(user.Item(ItemID::Gold), 712);
    EXPECT_EQ(user.GoldBuyRange(), 416);
    ASSERT_NE(board->GetSlot({0, 0})->content(), nullptr);
    EXPECT_EQ(board->GetSlot({0, 0})->content()->id, ItemID::Danh_Xa_1);
}

TEST_F(GameSceneTest, BoughtMeleeUnitsGoToTheBackRowOnlyWhileTheTutorialApplies) {
    struct Case {
        const char* name;
        int32_t sessionsBefore;  // the stored launch counter before this launch
        int32_t level;
        int2 want;  // where the bought melee unit stands
        bool marks;  // whether twins show their can-merge marks
    };
    const Case cases[] = {
        // The first launch of a new profile keeps the tutorial's cell while it is empty.
        {"first launch, level 1", -1, 1, {2, 0}, true},
        {"first launch, level 0", -1, 0, {2, 0}, false},
        // A returning player has done both tutorial steps, at any level.
        {"returning, level 0", 0, 0, {0, 2}, true},
        {"returning, level 5", 7, 5, {0, 2}, true},
        // Past the levels the steps teach, the step is done even if it was never marked.
        {"first launch, level 3", -1, 3, {0, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User& user = User::Instance();
        user.userData = User::NewUserData(GridCreator::Instance());
        user.SetItem(ItemID::Gold, 5000);
        user.SetItem(ItemID::PlayingLevel, c.level);
        user.SetSessionCount(c.sessionsBefore);
        user.StartSession(100);
        EXPECT_EQ(user.IsCompletedTutID(TutID::Level2), c.sessionsBefore >= 0);
        GameScene& screen = Reload();
        // The player moves the unit off the back-row cell, then buys a melee unit.
        engine::Input::InjectDrag(ScreenOf({2, 0}), ScreenOf({1, 1}), 6);
        engine_->RunFrames(12);
        auto at = [&](int2 cell) {
            const auto& cells = user.doiHinh().quanSlots;
            return std::find(cells.begin(), cells.end(), cell) != cells.end();
        };
        ASSERT_TRUE(at({1, 1}) && !at({2, 0}));
        Tap(screen.btnBuyMeele);
        ASSERT_EQ(user.doiHinh().quanSlots.size(), 3u);
        EXPECT_TRUE(at(c.want));
        EXPECT_EQ(GameManager::Instance()->board()->GetSlot(c.want)->content()->id, ItemID::Danh_Gan_1);
        // Two melee units of the first kind now stand: their marks show outside the tutorial.
        EXPECT_EQ(GameManager::Instance()->canMergeFxList.size(), c.marks ? 2u : 0u);
    }
    // The launch counter counts this launch and the steps are marked once, not every launch.
    User& user = User::Instance();
    user.StartSession(100);
    user.StartSession(101);
    EXPECT_EQ(user.SessionCount(), 2);
    EXPECT_EQ(user.userData.completedTutID, (std::vector<int32_t>{0, 6}));
    EXPECT_EQ(user.Item(ItemID::days_playing), 1);
}

TEST_F(GameSceneTest, AFullBoardTakesNoGoldAndAnOwedUnitComesFree) {
    GameScene* screen = GameScene::main();
    User& user = User::Instance();
    user.SetItem(ItemID::Gold, 100000);
    for (int i = 0; i < 13; ++i) screen->OnBuyMeele();
    BoardLayout* board = GameManager::Instance()->board();
    EXPECT_EQ(board->GetUnits(CharacterSide::Player).size(), 15u);
    int32_t gold = user.Item(ItemID::Gold);
    int32_t price = user.GoldBuyMeele();
    screen->OnBuyMeele();  // no slot: nothing is charged
    EXPECT_EQ(user.Item(ItemID::Gold), gold);
    EXPECT_EQ(user.GoldBuyMeele(), price);
    EXPECT_FALSE(screen->btnBuyMeele->gameObject().activeSelf());

    // A video purchase that finds no slot owes the unit: the next one is free and keeps the price.
    user.SetIsWatchAdsBuyUnit(true);
    screen->ClaimMeele();
    EXPECT_EQ(user.ThuaSlotMeeleAds(), 1);
    EXPECT_FALSE(user.IsWatchAdsBuyUnit());
    Slot* emptied = board->GetSlot({0, 1});
    MainCharacter* gone = emptied->content();
    emptied->SetContent(nullptr);
    gone->DestroyObj();
    GameManager::Instance()->map->SaveDoiHinh(user.doiHinh(), CharacterSide::Player);
    EXPECT_EQ(screen->meeleGold, 0);
    gold = user.Item(ItemID::Gold);
    screen->OnBuyMeele();
    EXPECT_EQ(user.Item(ItemID::Gold), gold);
    EXPECT_EQ(user.GoldBuyMeele(), price);
    EXPECT_EQ(user.ThuaSlotMeeleAds(), 0);
    EXPECT_EQ(board->GetUnits(CharacterSide::Player).size(), 15u);
}

TEST_F(GameSceneTest, ThePlayButtonLaunchesTheUnlockedSkillsBeforeTheUnitsStart) {
    struct Case {
        std::vector<ItemID> unlocked;
        std::vector<ItemID> launched;
    } cases[] = {{{}, {}}, {{ItemID::CAB}, {ItemID::CAB}}, {{ItemID::GUN, ItemID::BALL}, {ItemID::GUN, ItemID::BALL}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked.size());
        User& user = User::Instance();
        user.userData = User::NewUserData(GridCreator::Instance());
        for (ItemID id : c.unlocked) user.UnlockSkill(id);
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
        std::vector<ItemID> seen;
        GameEvent::OnStartGame.AddListener(this, "skills", [&] {
            for (Item* item : ILiveContent::GetAll<Item>())
                if (item->id == ItemID::CAB || item->id == ItemID::GUN || item->id == ItemID::BALL)
                    seen.push_back(item->id);
        });
        Tap(GameScene::main()->btnPlay);
        EXPECT_EQ(seen, c.launched);
        EXPECT_EQ(GameManager::Instance()->state(), GameState::Playing);
    }
}

// Each buy button shows the unit it sells, facing the play button; a tap on the picture is a tap
// on the button, and a new screen makes one picture, not another on top.
TEST_F(GameSceneTest, BuyButtonsShowTheUnitTheySellAndATapOnItBuys) {
    GameScene& screen = Reload();
    for (auto [place, facingRight] : {std::pair{screen.iconMeele, true}, std::pair{screen.iconRange, false}}) {
        ASSERT_TRUE(place.Get());
        std::vector<engine::SkeletonGraphic*> pictures;
        place->gameObject().ForEachChild([&](engine::SceneObject& child) {
            if (auto* g = child.GetComponent<engine::SkeletonGraphic>()) pictures.push_back(g);
        });
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0]->transform().localScale().x > 0, facingRight);
    }
    // A tap on the melee unit's picture (its feet, inside the button) buys that unit.
    size_t before = GameManager::Instance()->board()->GetUnits(CharacterSide::Player).size();
    std::optional<engine::Rect> r = ScreenRectOf(screen.btnBuyMeele);
    ASSERT_TRUE(r);
    engine::Input::InjectTap({r->x + r->w * 0.18f, r->y + r->h * 0.7f});
    engine_->RunFrames(4);
    EXPECT_EQ(GameManager::Instance()->board()->GetUnits(CharacterSide::Player).size(), before + 1);
}

TEST_F(GameSceneTest, StoreOffersShowFromLevelFourWhileASlotIsFree) {
    User& user = User::Instance();
    struct Case {
        int32_t level;
        bool fullBoard;
        bool shown;
    } cases[] = {{3, false, false}, {4, false, true}, {4, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        user.userData = User::NewUserData(GridCreator::Instance());
        user.SetItem(ItemID::PlayingLevel, c.level);
        user.SetItem(ItemID::Gold, 100000);
        GameScene& screen = Reload();
        if (c.fullBoard)
            while (screen.GetAvailableSlot()) screen.OnBuyMeele();
        EXPECT_EQ(Shown(screen.btnInAppMelee), c.shown);
        EXPECT_EQ(Shown(screen.btnInAppRange), c.shown);
    }
}

TEST_F(GameSceneTest, OffersAreTwoMergeStepsAboveTheBestUnitCappedAtTheChainsEnd) {
    const CharacterDataManager& units = CharacterDataManager::Instance();
    const auto& ranges = units.rangesMergerOrder;
    ASSERT_GE(ranges.size(), 3u);
    auto byOrder = [&](int32_t order) {
        for (const CharacterData* d : ranges)
            if (d->mergeOrder == order) return d->id;
        return ItemID::None;
    };
    int32_t first = ranges.front()->mergeOrder, last = ranges.front()->mergeOrder;
    for (const CharacterData* d : ranges) {
        first = std::min(first, d->mergeOrder);
        last = std::max(last, d->mergeOrder);
    }
    struct Case {
        int32_t current;
        int32_t offered;
    } cases[] = {{first, first + 2}, {last - 1, last}, {last, last}};
    for (const Case& c : cases)
        EXPECT_EQ(GameScene::FindInappUnitID(ranges, byOrder(c.current)), byOrder(c.offered)) << c.current;

    // No ranged unit on the board: the offer counts from the chain's first unit; the melee offer
    // from the best melee unit standing. Each offer shows its unit as a mirrored picture.
    User& user = User::Instance();
    user.doiHinh().quanIDs = {ItemID::Danh_Gan_2};
    user.doiHinh().quanSlots = {int2(2, 0)};
    user.SetItem(ItemID::PlayingLevel, 4);
    GameScene& screen = Reload();
    EXPECT_EQ(screen.inAppRangeID, GameScene::FindInappUnitID(ranges, ItemID::Danh_Xa_1));
    EXPECT_EQ(screen.inAppRangeID, byOrder(first + 2));
    EXPECT_EQ(screen.inAppMeleeID, GameScene::FindInappUnitID(units.meelesMergerOrder, ItemID::Danh_Gan_2));
    ASSERT_NE(screen.inAppMeleeData, nullptr);
    EXPECT_EQ(screen.inAppMeleeData->id, screen.inAppMeleeID);
    engine::SkeletonGraphic* picture = screen.heroGraphic.Get();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->transform().parent(), &screen.meleeTf->transform());
    EXPECT_LT(picture->transform().localScale().x, 0);
}

TEST_F(GameSceneTest, TheGiftCrowComesOnlyAfterALossWithGoldByLevel) {
    User& user = User::Instance();
    user.SetItem(ItemID::PlayingLevel, 10);
    GameScene* screen = &Reload();
    EXPECT_FALSE(Shown(screen->conQuaLeft) || Shown(screen->conQuaRight));  // the first start counts as a win

    GameManager::isWinning = false;
    std::set<int32_t> golds;
    for (int i = 0; i < 40 && golds.size() < 3; ++i) {
        screen = &Reload();
        golds.insert(screen->quaGold);
        EXPECT_EQ(screen->quaGold, 3000 * screen->randomReward);
        bool left = screen->randomIndex <= 50;
        EXPECT_EQ(Shown(screen->conQuaLeft), left);
        EXPECT_EQ(Shown(screen->conQuaRight), !left);
        EXPECT_EQ((left ? screen->conQuaLeftText : screen->conQuaRightText)->text(), NumberUtils::ToKMB(screen->quaGold));
    }
    EXPECT_EQ(golds, (std::set<int32_t>{6000, 9000, 12000}));

    // A tap opens the gift popup when there is one: on the crow in flight, and on the gift box
    // the crow turns into once it has flown in.
    int opened = 0;
    screen->popups.ConQua = [&] { ++opened; };
    engine_->RunFrames(20);
    Tap(Shown(screen->conQuaLeft) ? screen->conQuaLeft : screen->conQuaRight);
    EXPECT_EQ(opened, 1);
    engine_->RunFrames(70);  // it has flown in
    EXPECT_FALSE(Shown(screen->conQuaLeft) || Shown(screen->conQuaRight));
    ASSERT_TRUE(Shown(screen->quaBox));
    Tap(screen->quaBox);
    EXPECT_EQ(opened, 2);
}

TEST_F(GameSceneTest, NoticesFollowTheSkillCollectionAndShopTables) {
    User& user = User::Instance();
    struct Case {
        int32_t level;
        bool cabUnlocked;
        bool card, shop;
    } cases[] = {{1, false, false, false}, {2, false, false, true}, {4, false, true, true}, {4, true, false, true},
                 {9, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        user.userData = User::NewUserData(GridCreator::Instance());
        user.SetItem(ItemID::PlayingLevel, c.level);
        if (c.cabUnlocked) user.UnlockSkill(ItemID::CAB);
        GameScene& screen = Reload();
        EXPECT_EQ(Shown(screen.noticeCard), c.card);
        EXPECT_EQ(Shown(screen.shopNotice), c.shop);
        EXPECT_FALSE(Shown(screen.noticeCollection));
    }
    GameScene& screen = *GameScene::main();
    // Owning a milestone unit lights the collection notice at once; claiming it puts it out.
    user.UnlockHero(ItemID::Danh_Gan_3);
    EXPECT_TRUE(Shown(screen.noticeCollection));
    CollectionManager::Instance().SetClaimedCollection(ItemID::Danh_Gan_3);
    GameEvent::OnCollectionNotice.Invoke();
    EXPECT_FALSE(Shown(screen.noticeCollection));
    // The day's five shop videos put the shop notice out.
    ShopManager::Instance().SetAdsWatchToday(ShopManager::MaxAdsPerDay);
    GameEvent::OnShopNotice.Invoke();
    EXPECT_FALSE(Shown(screen.shopNotice));
    // Remote settings without skills hide the card notice.
    GameScene::remoteSettings = [] { return GameScene::RemoteSettings{false, false}; };
    EXPECT_FALSE(Shown(Reload().noticeCard));
}

TEST_F(GameSceneTest, PopupButtonsWithoutTheirPopupChangeNothingAndOpenItOnceInstalled) {
    User& user = User::Instance();
    user.SetItem(ItemID::PlayingLevel, 5);
    GameScene& screen = Reload();
    std::vector<engine::Ref<engine::ui::Button>> buttons = {screen.btnSetting, screen.btnCard, screen.btnShop,
                                                            screen.btnCollection, screen.btnInAppMelee,
                                                            screen.btnInAppRange, screen.btnRemoveAds};
    UserData before = user.userData;
    {
        engine::Log::Capture log;
        for (const auto& b : buttons) Tap(b);
        EXPECT_TRUE(log.Contains("The settings popup is not available yet"));
        EXPECT_TRUE(log.Contains("The unit pack popup is not available yet"));
    }
    EXPECT_TRUE(user.userData == before);
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Prepare);
    EXPECT_TRUE(Shown(screen.btnRemoveAds));

    std::vector<std::string> opened;
    screen.popups.Setting = [&] { opened.push_back("Setting"); };
    screen.popups.Card = [&] { opened.push_back("Card"); };
    screen.popups.Shop = [&] { opened.push_back("Shop"); };
    screen.popups.Collection = [&] { opened.push_back("Collection"); };
    screen.popups.InAppBuyUnit = [&](const CharacterData& d) { opened.push_back(EnumUtil::ToString(d.id)); };
    for (size_t i = 0; i < 6; ++i) Tap(buttons[i]);
    EXPECT_EQ(opened, (std::vector<std::string>{"Setting", "Card", "Shop", "Collection",
                                                EnumUtil::ToString(screen.inAppMeleeID),
                                                EnumUtil::ToString(screen.inAppRangeID)}));
}

TEST_F(GameSceneTest, RemoveAdsIsBoughtThroughTheStoreAndThenStaysHidden) {
    User& user = User::Instance();
    GameScene* screen = GameScene::main();
    std::vector<std::string> asked;
    bool succeed = false;
    services::PurchaseProduct = [&](ItemID pack, std::function<void(bool)> done) {
        asked.push_back(EnumUtil::ToString(pack));
        done(succeed);
    };
    struct Restore {
        ~Restore() { services::PurchaseProduct = {}; }
    } restore;
    Tap(screen->btnRemoveAds);
    EXPECT_EQ(asked, std::vector<std::string>{"pack_remove_ads"});
    EXPECT_EQ(user.Item(ItemID::RemoveAds), 0);  // a failed purchase changes nothing
    EXPECT_TRUE(Shown(screen->btnRemoveAds));
    succeed = true;
    Tap(screen->btnRemoveAds);
    services::PurchaseProduct = nullptr;
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(user.Item(ItemID::RemoveAds), 1);
    EXPECT_FALSE(Shown(screen->btnRemoveAds));
    EXPECT_FALSE(Shown(Reload().btnRemoveAds));
    // Any store purchase hides it too.
    user.SetItem(ItemID::RemoveAds, 0);
    user.SetItem(ItemID::IAP_Count, 1);
    EXPECT_FALSE(Shown(Reload().btnRemoveAds));
}

TEST_F(GameSceneTest, OneVideoBuysTwoUnitsAtTheMeleePlace) {
    for (bool melee : {true, false}) {
        SCOPED_TRACE(melee ? "melee" : "ranged");
        GameScene& screen = Reload();
        User::Instance().SetItem(ItemID::Gold, 0);  // the buttons sell for a video
        std::vector<std::string> notices;
        screen.popups.Notice = [&](const std::string& title, const std::string&) { notices.push_back(title); };
        std::vector<AdLocation> asked;
        bool watched = false;
        services::ShowVideoReward = [&](AdLocation loc, std::function<void()> ok, std::function<void()> fail) {
            asked.push_back(loc);
            watched ? ok() : fail();
        };
        size_t before = User::Instance().doiHinh().quanIDs.size();
        Tap(melee ? screen.btnBuyMeele : screen.btnBuyRange);
        EXPECT_EQ(notices, std::vector<std::string>{"RETRY"});
        EXPECT_EQ(User::Instance().doiHinh().quanIDs.size(), before);
        watched = true;
        Tap(melee ? screen.btnBuyMeele : screen.btnBuyRange);
        services::ShowVideoReward = nullptr;
        EXPECT_EQ(asked, (std::vector<AdLocation>{AdLocation::BuyMeele, AdLocation::BuyMeele}));
        EXPECT_EQ(User::Instance().doiHinh().quanIDs.size(), before + 2);
        EXPECT_EQ(notices.size(), 1u);
    }
}

TEST_F(GameSceneTest, WithTheConnectionCheckOnAnOfflineGameDoesNotStart) {
    GameScene::remoteSettings = [] { return GameScene::RemoteSettings{true, true}; };
    GameScene& screen = Reload();
    std::vector<std::string> notices;
    screen.popups.Notice = [&](const std::string& title, const std::string&) { notices.push_back(title); };
    bool online = false;
    screen.checkConnection = [&](std::function<void(bool)> done) { done(online); };
    Tap(screen.btnPlay);
    EXPECT_EQ(notices, std::vector<std::string>{"Connection Error"});
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Prepare);
    EXPECT_TRUE(screen.btnPlay->IsInteractable());
    online = true;
    Tap(screen.btnPlay);
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Playing);
}

TEST_F(GameSceneTest, TheCardScreenOpensItselfOnceTheLevelBeforeTheFirstSkill) {
    User& user = User::Instance();
    user.SetItem(ItemID::PlayingLevel, FindSkillInfo(ItemID::CAB)->levelToUnlock - 1);
    // Without a card screen nothing is marked as shown: a later start still shows it.
    Reload();
    EXPECT_FALSE(user.IsOpenPopupCard());

    // A popup manager installs its hooks while the scene is built, before the screen starts.
    int opened = 0;
    engine::SceneManager::Register("GameSceneWithPopups", [&](engine::Scene& scene) {
        GameSceneSetup::Build(scene);
        GameScene::main()->popups.Card = [&] { ++opened; };
    });
    for (int i = 0; i < 2; ++i) {
        engine::SceneManager::LoadScene("GameSceneWithPopups");
        engine_->RunFrames(2);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(user.IsOpenPopupCard());
}

}  // namespace
}  // namespace boardtest
