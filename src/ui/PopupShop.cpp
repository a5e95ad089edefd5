/*
 * Sells gold: a free amount for watching a video and paid packs, both bought through BuyManager
 * and paid out by FlyGold. PopupShop::BuildCells removes the old cells on each opening, emits new
 * ones from the registered templates and calls their SetData, which fixes the reward and binds the
 * button. A tap marks the cell as busy and asks BuyManager; the answer arrives in a callback that
 * may find the cell gone, so the reward is copied beforehand. ShopManager keeps the daily count
 * and the wait of the free gold, and the ad cell polls it in Update. OnShopNotice is raised when
 * the offer's state changes.
 */
#include "ui/PopupShop.h"

#include <algorithm>
#include <string>

#include "audio/AudioAssistant.h"
#include "board/GameEvent.h"
#include "core/Content.h"
#include "core/EnumUtil.h"
#include "core/NumberUtils.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "profile/BuyManager.h"
#include "profile/Services.h"
#include "profile/ShopManager.h"
#include "profile/TimeSchedule.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/ListCell.h"
#include "ui/HeroPicture.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::ui::RectTransform;

namespace {

// The number of flying icons. The gold is paid in one share more than this, so ShopShare and both
// payment paths in FlyGold depend on it together.
constexpr int kFlightIcons = 4;

using kit::SetText;

// An empty Ref is passed over, so callers need not check that the button exists.
void SetUsable(engine::Ref<engine::ui::Button>& ref, bool on) {
    if (engine::ui::Button* b = ref.Get()) b->SetInteractable(on);
}

// The light inner card every shop cell sits on, with its title.
RectTransform* CellCard(engine::SceneObject* root, const char* title, engine::Ref<engine::ui::Text>* titleOut) {
    // titleOut may be null: the ad cell keeps its title this way, the pack cell passes nullptr.
    RectTransform* card = kit::At(root, "card", kit::kCentre, {0, 0}, ShopAdsCellView::kSize);
    kit::Fill(card, "ui/panel_inner", true);
    engine::ui::Text* t =
        HeroPicture::PanelText(kit::At(&card->gameObject(), "txtName", kit::kTop, {40, 26}, {250, 34}), title, 24);
    if (titleOut) *titleOut = engine::Ref<engine::ui::Text>(t);
    return card;
}

// A store failure reads "Error" even when the purchase dispatcher has just opened its own notice
// (it names the pack as if it were an amount the player lacked).
void ShowStoreError() {
    PopupManager* m = PopupManager::Instance();
    // An open notice is reused when it is shown, not closing and the one the manager is showing.
    // Its text is then replaced in place; in any other case a new notice is asked for.
    auto* open = m ? dynamic_cast<PopupNotice*>(m->GetPopup(PopupID::PopupNotice)) : nullptr;
    if (open && open->isShown() && !open->isClosing && m->showingPopup() == PopupID::PopupNotice)
        open->SetData(PopupNotice::kError.title, PopupNotice::kError.content);
    else
        PopupNotice::Show(PopupNotice::kError);
}

}  // namespace

// A reward of 1003 gives shares of 200, so five payments bring 1000 and the remaining 3 are
// dropped. A reward below 5, or a negative one, gives 0.
int32_t ShopShare(int32_t reward) { return std::max(0, reward) / (kFlightIcons + 1); }

// Pays the reward in kFlightIcons + 1 equal shares, either during the icons' flight or at once.
// Calling it is the payment itself, so callers must have settled the claim or purchase first.
void FlyGold(int32_t reward, engine::ui::Image* from, AdLocation location) {
    int32_t share = ShopShare(reward);
    // Captures by value, since the flight may call it after FlyGold has returned. A zero share
    // adds no item, but the coin sound still plays.
    auto pay = [share, location] {
        if (share > 0) User::Instance().AddItem(ItemID::Gold, share, location);
        AudioAssistant::PlaySound("Coin");
    };
    FxClaimItem* fx = FxClaimItem::Instance();
    GameScene* screen = GameScene::main();
    engine::ui::Image* to = screen ? screen->TopBarIcon(ItemID::Gold) : nullptr;
    // The instant path also serves callers that pass a null from because their cell is gone. The
    // gold is then added without any animation.
    if (!fx || !to || !from) {
        engine::Log::Error("Gold of ", share * (kFlightIcons + 1), ": no claim flight in this scene; it is paid at once");
        // The <= makes five passes for four icons, matching the four landings and the final
        // payment of the flight.
        for (int i = 0; i <= kFlightIcons; ++i) pay();
        return;
    }
    // pay is given twice: once for the landing icons and once for the end of the flight. Dropping
    // either would pay less than five shares.
    fx->ItemMove(ItemID::Gold, kFlightIcons, from->transform(), to->transform(), 0, pay, pay);
}

