// The whole game scene as a player meets it: the board of the saved level, a drag, buying, the
// battle started with the play button and fought by the real units, the reward paid and the next scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "battle/characters/MainCharacter.h"
#include "board/BoardLayout.h"
#include "board/GameManager.h"
#include "board/GameSceneSetup.h"
#include "board/GridCreator.h"
#include "board/Slot.h"
#include "core/ContentPoolable.h"
#include "core/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "board/GameScene.h"
#include "board/LevelPrefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "profile/User.h"

namespace boardtest {
namespace {

namespace fs = std::filesystem;
using namespace game;

// Gives each test a freshly loaded GameScene with physics, input and UI, a new profile with 512
// gold, and its own data folder. Tests drive it by injecting input and running frames by hand.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // The process id keeps test runs going on side by side apart. Tests in one process share
        // the path, so it is emptied first.
        dir_ = fs::temp_directory_path() / ("gl_scene_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Data and settings are redirected before the profile or the scene is touched, so the
        // tests work on files in dir_.
        engine::DataFolder::SetOverride(dir_);
        engine::Settings::UseFile(dir_ / "settings.json");
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
        engine_->AddSystem(std::make_unique<engine::InputSystem>());
        engine_->AddSystem(std::make_unique<engine::ui::UISystem>());
        User& user = User::Instance();
        // User is a singleton that outlives a test, so its data is replaced to drop the gold,
        // units and skills of the test before.
        user.userData = User::NewUserData(GridCreator::Instance());
        // Enough for one melee unit at 288 but not for a second at the raised price; the buying
        // test depends on this.
        user.SetItem(ItemID::Gold, 512);
        engine::SceneManager::Register("GameScene", GameSceneSetup::Build);
        engine::SceneManager::LoadScene("GameScene");
        // The scene gets two frames to come up before a test looks for its manager, board and
        // buttons.
        engine_->RunFrames(2);
    }
    void TearDown() override {
        GameEvent::ClearDelegates();
        ContentPoolable::KillEverything();
        engine::Input::Reset();
        // The engine goes before the redirections are lifted and the folder is deleted, so nothing
        // it does while closing down reaches other files.
        engine_.reset();
        Slot::InitAll();
        engine::Settings::UseFile({});
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir_);
        engine::Log::SetStderr(true);
    }
    // Goes from cell to slot to world position to screen point and drops the depth. It needs a
    // live GameManager with a board, and p must be one of its cells.
    engine::Vec2 ScreenOf(int2 p) {
        Slot* s = GameManager::Instance()->board()->GetSlot(p);
        engine::Vec3 v = engine::Camera::main()->WorldToScreenPoint(s->transform().position());
        return {v.x, v.y};
    }

    // A person's tap on a button, then frames until it is delivered.
    void Tap(const engine::Ref<engine::ui::Button>& button) {
        auto* rt = button->gameObject().GetComponent<engine::ui::RectTransform>();
        std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
        // A failed ASSERT in a helper leaves only the helper. The calling test goes on without the
        // tap and fails at its next check.
        ASSERT_TRUE(r);
        // The tap lands in the middle of the button's screen rectangle, so it goes through the
        // input and UI systems like a real touch and not straight to the handler.
        engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
        engine_->RunFrames(4);
    }
    std::string TextOf(const engine::Ref<engine::ui::Text>& t) { return t->text(); }

    std::unique_ptr<engine::Engine> engine_;
    fs::path dir_;
};

// Runs one full round: arrange, play, fight, get paid, and stand in the next scene. The battle's
// outcome is not fixed, so the later checks allow for a win and for a loss.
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
    // Only the ids are compared, and their order shows the swap: Danh_Xa_1 now stands at (2, 0)
    // and is listed before Danh_Gan_1 at (4, 0).
    EXPECT_EQ(saved.quanIDs, (std::vector<ItemID>{ItemID::Danh_Xa_1, ItemID::Danh_Gan_1}));

    // Every unit starts inside the field the units may move in (else the first step yanks it).
    for (MainCharacter* u : gm->board()->GetUnits()) {
        engine::Vec3 p = u->transform().position();
        EXPECT_TRUE(p.x >= gm->minX && p.x <= gm->maxX && p.y >= gm->minY && p.y <= gm->maxY)
            << EnumUtil::ToString(u->id) << " at " << p.x << "," << p.y;
    }

    Tap(GameScene::main()->btnPlay);
    ASSERT_EQ(gm->state(), GameState::Playing);
    EXPECT_FALSE(GameScene::main()->btnPlay->gameObject().activeSelf());
    ASSERT_TRUE(engine_->RunUntil(
        [&] { return gm->state() == GameState::Win || gm->state() == GameState::Lose; }, 60 * 120));
    // Read now, because the manager is destroyed when the next scene loads.
    bool won = gm->state() == GameState::Win;

    // The reference turns null once the old manager is destroyed. Testing Instance() alone would
    // pass at once, while the old scene is still up.
    engine::Ref<GameManager> old(gm);
    ASSERT_TRUE(engine_->RunUntil([&] { return !old.Get() && GameManager::Instance(); }, 60 * 5));
    User& user = User::Instance();
    // Levels count from 0, and only a win moves the player on.
    EXPECT_EQ(user.Item(ItemID::PlayingLevel), won ? 1 : 0);
    // A win pays 500 + 800, giving 1812; a loss pays 1000, giving 1512.
    EXPECT_EQ(user.Item(ItemID::Gold), 512 + (won ? 1 * 500 + 800 : 1000));
    // The next board stands with the saved formation.
    engine_->RunFrames(2);
    GameManager* next = GameManager::Instance();
    ASSERT_NE(next->board(), nullptr);
    // Units lost in the battle do not shrink the saved formation, so both are back.
    EXPECT_EQ(next->board()->GetUnits(CharacterSide::Player).size(), 2u);
    EXPECT_EQ(next->state(), GameState::Prepare);
}

