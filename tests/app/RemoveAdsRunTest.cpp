// Remove ads as a player buys it in the running game: the button, the store's sheet over the game
// screen, Buy, and the button gone for good, after a restart too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "StartUpRun.h"
#include "app/App.h"
#include "game/GameScene.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/store/StoreDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "profile/User.h"

namespace {

namespace fs = std::filesystem;
using engine::store::StoreDialog;
using game::ItemID;

// Plays the purchase through whole launches of the app. Launch hands every frame to Player::Frame,
// which looks up the button through RemoveAdsButton and Centre, injects taps and notes the frame
// each step happened on. The test then checks those notes against the profile in User. Its
// launches share one data folder, so their order matters: the first only opens the sheet and must
// leave the item unbought, the second buys it, and the third starts from the saved purchase.
std::optional<engine::Vec2> Centre(engine::ui::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy()) return std::nullopt;
    auto* rt = engine::ui::RectTransform::Of(button->gameObject());
    std::optional<engine::Rect> r = rt ? engine::ui::RectTransformUtility::ScreenRect(*rt) : std::nullopt;
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

// Null while no game screen exists; Centre takes null too, so callers can chain the two without a
// check.
engine::ui::Button* RemoveAdsButton() {
    game::GameScene* screen = game::GameScene::main();
    return screen ? screen->btnRemoveAds.Get() : nullptr;
}

// Taps remove ads once the game screen is up, then (when `buy`) Buy on the store's sheet.
struct Player {
    bool buy = true;
    // Frame numbers that double as flags: 0 means the step has not happened yet.
    int64_t tappedRemoveAds = 0, sheetShown = 0, tappedBuy = 0;
    // buttonAfterBuy starts true, so the test's EXPECT_FALSE holds only if Frame really looked
    // after the purchase and found no button.
    bool buttonAtStart = false, buttonAfterBuy = true;

    void Frame(apptest::StartUpRun& run, int64_t frame) {
        // Sampled on each frame from the 11th after the tap (tapped at 200, first sample at 211),
        // so the last sample stands. It comes before the early return so that pending input cannot
        // suspend it.
        if (tappedBuy && frame > tappedBuy + 10) buttonAfterBuy = Centre(RemoveAdsButton()).has_value();
        if (!run.readyFrame || engine::Input::pendingCount() > 0) return;
        if (!tappedRemoveAds && frame >= run.readyFrame + 5) {
            std::optional<engine::Vec2> p = Centre(RemoveAdsButton());
            buttonAtStart = p.has_value();
            // With no visible button tappedRemoveAds stays 0, so the lookup is repeated on the
            // next frame.
            if (!p) return;
            engine::Input::InjectTap(*p);
            tappedRemoveAds = frame;
            return;
        }
        if (!sheetShown && StoreDialog::Current()) sheetShown = frame;
        // A sheet first seen at frame 120 is tapped at 123 at the earliest. With `buy` false the
        // sheet is left open, which the screenshot of the last frame relies on.
        if (buy && sheetShown && !tappedBuy && frame >= sheetShown + 3) {
            std::optional<engine::Vec2> p = StoreDialog::ButtonPoint(StoreDialog::Choice::Buy);
            if (!p) return;
            engine::Input::InjectTap(*p);
            tappedBuy = frame;
        }
    }
};

class RemoveAdsRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // The process id keeps test processes running side by side out of each other's folders.
        dir_ = fs::temp_directory_path() / ("gl_removeads_" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        engine::Log::SetStderr(true);
    }
    int Launch(Player& player, int framesAfter, game::App* app = nullptr, std::string shot = {}) {
        apptest::StartUpRun run;
        run.framesAfter = framesAfter;
        run.eachFrame = [&](int64_t frame) { player.Frame(run, frame); };
        std::vector<std::string> args = {"--headless", "--skip-tutorial", "--frames", "3000", "--data-dir", (dir_ / "data").string()};
        if (!shot.empty()) args.insert(args.end(), {"--screenshot", shot});
        return run.Main(args, app);
    }
    fs::path dir_;
};

TEST_F(RemoveAdsRun, BoughtThroughTheStoresSheetItStaysGoneAfterARestart) {
    // First the sheet, as it looks over the game screen.
    Player look;
    look.buy = false;
    game::App app;
    app.SetCaptureLastFrame(true);
    // SetUp only removed the folder, and the PNG is to be written straight into it.
    fs::create_directories(dir_);
    ASSERT_EQ(Launch(look, 40, &app, (dir_ / "sheet.png").string()), 0);
    ASSERT_TRUE(look.buttonAtStart);
    ASSERT_GT(look.sheetShown, 0);
    // The sheet is the light panel along the bottom edge, over the dimmed game.
    const engine::Image& frame = app.lastFrame();
    engine::Rgba8 sheet = frame.Pixel(20, frame.height() - 40);
    EXPECT_GT(sheet.r, 230);
    EXPECT_GT(sheet.g, 230);
    EXPECT_GT(sheet.b, 230);
    EXPECT_EQ(game::User::Instance().Item(ItemID::RemoveAds), 0);

    Player player;
    ASSERT_EQ(Launch(player, 300), 0);
    ASSERT_GT(player.tappedBuy, 0);
    EXPECT_EQ(game::User::Instance().Item(ItemID::RemoveAds), 1);
    EXPECT_EQ(game::User::Instance().Item(ItemID::IAP_Count), 1);
    EXPECT_FALSE(player.buttonAfterBuy);
    EXPECT_EQ(StoreDialog::Current(), nullptr);

    // The next launch never shows the button.
    Player again;
    ASSERT_EQ(Launch(again, 10), 0);
    EXPECT_FALSE(again.buttonAtStart);
    EXPECT_EQ(game::User::Instance().Item(ItemID::RemoveAds), 1);
}

}  // namespace