// ============================== the free gold ==============================

bool ShopAdsCellView::CanWatchAdsToday() const { return ShopManager::Instance().CanWatchAdsToday(); }

// Prepares a cell for use, whether it is new or comes back from the pool with old state. The
// reward is read from the game screen once here, so the amount shown is the amount later paid;
// without a screen it is 0.
void ShopAdsCellView::SetData() {
    GameScene* screen = GameScene::main();
    reward = screen ? std::max(0, screen->quaGold) : 0;
    SetText(txtReward, NumberUtils::ToKMB(reward));
    watching_ = false;
    Refresh();
    ready_ = ShopManager::Instance().FreeGoldReady(TimeSchedule::Instance());
    // A first setting of the button from the wait alone; Update then also takes the running video
    // and the day's allowance into account.
    SetUsable(btnClaim, ready_);
    SetText(txtResetTime, ShopManager::Instance().ResetTimeText(TimeSchedule::Instance()));
    if (engine::ui::Button* b = btnClaim.Get()) {
        // A reused cell may still carry the listener of its last use, and without this a tap would
        // call OnAds twice.
        b->onClick.RemoveAllListeners();
        engine::Ref<ShopAdsCellView> self(this);
        b->onClick.AddListener([self] {
            if (ShopAdsCellView* c = self.Get()) c->OnAds();
        });
    }
}

void ShopAdsCellView::Refresh() {
    SetText(txtRemainToday, ShopManager::Instance().RemainTodayText());
    // Shows the videos left as the daily maximum minus those watched, so the number falls by one
    // with each counted claim.
    SetText(txtAdsRemain, "x" + std::to_string(ShopManager::MaxAdsPerDay - ShopManager::Instance().AdsWatchToday()));
}

// Follows the clock while the cell is registered. ready_ works as a latch: it turns true here
// once, which raises OnShopNotice a single time instead of every frame, and OnClaim turns it off
// again.
void ShopAdsCellView::Update() {
    if (!isRegistered()) return;
    ShopManager& shop = ShopManager::Instance();
    TimeSchedule& schedules = TimeSchedule::Instance();
    // A new day: the count starts over and the button is usable at once (the wait restarted with
    // the day does not hold back the day's first video).
    if (shop.ResetDailyIfDue(schedules)) {
        Refresh();
        GameEvent::OnShopNotice.Invoke();
        // Set before the next check, so a new day does not raise the notice a second time in the
        // same frame.
        ready_ = true;
    }
    // The wait ended: the game screen's dot follows.
    if (!ready_ && shop.FreeGoldReady(schedules)) {
        GameEvent::OnShopNotice.Invoke();
        ready_ = true;
    }
    // Worked out anew each frame from three conditions, so the button returns by itself after a
    // failed video or at the end of the wait.
    SetUsable(btnClaim, ready_ && !watching_ && shop.CanWatchAdsToday());
    SetText(txtResetTime, shop.ResetTimeText(schedules));
}

// The click sounds before the checks, so a tap that is turned down is still heard.
void ShopAdsCellView::OnAds() {
    AudioAssistant::PlaySound("BtnClick");
    ShopManager& shop = ShopManager::Instance();
    if (!shop.CanWatchAdsToday() || watching_ || !ready_) return;
    // Set before Buy is called, so that an answer arriving during the call can clear it. Until
    // then further taps are ignored.
    watching_ = true;
    SetUsable(btnClaim, false);
    engine::Ref<ShopAdsCellView> self(this);
    // Copied because the cell may be gone, and its reward with it, when the answer comes.
    int32_t gold = reward;
    BuyManager::Instance().Buy({ItemValueFloat{ItemID::Ads, 0}}, nullptr, [self, gold](bool ok) {
        ShopAdsCellView* cell = self.Get();
        // A pooled cell can still exist after it was taken off the screen, so one that is no
        // longer registered is treated as gone.
        if (cell && !cell->isRegistered()) cell = nullptr;
        if (cell) cell->watching_ = false;
        // A failed video leaves the count and the wait untouched. With watching_ already cleared,
        // the button can be used again from the next Update.
        if (!ok) {
            PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable);
            return;
        }
        if (cell) {
            cell->OnClaim();
            return;
        }
        // The shop closed while the video played: the video was watched, so it still pays.
        if (ShopManager::Instance().ClaimFreeGold(TimeSchedule::Instance())) {
            // Reached after ClaimFreeGold has accepted the claim, so the notice goes out with the
            // new count already stored.
            GameEvent::OnShopNotice.Invoke();
            // With no image to fly from, FlyGold takes its instant path and pays the copied
            // amount.
            FlyGold(gold, nullptr, AdLocation::AdsUpgradeSkill);
        }
    }, AdLocation::AdsUpgradeSkill);
}

