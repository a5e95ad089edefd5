// The message popup: its texts and buttons, the game screen's notices, and how it looks on the
// three screen shapes (set GL_SHOT_DIR to keep the pictures).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include "app/StartUpRun.h"
#include "app/App.h"
#include "board/ItemID.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "profile/BuyManager.h"
#include "ui/PopupFixture.h"
#include "ui/PopupNotice.h"

namespace popuptest {
namespace {

using game::ButtonContent;
using game::PopupNotice;

// Drives the message popup on two levels. The scene tests open it through PopupNotice::Show,
// through the manager with a fill-in callback, or from game code that meets a problem, then read
// its texts and buttons from the object the manager holds. Opening and closing take real time, so
// these tests run some of it before a close and before reading isShown. The look test starts the
// whole program headless instead, lets a small component open the notice in the game scene, and
// judges pixels of the last frame.
PopupNotice* Notice() { return dynamic_cast<PopupNotice*>(PopupManager::Instance()->GetPopup(PopupID::PopupNotice)); }

std::string Text(const engine::Ref<engine::ui::Text>& t) { return t.Get() ? t.Get()->text() : "<none>"; }

int ShownButtons(PopupNotice& n) {
    int shown = 0;
    // Adds 1 for a button that exists and is itself switched on, 0 otherwise. Only btns is
    // counted, so btnClose makes no difference to the result.
    for (auto& b : n.btns) shown += b.Get() && b.Get()->gameObject().activeSelf();
    return shown;
}

TEST(PopupNoticeMessages, EveryMessageOfTheGame) {
    struct Case {
        PopupNotice::Message message;
        const char* title;
        const char* content;
    };
    const Case cases[] = {
        {PopupNotice::kVideoAdsNotAvailable, "RETRY", "Video Ads not available"},
        {PopupNotice::kConnectionError, "Connection Error", "Plase check your internet connection to continue playing"},
        {PopupNotice::Insufficient(game::ItemID::Gold), "Notice", "Insufficient  Gold !"},
        {PopupNotice::Insufficient(game::ItemID::Danh_Gan_1), "Notice", "Insufficient  Danh Gan 1 !"},
        {PopupNotice::kRequireMonster, "Notice", "You have to unlock require monster to claim reward"},
        {PopupNotice::UpgradeHero(30), "Notice", "Upgrade hero to level 30"},
        {PopupNotice::kPurchaseFailed, "Message", "Purchase failed!"},
        {PopupNotice::kError, "Message", "Error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.title, c.title);
        EXPECT_EQ(c.message.content, c.content);
    }
}

TEST_F(PopupSceneTest, NoticeWithoutButtonContentsShowsNoActionButton) {
    ASSERT_TRUE(PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable));
    PopupNotice* n = Notice();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isShown());
    EXPECT_EQ(Text(n->txtTitle), "RETRY");
    EXPECT_EQ(Text(n->txtContent), "Video Ads not available");
    EXPECT_EQ(ShownButtons(*n), 0);
    // Its own close button takes it away.
    RunRealSeconds(0.35f);
    n->btnClose.Get()->onClick.Invoke();
    // The close gets 0.6 s of real time before isShown is read.
    RunRealSeconds(0.6f);
    EXPECT_FALSE(n->isShown());
}

TEST_F(PopupSceneTest, NoticeButtonsRunTheirActionThenClose) {
    int bought = 0;
    // The callback fills the popup as it opens. BUY has an action that counts its runs; LATER has
    // an empty one, and only its label is checked.
    manager().OpenPopup<PopupNotice>(PopupID::PopupNotice, [&](PopupNotice& p) {
        p.SetData("Notice", "Buy it?", {ButtonContent{[&] { ++bought; }, "BUY"}, ButtonContent{{}, "LATER"}});
    });
    PopupNotice* n = Notice();
    // Stops the test here unless both buttons are shown, since both are read by index below.
    ASSERT_EQ(ShownButtons(*n), 2);
    auto label = [](engine::ui::Button* b) { return b->GetComponentInChildren<engine::ui::Text>(true)->text(); };
    EXPECT_EQ(label(n->btns[0].Get()), "BUY");
    EXPECT_EQ(label(n->btns[1].Get()), "LATER");
    n->btns[0].Get()->onClick.Invoke();
    // No frame has run since the click: the action runs inside Invoke, and the popup is already
    // marked as closing when Invoke returns.
    EXPECT_EQ(bought, 1);
    EXPECT_TRUE(n->isClosing);
    RunRealSeconds(0.6f);
    EXPECT_FALSE(n->isShown());

    // Shown again with no buttons: the old ones are hidden, their actions gone with them.
    PopupNotice::Show("Message", "Error");
    // Still reads through the pointer from the first opening, so this relies on the manager
    // showing the same popup object again.
    EXPECT_EQ(ShownButtons(*n), 0);
}

TEST_F(PopupSceneTest, RegisterButtionWithoutContentReadsOk) {
    manager().OpenPopup<PopupNotice>(PopupID::PopupNotice, [](PopupNotice& p) { p.SetData("Notice", "x"); });
    engine::ui::Button* b = Notice()->btns[1].Get();
    int clicks = 0;
    // Added before RegisterButtion so the test can see it dropped: a count of 0 after the click
    // means registering replaced the earlier listeners.
    b->onClick.AddListener([&] { ++clicks; });
    game::ButtonExtension::RegisterButtion(*b);
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_EQ(b->GetComponentInChildren<engine::ui::Text>(true)->text(), "OK");
    b->onClick.Invoke();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PopupSceneTest, GameScreenReportsAMissingVideoInTheNotice) {
    // A melee bought with no gold asks for a video, which this build does not have.
    game::User::Instance().SetItem(game::ItemID::Gold, 0);
    game::GameScene::main()->OnBuyAdsMeele();
    PopupNotice* n = Notice();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isShown());
    EXPECT_EQ(Text(n->txtTitle), "RETRY");
    // The back key closes it, and the board is back in Prepare.
    RunRealSeconds(0.35f);
    // The key press is only queued here; the frames run on the next line handle it and carry out
    // the close.
    engine::Input::InjectBack();
    RunRealSeconds(0.7f);
    EXPECT_FALSE(n->isShown());
    EXPECT_EQ(game::GameManager::Instance()->state(), game::GameState::Prepare);
}

