// The claim flight on the real game screen: icons fly into the top bar, each landing pays its
// share, the lock takes every tap while a flight runs, and the pooled effects of the reward spin
// start over on every emission.

#include <gtest/gtest.h>

#include <vector>

#include "core/Content.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/SpinFx.h"

namespace {

using namespace game;

// The flight tests start flights with ItemMove, run the scene's clock forward and compare the
// callbacks, the user's gold and the lock with the time that has passed. A flight reports each
// landing, then its completion, and later its close, and flights that overlap share one lock. The
// last test leaves flights aside: it emits pooled effects, kills them and emits them again to see
// that their age starts over.
class ClaimFlight : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        OpenGameScene(true, 5000);
        fx = FxClaimItem::Create(*Content::main());
        engine_->RunFrames(1);
    }
    void TearDown() override { CloseGameScene(); }

    // The middle of the button in screen coordinates, the space in which taps are injected.
    engine::Vec2 Centre(engine::ui::Button* b) {
        auto r = engine::ui::RectTransformUtility::ScreenRect(*engine::ui::RectTransform::Of(b->gameObject()));
        return {r->x + r->w / 2, r->y + r->h / 2};
    }
    // Frames of 1/60 s (the harness clock) for that many seconds.
    void RunSeconds(float s) { engine_->RunFrames(static_cast<int>(s * 60) + 1); }

    FxClaimItem* fx = nullptr;
};

TEST_F(ClaimFlight, PaysEachShareOnLandingAndTheRestAtTheEnd) {
    GameScene* screen = GameScene::main();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->iconGold.Get(), nullptr) << "the top bar's gold icon is where flights land";
    User& user = User::Instance();
    int32_t before = user.Item(ItemID::Gold);
    int landed = 0, all = 0, closed = 0;
    const auto& icon = screen->iconGold.Get()->transform();
    // Start and target are the same icon, and the two payments differ so that the total tells them
    // apart: 6 landings of 50 and a rest of 20 make 320.
    fx->ItemMove(
        ItemID::Gold, 6, icon, icon, 0,
        [&] {
            ++landed;
            user.AddItem(ItemID::Gold, 50, AdLocation::Spin);
        },
        [&] {
            ++all;
            // Checked inside the callback, since counts read after the run could not show which
            // came first.
            EXPECT_EQ(landed, 6) << "the rest comes after the last icon";
            user.AddItem(ItemID::Gold, 20, AdLocation::Spin);
        },
        [&] { ++closed; });
    engine_->RunFrames(2);
    EXPECT_GT(fx->inFlight(), 0);
    EXPECT_EQ(landed, 0) << "an icon takes a second to land";
    // Icons leave 0.2 s apart and fly 1 s: the last one lands after 2 s; the close 0.5 s later.
    RunSeconds(2.1f);
    EXPECT_EQ(landed, 6);
    EXPECT_EQ(all, 1);
    EXPECT_EQ(closed, 0);
    // Carries the clock from about 2.1 s to about 2.7 s, past the close due at 2.5 s.
    RunSeconds(0.6f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(user.Item(ItemID::Gold), before + 320);
    EXPECT_EQ(fx->inFlight(), 0);
    EXPECT_EQ(fx->lockCount, 0);
}

TEST_F(ClaimFlight, NoIconsPaysAtOnceAndStillCloses) {
    int all = 0, closed = 0;
    // The landing callback fails the test if it is called at all: zero icons must report no
    // landing.
    fx->ItemMove(ItemID::Gold, 0, engine::Vec3{100, 100, 0}, engine::Vec3{10, 10, 0}, 0, [] { FAIL(); },
                 [&] { ++all; }, [&] { ++closed; });
    EXPECT_EQ(all, 1) << "with no icon the completion runs in the call";
    EXPECT_EQ(closed, 0);
    RunSeconds(0.6f);
    EXPECT_EQ(closed, 1);
}