// The claim is recorded first and the gold follows, so a claim that ShopManager turns down pays
// nothing and leaves the cell as it was.
void ShopAdsCellView::OnClaim() {
    ShopManager& shop = ShopManager::Instance();
    if (!shop.ClaimFreeGold(TimeSchedule::Instance())) return;  // the day's allowance was used up
    Refresh();
    GameEvent::OnShopNotice.Invoke();
    // Ends the latch so that Update waits for FreeGoldReady again. If it stayed true, the button
    // would be offered straight after the claim while the allowance lasts.
    ready_ = false;
    SetUsable(btnClaim, false);
    FlyGold(reward, iconGold.Get(), AdLocation::AdsUpgradeSkill);
}

// The cell's own Ref members go through the remap after the base call, and a Ref added to the
// class needs a line here.
void ShopAdsCellView::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(txtName);
    remap.Remap(txtAdsRemain);
    remap.Remap(txtResetTime);
    remap.Remap(txtReward);
    remap.Remap(txtRemainToday);
    remap.Remap(iconGold);
    remap.Remap(btnClaim);
}

engine::SceneObject& ShopAdsCellView::Template() {
    // Built on the first call and shared by later ones. The return type is spelled out because a
    // deduced one would drop the reference.
    static engine::SceneObject& made = []() -> engine::SceneObject& {
        auto root = engine::SceneObject::CreateDetached("adsShopCellView");
        root->AddComponent<RectTransform>()->SetSizeDelta(kSize);
        auto* cell = root->AddComponent<ShopAdsCellView>();
        // The same id that BuildCells asks for when it emits the cell; the two must match.
        cell->id = ItemID::adsShopCellView;
        RectTransform* card = CellCard(root.get(), "FREE GOLD", &cell->txtName);
        engine::SceneObject* c = &card->gameObject();
        kit::Picture(kit::At(c, "picture", {0, 0.5f}, {66, 0}, {100, 100}), "ui/gold_pack_small");
        cell->txtAdsRemain = engine::Ref<engine::ui::Text>(
            kit::Label(kit::At(c, "txtAdsRemain", {0, 0.5f}, {100, 38}, {60, 30}), "", 22));
        RectTransform* pill = kit::At(c, "reward", kit::kTop, {40, 70}, {170, 44});
        kit::Fill(pill, "ui/panel", true);
        cell->iconGold = engine::Ref<engine::ui::Image>(
            kit::Picture(kit::At(&pill->gameObject(), "iconGold", {0, 0.5f}, {24, 0}, {32, 32}), "ui/coin"));
        cell->txtReward = engine::Ref<engine::ui::Text>(
            kit::Label(kit::At(&pill->gameObject(), "txtReward", {0, 0.5f}, {98, -2}, {120, 36}), "", 24));
        cell->txtRemainToday = engine::Ref<engine::ui::Text>(HeroPicture::PanelText(
            kit::At(c, "txtRemainToday", kit::kBottomLeft, {94, -24}, {170, 26}), "", 16));
        cell->txtResetTime = engine::Ref<engine::ui::Text>(HeroPicture::PanelText(
            kit::At(c, "txtResetTime", kit::kBottomRight, {-76, -14}, {150, 22}), "", 15));
        engine::ui::Button* claim =
            kit::MakeButton(c, "btnClaim", kit::kBottomRight, {-76, -50}, {128, 50}, "ui/btn_green");
        kit::Picture(kit::At(&claim->gameObject(), "icon", {0, 0.5f}, {26, -2}, {28, 28}), "ui/icon_video");
        kit::Label(kit::At(&claim->gameObject(), "label", kit::kCentre, {14, -3}, {86, 40}), "FREE", 22);
        cell->btnClaim = engine::Ref<engine::ui::Button>(claim);
        // Ownership moves to Content here, and the static keeps a reference to the kept object.
        return Content::KeepTemplate(std::move(root));
    }();
    return made;
}

