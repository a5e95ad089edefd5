// A gold pack bought as a player buys it in the running game: the shop's button, the pack's BUY
// and the store's own sheet; the pack pays its gold, and a purchase cancelled on the sheet says
// "Error" and pays nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "StartUpRun.h"
#include "game/GameScene.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/store/StoreDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupShop.h"

namespace {

namespace fs = std::filesystem;
using namespace game;
using engine::store::StoreDialog;

// Walks a small state machine through one bought and one cancelled purchase, one step at a time,
// from the run's per-frame callback. Tap and Shown report failure while a button or popup is not
// there yet, and the step is then simply tried again on a later frame. Balances and notice texts
// are copied into locals as the steps pass, and the checks after the run compare them with the
// profile.
bool Tap(engine::ui::Button* b) {
    if (!b || !b->gameObject().activeInHierarchy()) return false;
    auto r = engine::ui::RectTransformUtility::ScreenRect(*engine::ui::RectTransform::Of(b->gameObject()));
    if (!r) return false;
    engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
    return true;
}

// Null when there is no manager, the popup is of another type, or it is hidden or already closing,
// so a tap never goes to a popup on its way out.
template <class T>
T* Shown(PopupID id) {
    PopupManager* m = PopupManager::Instance();
    auto* p = m ? dynamic_cast<T*>(m->GetPopup(id)) : nullptr;
    return p && p->isShown() && !p->isClosing ? p : nullptr;
}

// The whole purchase as a player makes it: the shop's button, the pack's BUY, the store's sheet.
TEST(ShopStore, APackBoughtOnTheStoresSheetPaysItsGoldAndACancelledOneSaysError) {
    fs::path dir = fs::temp_directory_path() / ("gl-shop-store-" + std::to_string(std::random_device{}()));
    engine::Log::SetStderr(false);
    apptest::StartUpRun run;
    run.framesAfter = 600;
    // Steps run in this order, and one that never succeeds leaves `step` short of Done, which the
    // check after the run reports.
    enum Step { OpenShop, BuySmall, SheetBuy, WaitPaid, BuyBig, SheetCancel, Done } step = OpenShop;
    int64_t stepFrame = 0;
    int32_t goldBefore = 0, paid = -1, goldAfterCancel = -1;
    std::string noticeTitle, noticeText, sheetTitle;
    run.eachFrame = [&](int64_t frame) {
        // Each step waits ten frames after the one before and until queued input is used up: a
        // step entered at frame 200 first acts at 210.
        if (!run.readyFrame || frame < stepFrame + 10 || engine::Input::pendingCount() > 0) return;
        GameScene* screen = GameScene::main();
        PopupShop* shop = Shown<PopupShop>(PopupID::PopupShop);
        auto next = [&](Step s) {
            step = s;
            stepFrame = frame;
        };
        switch (step) {
            case OpenShop:
                // Read again on every attempt, so it holds the balance of the frame whose tap got
                // through.
                goldBefore = User::Instance().Item(ItemID::Gold);
                if (screen && Tap(screen->btnShop.Get())) next(BuySmall);
                break;
            case BuySmall:
                // Waiting for both cells also covers BuyBig, which uses cell 1 without checking
                // the count again.
                if (shop && shop->shopItemCellViews.size() == 2 && Tap(shop->shopItemCellViews[0]->btnBuy.Get()))
                    next(SheetBuy);
                break;
            case SheetBuy:
                if (std::optional<engine::Vec2> p = StoreDialog::ButtonPoint(StoreDialog::Choice::Buy)) {
                    engine::Input::InjectTap(*p);
                    next(WaitPaid);
                }
                break;
            case WaitPaid:
                // The gold arrives in shares, so the balance is read only when no flight is left
                // in the air.
                if (FxClaimItem::Instance() && FxClaimItem::Instance()->flights() == 0) {
                    paid = User::Instance().Item(ItemID::Gold) - goldBefore;
                    next(BuyBig);
                }
                break;
            case BuyBig:
                if (shop && Tap(shop->shopItemCellViews[1]->btnBuy.Get())) next(SheetCancel);
                break;
            case SheetCancel:
                if (std::optional<engine::Vec2> p = StoreDialog::ButtonPoint(StoreDialog::Choice::Cancel)) {
                    engine::Input::InjectTap(*p);
                    // Taken as the cancel tap is queued, with the first pack already included; the
                    // check after the run shows that nothing was added from here on.
                    goldAfterCancel = User::Instance().Item(ItemID::Gold);
                    next(Done);
                }
                break;
            case Done:
                // The texts are copied at the first sighting only, so they no longer depend on the
                // popup staying open until the run ends.
                if (auto* notice = Shown<PopupNotice>(PopupID::PopupNotice); notice && noticeTitle.empty()) {
                    noticeTitle = notice->txtTitle->text();
                    noticeText = notice->txtContent->text();
                }
                break;
        }
    };
    EXPECT_EQ(run.Main({"--headless", "--skip-tutorial", "--frames", "3000", "--data-dir", (dir / "data").string()}), 0);
    EXPECT_EQ(step, Done);
    EXPECT_EQ(paid, 30000) << "the pack's gold below level 9, in five shares";
    EXPECT_EQ(User::Instance().Item(ItemID::Gold), goldAfterCancel) << "a cancelled purchase pays nothing";
    EXPECT_EQ(noticeTitle, "Message");
    EXPECT_EQ(noticeText, "Error");
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}

}  // namespace