TEST_F(PopupSceneTest, PurchaseShortOfGoldNamesItInTheNotice) {
    // One gold short of the price of 288, the closest a purchase can come and still be refused.
    game::User::Instance().SetItem(game::ItemID::Gold, 287);
    // Starts empty, so a callback that is not called differs from one called with false. The check
    // after Buy needs the answer by the time Buy returns.
    std::optional<bool> done;
    game::BuyManager::Instance().Buy({{game::ItemID::Gold, 288}}, nullptr, [&](bool ok) { done = ok; },
                                     game::AdLocation::GoldUpLevelHero);
    EXPECT_EQ(done, false);
    PopupNotice* n = Notice();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isShown());
    EXPECT_EQ(Text(n->txtTitle), "Notice");
    // The two spaces after "Insufficient" are part of the expected text.
    EXPECT_EQ(Text(n->txtContent), "Insufficient  Gold !");
    // A refused purchase takes nothing: the 287 gold are still there.
    EXPECT_EQ(game::User::Instance().Item(game::ItemID::Gold), 287);
}

// Opens a notice when the game scene starts.
class NoticeAtStart : public engine::ComponentT<NoticeAtStart> {
public:
    PopupNotice::Message message;
    // Shows the notice in Start and not on creation, because the message is assigned after
    // AddComponent has returned.
    void Start() override { PopupNotice::Show(message); }
};

struct NoticeShot {
    int w, h;
};

class PopupNoticeLook : public ::testing::TestWithParam<NoticeShot> {};