// ============================== a gold pack ==============================

void ShopItemCellView::SetData(ItemID pack) {
    // Sets the cell up for one pack and clears what an earlier use left behind: the buying flag,
    // the disabled button and the old listener.
    packID = pack;
    buying_ = false;
    if (engine::ui::Button* b = btnBuy.Get()) {
        b->SetInteractable(true);
        b->onClick.RemoveAllListeners();
        engine::Ref<ShopItemCellView> self(this);
        b->onClick.AddListener([self] {
            if (ShopItemCellView* c = self.Get()) c->OnBuy();
        });
    }
    const User& user = User::Instance();
    const UserShopItem* item = ShopManager::Instance().GetPack(pack);
    GameScene* screen = GameScene::main();
    ItemID melee = screen ? screen->inAppMeleeID : ItemID::None, range = screen ? screen->inAppRangeID : ItemID::None;
    // The amount depends on the player's level and the two units offered by the game screen. It is
    // fixed here for as long as the cell shows this pack; an unknown pack gives 0.
    reward = item ? item->Reward(user.Item(ItemID::PlayingLevel), melee, range) : 0;
    SetText(txtReward, NumberUtils::ToKMB(reward));
    // GetPrice may be unset, and the price is then empty. An empty price leaves the word "BUY" on
    // the button.
    std::string price = services::GetPrice ? services::GetPrice(pack) : std::string();
    SetText(txtDiscountPrice, price.empty() ? "BUY" : price);
    // pack_gold_1 gets the medium picture, and any other pack the large one.
    if (engine::ui::Image* img = goldImage.Get())
        img->SetSprite(engine::Sprites::Find(pack == ItemID::pack_gold_1 ? "ui/gold_pack_medium" : "ui/gold_pack_large"));
}

void ShopItemCellView::OnBuy() {
    AudioAssistant::PlaySound("BtnClick");
    // Stops a second purchase while one is running, and a tap on a cell that was never given a
    // pack.
    if (buying_ || packID == ItemID::None) return;
    buying_ = true;
    SetUsable(btnBuy, false);
    engine::Ref<ShopItemCellView> self(this);
    // Keeps the amount the player saw when buying, for the case that the cell is gone when the
    // store answers.
    int32_t gold = reward;
    BuyManager::Instance().Buy({ItemValueFloat{packID, 0}}, nullptr, [self, gold](bool success) {
        ShopItemCellView* cell = self.Get();
        // A cell still in use handles the answer itself, which also frees its button. Otherwise
        // the callback pays or reports on its own, so a paid purchase is not lost when the shop
        // closes.
        if (cell && cell->isRegistered()) {
            cell->OnPurchased(success);
        } else if (success) {
            // Paid for while the shop was closed under the store's sheet: the gold is still owed.
            FlyGold(gold, nullptr, AdLocation::ShopGold);
        } else {
            ShowStoreError();
        }
    }, AdLocation::ShopGold, {}, false, false, "EXTRA CARD", "You will randomly receive 1 reward in opened cards");
}

void ShopItemCellView::OnPurchased(bool success) {
    // The button is freed for both outcomes, so a failed purchase can be tried again and a pack
    // can be bought more than once.
    buying_ = false;
    SetUsable(btnBuy, true);
    if (!success) {
        ShowStoreError();
        return;
    }
    FlyGold(reward, goldImage.Get(), AdLocation::ShopGold);
}

void ShopItemCellView::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(txtReward);
    remap.Remap(txtDiscountPrice);
    remap.Remap(goldImage);
    remap.Remap(btnBuy);
}

