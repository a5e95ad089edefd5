// The shop and the collection as a player meets them in the running game, at a phone and a tablet
// size: the program starts as a player starts it, the screen's button is tapped, and the frame is
// checked (dimmed around the panel, the panel's light body) and kept in GL_SHOT_DIR when that is
// set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "app/App.h"
#include "app/StartUpRun.h"
#include "game/GameScene.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "profile/User.h"
#include "ui/PopupCollection.h"
#include "ui/PopupManager.h"
#include "ui/PopupShop.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

std::optional<engine::Vec2> Centre(engine::ui::Button* b) {
    if (!b || !b->gameObject().activeInHierarchy()) return std::nullopt;
    auto r = engine::ui::RectTransformUtility::ScreenRect(*engine::ui::RectTransform::Of(b->gameObject()));
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

bool Tap(engine::ui::Button* b) {
    std::optional<engine::Vec2> p = Centre(b);
    if (p) engine::Input::InjectTap(*p);
    return p.has_value();
}

template <class T>
T* Shown(PopupID id) {
    PopupManager* m = PopupManager::Instance();
    auto* p = m ? dynamic_cast<T*>(m->GetPopup(id)) : nullptr;
    return p && p->isShown() && !p->isClosing ? p : nullptr;
}

fs::path TempDir(const char* what) { return fs::temp_directory_path() / (std::string(what) + std::to_string(std::random_device{}())); }

struct Case {
    bool collection;
    int w, h;
};

class ShopCollectionLook : public ::testing::TestWithParam<Case> {};

TEST_P(ShopCollectionLook, OpensFromItsButtonOverTheGameScreen) {
    const Case c = GetParam();
    // A start-up per picture is slow under the sanitizers: plain runs check one screen per size.
    bool sample = (!c.collection && c.w == 450) || (c.collection && c.w == 768);
    if (!sample && !std::getenv("GL_SHOT_DIR")) GTEST_SKIP() << "set GL_SHOT_DIR to check and keep every screen";
    fs::path dir = TempDir("gl-shop-look-");
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    engine::Log::SetStderr(false);
    engine::Log::Capture log;
    App app;
    app.SetCaptureLastFrame(true);
    apptest::StartUpRun run;
    run.framesAfter = 90;
    bool tapped = false;
    run.eachFrame = [&](int64_t frame) {
        if (!run.readyFrame) return;
        // One unit owned, so the collection shows a unit in colour beside the silhouettes.
        if (frame == run.readyFrame + 2) User::Instance().UnlockHero(ItemID::Danh_Xa_4);
        GameScene* screen = GameScene::main();
        if (frame == run.readyFrame + 5 && screen)
            tapped = Tap(c.collection ? screen->btnCollection.Get() : screen->btnShop.Get());
    };
    EXPECT_EQ(run.Main({"--headless", "--skip-tutorial", "--size", size, "--frames", "3000", "--data-dir",
                        (dir / "data").string()},
                       &app),
              0);
    ASSERT_GT(run.readyFrame, 0);
    EXPECT_TRUE(tapped);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    const engine::Image& shown = app.lastFrame();
    ASSERT_EQ(shown.width(), c.w);
    if (const char* keep = std::getenv("GL_SHOT_DIR"))
        shown.SavePng(fs::path(keep) / (std::string(c.collection ? "collection_" : "shop_") + size + ".png"));
    for (int x : {6, c.w - 6}) {
        engine::Rgba8 p = shown.Pixel(x, c.h - 6);
        EXPECT_LE(std::max({p.r, p.g, p.b}), 120) << "dimmed at " << x;
    }
    int brightest = 0;
    for (int x = c.w / 2 - 190; x < c.w / 2 - 150; x += 2)
        brightest = std::max<int>(brightest, shown.Pixel(x, c.h / 2 + 2).r);
    EXPECT_GT(brightest, 200) << "the panel's light body";
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopCollectionLook,
                         ::testing::Values(Case{false, 450, 975}, Case{false, 768, 1024}, Case{true, 450, 975},
                                           Case{true, 768, 1024}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.collection ? "collection_" : "shop_") +
                                    std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