TEST_F(ClaimFlight, TheLockTakesTapsUntilEveryFlightHasEnded) {
    GameScene* screen = GameScene::main();
    User& user = User::Instance();
    engine::Vec2 buy = Centre(screen->btnBuyMeele.Get());
    fx->ItemMove(ItemID::Gold, 1, engine::Vec3{0, 0, 0}, engine::Vec3{50, 50, 0}, 0, nullptr, nullptr);
    RunSeconds(0.5f);
    // Starts about 0.5 s after the first flight. Its last icon leaves 0.4 s later, flies 1 s and
    // closes after another 0.5 s, so it ends near 2.4 s on the first flight's clock, while the
    // first ends at 1.5 s.
    fx->ItemMove(ItemID::Gold, 3, engine::Vec3{0, 0, 0}, engine::Vec3{50, 50, 0}, 0, nullptr, nullptr);
    EXPECT_EQ(fx->lockCount, 2);

    // Neither flight has a paying callback, so a change in gold from here on can only come from
    // the tap.
    int32_t gold = user.Item(ItemID::Gold);
    engine::Input::InjectTap(buy);
    engine_->RunFrames(4);
    EXPECT_EQ(user.Item(ItemID::Gold), gold) << "a tap during a flight buys nothing";

    // The first flight ends (1 s + 0.5 s); the second still runs and keeps the lock.
    RunSeconds(1.2f);
    // About 1.8 s have passed since the first flight began, which lies between the two ends.
    EXPECT_EQ(fx->flights(), 1);
    EXPECT_TRUE(fx->lockUI.Get()->gameObject().activeSelf());
    RunSeconds(1.5f);
    EXPECT_EQ(fx->flights(), 0);
    EXPECT_FALSE(fx->lockUI.Get()->gameObject().activeSelf());

    // The same point as before. That it buys now shows that the earlier tap was stopped by the
    // lock and had not simply missed the button.
    engine::Input::InjectTap(buy);
    engine_->RunFrames(4);
    EXPECT_LT(user.Item(ItemID::Gold), gold) << "with the lock gone the tap buys again";
}

TEST_F(ClaimFlight, SpinEffectsStartOverOnEveryEmission) {
    // Sprites must be loaded, or the check that each child's image has one could not hold.
    ASSERT_GT(engine::Sprites::LoadContent().loaded, 0);
    RegisterSpinFxTemplates(*Content::main());
    for (ItemID id : {ItemID::fx_hoa_giay, ItemID::fireworks_fx1, ItemID::fireworks_fx5, ItemID::fx_coin}) {
        SCOPED_TRACE(EnumUtil::ToString(id));
        Item* item = ContentPoolable::Emit(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->id, id);
        auto* spin = item->gameObject().GetComponent<SpinFx>();
        ASSERT_NE(spin, nullptr);
        EXPECT_GT(item->transform().childCount(), 0u);
        for (size_t i = 0; i < item->transform().childCount(); ++i)
            EXPECT_NE(item->gameObject().GetChild(i)->GetComponent<engine::ui::Image>()->sprite(), nullptr);
        // The effect is aged first, so that an age of 0 after the next emission shows a real
        // restart.
        RunSeconds(0.5f);
        EXPECT_GT(spin->age(), 0.4f);
        item->Kill();
        Item* again = ContentPoolable::Emit(id);
        EXPECT_EQ(again->gameObject().GetComponent<SpinFx>()->age(), 0) << "a reused effect starts from the start";
        again->Kill();
    }
    // Confetti and fireworks leave by themselves; the coins stay until they are returned.
    Item* confetti = ContentPoolable::Emit(ItemID::fx_hoa_giay);
    Item* coins = ContentPoolable::Emit(ItemID::fx_coin);
    // Held by Ref because the confetti may be gone by the time it is looked at, when a raw pointer
    // could not be asked.
    engine::Ref<Item> c(confetti), k(coins);
    RunSeconds(SpinFx::kConfettiLife + 0.2f);
    // Either outcome counts as having left: the object no longer exists, or it exists but is no
    // longer registered. The coins must be both present and registered.
    EXPECT_FALSE(c.Get() && c.Get()->isRegistered());
    EXPECT_TRUE(k.Get() && k.Get()->isRegistered());
}

}  // namespace