TEST_P(PopupNoticeLook, DimmedScreenRoundedPanelTitleAndCloseButton) {
    NoticeShot s = GetParam();
    namespace fs = std::filesystem;
    // The random number gives each run its own folder, so no profile from another size or an
    // earlier run is picked up.
    fs::path dir = fs::temp_directory_path() / ("gl-notice-" + std::to_string(std::random_device{}()));
    std::string data = (dir / "data").string(), size = std::to_string(s.w) + "x" + std::to_string(s.h);
    engine::Log::SetStderr(false);
    // The app and the log capture live inside this lambda, so both are gone before the pixels are
    // checked.
    auto frame = [&] {
        game::ScreenHooks::AddGameSceneBuilder("NoticeAtStart", [](engine::Scene&) {
            engine::SceneObject::Create("noticeAtStart")->AddComponent<NoticeAtStart>()->message =
                PopupNotice::kConnectionError;  // the longest message
        });
        engine::Log::Capture log;
        game::App app;
        app.SetCaptureLastFrame(true);
        // Through the splash and the first launch's consent, then 40 frames of the game scene.
        apptest::StartUpRun run;
        run.framesAfter = 40;
        EXPECT_EQ(run.Main({"--headless", "--size", size, "--frames", "3000", "--data-dir", data}, &app), 0);
        EXPECT_GT(run.readyFrame, 0) << "the game scene took touches";
        // One error-level line anywhere in the run fails the test and prints its text.
        for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        // The builder list outlives the app; left in place, this entry would open the notice in
        // later tests' game scenes too.
        game::ScreenHooks::RemoveGameSceneBuilder("NoticeAtStart");
        if (const char* keep = std::getenv("GL_SHOT_DIR"))
            app.lastFrame().SavePng(fs::path(keep) / ("notice_" + size + ".png"));
        // The lambda returns the image by value, so it stays valid after the app is destroyed.
        return app.lastFrame();
    };
    engine::Image shown = frame();
    ASSERT_EQ(shown.width(), s.w);
    // The backdrop lets at most 38 % of what lies behind through, so around the panel no channel
    // is bright, whatever the board, the buttons or the sky show there.
    for (engine::Vec2 at : {engine::Vec2{12, s.h - s.h / 12.0f}, engine::Vec2{s.w / 2.0f, s.h - s.h / 12.0f},
                            engine::Vec2{s.w - 12.0f, s.h / 12.0f}, engine::Vec2{s.w / 2.0f, s.h / 5.0f}}) {
        // For 450x975 the four points are (12, 893), (225, 893), (438, 81) and (225, 195).
        engine::Rgba8 p = shown.Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        // 38 % of a full 255 is about 97, so 120 leaves some room above that.
        EXPECT_LE(std::max({p.r, p.g, p.b}), 120) << "dimmed at " << at.x << "," << at.y;
    }
    // The panel's light body under the text, and the red title ribbon above it.
    int cx = s.w / 2, cy = s.h / 2;
    // For 450x975 this is (113, 535): left of the centre and a little below it, as y grows
    // downwards.
    engine::Rgba8 body = shown.Pixel(cx - s.w / 4, cy + s.h / 20);
    EXPECT_GT(body.r, 200);
    EXPECT_GT(body.g, 180);
    bool ribbon = false;
    // Walks up to the middle in one column, for 450x975 at x = 150 from y = 244. One red pixel is
    // enough, so the ribbon may sit at a different height on each screen shape.
    for (int y = cy - s.h / 4; y < cy; y += 2) {
        engine::Rgba8 p = shown.Pixel(cx - s.w / 6, y);
        // The limits on green and blue keep the light panel, which is high in red as well, from
        // passing as the ribbon.
        ribbon = ribbon || (p.r > 170 && p.g < 90 && p.b < 90);
    }
    EXPECT_TRUE(ribbon) << "a red ribbon over the panel";
    engine::Log::SetStderr(true);
    // Clears the data folder override before the folder is deleted, so later tests in this process
    // do not point at a missing folder.
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopupNoticeLook, ::testing::Values(NoticeShot{450, 975}, NoticeShot{390, 844}, NoticeShot{768, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace popuptest