engine::SceneObject& ShopItemCellView::Template() {
    static engine::SceneObject& made = []() -> engine::SceneObject& {
        auto root = engine::SceneObject::CreateDetached("itemShopCellView");
        root->AddComponent<RectTransform>()->SetSizeDelta(kSize);
        auto* cell = root->AddComponent<ShopItemCellView>();
        cell->id = ItemID::itemShopCellView;
        RectTransform* card = CellCard(root.get(), "GOLD PACK", nullptr);
        engine::SceneObject* c = &card->gameObject();
        cell->goldImage = engine::Ref<engine::ui::Image>(
            kit::Picture(kit::At(c, "goldImage", {0, 0.5f}, {66, 0}, {110, 110}), "ui/gold_pack_medium"));
        RectTransform* pill = kit::At(c, "reward", kit::kTop, {40, 70}, {170, 44});
        kit::Fill(pill, "ui/panel", true);
        kit::Picture(kit::At(&pill->gameObject(), "iconGold", {0, 0.5f}, {24, 0}, {32, 32}), "ui/coin");
        cell->txtReward = engine::Ref<engine::ui::Text>(
            kit::Label(kit::At(&pill->gameObject(), "txtReward", {0, 0.5f}, {98, -2}, {120, 36}), "", 24));
        engine::ui::Button* buy =
            kit::TextButton(c, "btnBuy", kit::kBottomRight, {-76, -50}, {128, 50}, "ui/btn_orange", "BUY", 22);
        // The price text is the button's own label, so SetData replaces the "BUY" given here.
        cell->txtDiscountPrice = engine::Ref<engine::ui::Text>(buy->gameObject().GetComponentInChildren<engine::ui::Text>());
        cell->btnBuy = engine::Ref<engine::ui::Button>(buy);
        return Content::KeepTemplate(std::move(root));
    }();
    return made;
}

// ============================== the shop ==============================

void PopupShop::OnShow() {
    // The cells are made after the base class has shown the popup, and on every opening, so
    // rewards and prices are current.
    Popup::OnShow();
    BuildCells();
}

void PopupShop::BuildCells() {
    // Cells of the last opening are removed before the lists are cleared, as the lists are the way
    // to reach them. Cells no longer registered are skipped.
    for (auto& ref : shopAdsCellViews)
        if (ShopAdsCellView* c = ref.Get(); c && c->isRegistered()) c->Kill();
    for (auto& ref : shopItemCellViews)
        if (ShopItemCellView* c = ref.Get(); c && c->isRegistered()) c->Kill();
    shopAdsCellViews.clear();
    shopItemCellViews.clear();
    RectTransform* parent = cellParent.Get();
    // Without a parent the shop stays empty, with the old cells already removed.
    if (!parent) return;
    if (engine::ui::GridLayoutGroup* grid = layoutGroup.Get()) grid->cellSize = ShopAdsCellView::kSize;
    if (auto* ads = EmitListCell<ShopAdsCellView>(ItemID::adsShopCellView, parent, "The shop")) {
        ads->SetData();
        shopAdsCellViews.emplace_back(ads);
    }
    // Packs follow the ad cell in the order of the table. A cell that cannot be emitted is left
    // out and the others are still built.
    for (const ShopItem& entry : ShopManager::listShopItems())
        if (auto* pack = EmitListCell<ShopItemCellView>(ItemID::itemShopCellView, parent, "The shop")) {
            pack->SetData(entry.id);
            shopItemCellViews.emplace_back(pack);
        }
    // Rebuilt once after all cells are in place. The size is fitted afterwards, if the parent
    // carries a ContentSizeFitter, so that it follows the finished layout.
    if (engine::ui::GridLayoutGroup* grid = layoutGroup.Get()) grid->Rebuild();
    if (auto* fit = parent->gameObject().GetComponent<engine::ui::ContentSizeFitter>()) fit->Fit();
}

void PopupShop::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(shopItemCellViews);
    remap.Remap(shopAdsCellViews);
    remap.Remap(cellParent);
    remap.Remap(layoutGroup);
}

// The registry must hold both templates before the shop opens, because BuildCells emits its cells
// by their ids.
void PopupShop::RegisterCells(Content& registry) {
    registry.Register(ShopAdsCellView::Template());
    registry.Register(ShopItemCellView::Template());
}

// Makes the frame of the shop with an empty cell area; the cells themselves come from BuildCells.
std::unique_ptr<engine::SceneObject> PopupShop::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupShop& popup = PopupTemplates::NewRoot<PopupShop>(PopupID::PopupShop, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {410, 655}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "SHOP");
    RectTransform* content = kit::At(p, "cellParent", kit::kTop, {0, 336}, {390, 560});
    auto* grid = content->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    grid->cellSize = ShopAdsCellView::kSize;
    // Three cells 168 high with two gaps of 14 take 532 of the area's height of 560.
    grid->spacing = {0, 14};
    grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->childAlignment = engine::ui::TextAnchor::UpperCenter;
    popup.cellParent = engine::Ref<RectTransform>(content);
    popup.layoutGroup = engine::Ref<engine::ui::GridLayoutGroup>(grid);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    return root;
}

}  // namespace game