// Follows the gold through three purchases: 512 - 288 leaves 224, which cannot pay the new price
// of 416, so the next tap buys nothing. After a refill to 1000, a ranged unit still costs 288 and
// leaves 712.
TEST_F(GameSceneTest, BuyingWithGoldPlacesUnitsByRowAndRaisesThePrice) {
    GameScene* screen = GameScene::main();
    ASSERT_NE(screen, nullptr);
    User& user = User::Instance();
    EXPECT_EQ(TextOf(screen->txtGoldMeele), "288");
    EXPECT_EQ(TextOf(screen->txtLevel), "LEVEL 1");

    Tap(screen->btnBuyMeele);
    EXPECT_EQ(user.Item(ItemID::Gold), 224);
    // Melee and ranged prices rise separately: the ranged one is still 288 when it is first bought
    // below.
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
    // Ids and slots are parallel lists, so they are paired by index before sorting.
    for (size_t i = 0; i < saved.quanIDs.size(); ++i) a.emplace_back(saved.quanIDs[i], saved.quanSlots[i]);
    for (size_t i = 0; i < onBoard.quanIDs.size(); ++i) b.emplace_back(onBoard.quanIDs[i], onBoard.quanSlots[i]);
    // The saved list and the board may hold the units in different orders. Sorting both by cell, x
    // first and then y, compares only who stands where.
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

// The profile starts with 2 units and the player side has 15 slots, so 13 purchases fill it. The
// gold must cover 13 rising prices, or the board would not fill up.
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
    // With no slot left, the buy button is hidden; the test calls the handler directly, so it is
    // still exercised.
    EXPECT_FALSE(screen->btnBuyMeele->gameObject().activeSelf());

    // A video purchase that finds no slot owes the unit: the next one is free and keeps the price.
    user.SetIsWatchAdsBuyUnit(true);
    // Claiming with a full board places nothing. It adds one to the owed units and clears the
    // video flag, so the same video cannot be claimed twice.
    screen->ClaimMeele();
    EXPECT_EQ(user.ThuaSlotMeeleAds(), 1);
    EXPECT_FALSE(user.IsWatchAdsBuyUnit());
    Slot* emptied = board->GetSlot({0, 1});
    MainCharacter* gone = emptied->content();
    // The slot lets go of the unit before it is destroyed, so that it counts as free and does not
    // keep a dead unit.
    emptied->SetContent(nullptr);
    gone->DestroyObj();
    // Removing a unit by hand is not a drop, so the formation has to be saved explicitly to match
    // the board.
    GameManager::Instance()->map->SaveDoiHinh(user.doiHinh(), CharacterSide::Player);
    // An owed unit shows as a price of 0. Buying it uses up the debt and leaves both the gold and
    // the regular price alone.
    EXPECT_EQ(screen->meeleGold, 0);
    gold = user.Item(ItemID::Gold);
    screen->OnBuyMeele();
    EXPECT_EQ(user.Item(ItemID::Gold), gold);
    EXPECT_EQ(user.GoldBuyMeele(), price);
    EXPECT_EQ(user.ThuaSlotMeeleAds(), 0);
    EXPECT_EQ(board->GetUnits(CharacterSide::Player).size(), 15u);
}

// The skills must already be live when OnStartGame fires, so the listener takes its sample inside
// that event and not after the tap.
TEST_F(GameSceneTest, ThePlayButtonLaunchesTheUnlockedSkillsBeforeTheUnitsStart) {
    struct Case {
        std::vector<ItemID> unlocked;
        // Compared in order as well as by content, so the GUN must come before the BALL.
        std::vector<ItemID> launched;
    } cases[] = {{{}, {}}, {{ItemID::CAB}, {ItemID::CAB}}, {{ItemID::GUN, ItemID::BALL}, {ItemID::GUN, ItemID::BALL}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked.size());
        User& user = User::Instance();
        // A new profile for each case, since skills unlocked in an earlier case would otherwise
        // still launch.
        user.userData = User::NewUserData(GridCreator::Instance());
        for (ItemID id : c.unlocked) user.UnlockSkill(id);
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
        std::vector<ItemID> seen;
        GameEvent::OnStartGame.AddListener(this, "skills", [&] {
            // Other live items are skipped; only these three launched objects matter to the cases.
            for (Item* item : ILiveContent::GetAll<Item>())
                if (item->id == ItemID::CAB || item->id == ItemID::GUN || item->id == ItemID::BALL)
                    seen.push_back(item->id);
        });
        Tap(GameScene::main()->btnPlay);
        EXPECT_EQ(seen, c.launched);
        EXPECT_EQ(GameManager::Instance()->state(), GameState::Playing);
    }
}

}  // namespace
}  // namespace boardtest
