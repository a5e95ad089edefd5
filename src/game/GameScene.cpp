/*
 * Runs the battle screen's interface: buying units, starting the battle, progress marks, notices,
 * the gift crow and the store offers. Init sets the unit ids and prices, binds the buttons and
 * subscribes to the game events; Refresh then recomputes prices and rebinds the buy buttons when
 * the gold or the formation changes. A purchase goes through BuyWithGold or BuyWithVideo into
 * Claim, which puts the unit on the board first and records it in the saved formation second. The
 * play button goes through OnStart, an optional connection check and BeginBattle to
 * GameManager::StartBattle. Callbacks that wait on a video, a connection check or a tween hold the
 * scene through an engine::Ref and check it before use.
 */
#include "game/GameScene.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/UiKit.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "game/MenuScene.h"
#include "game/ScreenHooks.h"
#include "board/Slot.h"
#include "core/EnumUtil.h"
#include "board/GameEvent.h"
#include "core/ILiveContent.h"
#include "core/NumberUtils.h"
#include "core/SceneOverlay.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/BuyManager.h"
#include "profile/CollectionManager.h"
#include "profile/RecordRepair.h"
#include "profile/ShopManager.h"
#include "profile/SkillInfo.h"
#include "profile/User.h"

namespace game {

namespace {

using kit::SetText;
using kit::Show;

// Clears the earlier listeners before adding the new one, so binding again replaces the action;
// otherwise one tap would run it twice after a second Init. With no button the action is dropped.
void Bind(const engine::Ref<engine::ui::Button>& b, std::function<void()> action) {
    engine::ui::Button* button = b.Get();
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

// Null both when there is no manager and when the manager has no layout in play, so callers test
// the result before using the board.
BoardLayout* Board() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->board() : nullptr;
}

bool InBonusLevel() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->isLevelBonus;
}

// The bought unit: the chain member of merge order 0. When its file did not load, the next one
// would be sold at the first one's price, so the fallback (which has no template) is kept.
ItemID FirstOfChain(const std::vector<CharacterData*>& chain, ItemID fallback) {
    for (const CharacterData* d : chain)
        if (d && d->mergeOrder == 0) return d->id;
    return fallback;
}

}  // namespace

GameScene* GameScene::main() {
    return main_.Get();
}

// Gold is the one item with an icon here; other ids give null, which a caller has to handle.
engine::ui::Image* GameScene::TopBarIcon(ItemID id) const {
    return id == ItemID::Gold ? iconGold.Get() : nullptr;
}

GameScene::RemoteSettings GameScene::GetRemoteSettings() {
    return remoteSettings ? remoteSettings() : RemoteSettings{};
}

void GameScene::Awake() {
    BaseScene::Awake();
    main_ = engine::Ref<GameScene>(this);
}

// Mirrors the subscriptions made in Init. The card notice is removed too although Init adds it
// only when skills are shown; Init itself removes listeners before adding them, so removing an
// absent one is an expected case.
void GameScene::OnDestroy() {
    GameEvent::OnItemChanged.RemoveListener(this, &GameScene::OnItemChanged);
    GameEvent::OnGameStateChanged.RemoveListener(this, &GameScene::OnGameStateChanged);
    GameEvent::OnPopupChanged.RemoveListener(this, &GameScene::OnPopupChanged);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &GameScene::Refresh);
    GameEvent::OnCardNotice.RemoveListener(this, &GameScene::OnNoticeCard);
    GameEvent::OnCollectionNotice.RemoveListener(this, &GameScene::OnNoticeCollection);
    GameEvent::OnShopNotice.RemoveListener(this, &GameScene::OnNoticeShop);
    // Cleared only while it still points at this scene: if another scene has registered itself in
    // Awake by then, its registration must survive this one's end.
    if (main_.GetUnchecked() == this) main_.Reset();
    BaseScene::OnDestroy();
}

// References are grouped by type because one braced list of pointers must hold a single type. A
// new engine::Ref field of the scene needs its own entry here, or the remapping passes it by.
void GameScene::RemapRefs(const engine::RefRemap& remap) {
    BaseScene::RemapRefs(remap);
    remap.Remap(anim);
    for (auto* b : {&btnPlay, &btnBuyMeele, &btnBuyRange, &btnSetting, &btnCard, &btnShop, &btnCollection, &btnHero,
                    &btnRemoveAds, &btnCheat, &conQuaRight, &conQuaLeft, &quaBox, &btnInAppRange, &btnInAppMelee})
        remap.Remap(*b);
    for (auto* t : {&txtGoldMeele, &txtGoldRange, &txtLevel, &txtGold, &conQuaRightText, &conQuaLeftText})
        remap.Remap(*t);
    for (auto* i : {&iconPiceMeele, &iconPiceRange, &noticeCard, &noticeCollection, &shopNotice, &extraRange,
                    &extraMeele, &iconGold})
        remap.Remap(*i);
    remap.Remap(bgBall);
    remap.Remap(btnGroup);
    remap.Remap(btnMeleePos);
    remap.Remap(btnRangePos);
    remap.Remap(rangeTf);
    remap.Remap(meleeTf);
    remap.Remap(iconMeele);
    remap.Remap(iconRange);
    remap.Remap(heroGraphic);
    remap.Remap(sceneOverlayCanvas);
}

// ---- start ----

void GameScene::Init() {
    const CharacterDataManager& units = CharacterDataManager::Instance();
    // Both ids come first: the buy icons just below draw them, and BuyWithGold and Claim use them
    // later as the unit to sell.
    meeleID = FirstOfChain(units.meelesMergerOrder, ItemID::Danh_Gan_1);
    rangeID = FirstOfChain(units.rangesMergerOrder, ItemID::Danh_Xa_1);
    ShowBuyIcon(meeleID, iconMeele.Get(), true);
    ShowBuyIcon(rangeID, iconRange.Get(), false);
    User& user = User::Instance();
    // These are the plain prices. On a normal level the Refresh call further down replaces them,
    // with 0 where a unit is still owed to the player.
    meeleGold = user.GoldBuyMeele();
    rangeGold = user.GoldBuyRange();
    isPlaying = false;
    // Undoes the lock OnStart puts on the play and buy buttons, so a repeated Init leaves them
    // usable.
    SetButtonsInteractable(true);

    // Notices, each subscribed once however often Init runs.
    if (GetRemoteSettings().ShowSkill) {
        // Called once directly because the event reports later changes; without this call the mark
        // would keep its old look until the next notice.
        OnNoticeCard();
        GameEvent::OnCardNotice.RemoveListener(this, &GameScene::OnNoticeCard);
        GameEvent::OnCardNotice.AddListener(this, &GameScene::OnNoticeCard);
    } else {
        Show(noticeCard, false);
    }
    OnNoticeCollection();
    GameEvent::OnCollectionNotice.RemoveListener(this, &GameScene::OnNoticeCollection);
    GameEvent::OnCollectionNotice.AddListener(this, &GameScene::OnNoticeCollection);
    OnNoticeShop();
    GameEvent::OnShopNotice.RemoveListener(this, &GameScene::OnNoticeShop);
    GameEvent::OnShopNotice.AddListener(this, &GameScene::OnNoticeShop);

    // The two buy buttons are missing from this list on purpose of their changing action: BindBuy
    // attaches either the gold or the video purchase on each full Refresh.
    Bind(btnPlay, [this] { OnStart(); });
    Bind(btnSetting, [this] { OnSetting(); });
    Bind(btnCard, [this] { OnCard(); });
    Bind(btnRemoveAds, [this] { OnBuyAdsRemove(); });
    Bind(conQuaLeft, [this] { QuaOnClick(); });
    Bind(conQuaRight, [this] { QuaOnClick(); });
    Bind(quaBox, [this] { QuaBoxOnClick(); });
    Bind(btnInAppRange, [this] { OnInAppRange(); });
    Bind(btnInAppMelee, [this] { OnInAppMelee(); });
    Bind(btnCollection, [this] { OnOpenCollection(); });
    Bind(btnHero, [this] { OnHero(); });
    Bind(btnShop, [this] { OnShop(); });
    Bind(btnCheat, [this] { OnCheat(); });
    Show(btnCheat, cheatsEnabled);

    // Either count above zero hides the button: a player with some counted in-app purchase is not
    // offered the removal of ads, even without the RemoveAds item.
    Show(btnRemoveAds, user.Item(ItemID::RemoveAds) <= 0 && user.Item(ItemID::IAP_Count) <= 0);
    Show(extraMeele, false);
    Show(extraRange, false);
    Show(quaBox, false);
    Show(btnPlay, true);
    ShowOverlay(false);
    // PlayingLevel counts from 0, so a stored 0 is shown as level 1.
    SetText(txtLevel, "LEVEL " + std::to_string(user.Item(ItemID::PlayingLevel) + 1));
    SetText(txtGold, NumberUtils::ToKMB(user.Item(ItemID::Gold)));
    if (GameManager* gm = GameManager::Instance()) {
        // Sends the manager's own battle start, as after a bonus merge, through the same OnStart
        // as the play button, so the state test and the button lock apply to both.
        gm->screen.OnStart = [this] { OnStart(); };
        gm->screen.HideUI = [this](bool hide) { HideUI(hide); };
    }
    RefreshNotes();
    Refresh();
    GameEvent::OnGameStateChanged.RemoveListener(this, &GameScene::OnGameStateChanged);
    GameEvent::OnGameStateChanged.AddListener(this, &GameScene::OnGameStateChanged);
    GameEvent::OnItemChanged.RemoveListener(this, &GameScene::OnItemChanged);
    GameEvent::OnItemChanged.AddListener(this, &GameScene::OnItemChanged);
    GameEvent::OnPopupChanged.RemoveListener(this, &GameScene::OnPopupChanged);
    GameEvent::OnPopupChanged.AddListener(this, &GameScene::OnPopupChanged);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &GameScene::Refresh);
    GameEvent::OnDoiHinhChanged.AddListener(this, &GameScene::Refresh);

    GetInAppButtonAnim();

    // The first levels have no offers: the buy buttons stand in their own places.
    if (user.Item(ItemID::PlayingLevel) <= 3) {
        for (auto [button, place] : {std::pair{btnBuyMeele.Get(), btnMeleePos.Get()},
                                     std::pair{btnBuyRange.Get(), btnRangePos.Get()}}) {
            if (!button || !place) continue;
            auto* rt = button->gameObject().GetComponent<engine::ui::RectTransform>();
            if (!rt) continue;
            // An anchored position is measured from the anchors, so it marks the same spot only
            // when the anchors are copied as well.
            rt->SetAnchors(place->anchorMin(), place->anchorMax());
            rt->SetAnchoredPosition(place->anchoredPosition());
        }
    }
}

void GameScene::Start() {
    BaseScene::Start();
    QuaBay();
    ScaleButtons();
    LayoutAroundBoard();
    // Once, the level before the first skill card opens, the card screen shows itself.
    const SkillInfo* cab = FindSkillInfo(ItemID::CAB);
    User& user = User::Instance();
    // The test is for equality, not for a minimum: with levelToUnlock 5 the screen opens at stored
    // level 4, and a player already at 5 no longer gets it from here. The flag is written after
    // the popup hook has been called, so a start without the hook does not use up the one showing.
    if (cab && cab->levelToUnlock == user.Item(ItemID::PlayingLevel) + 1 && !user.IsOpenPopupCard() &&
        GetRemoteSettings().ShowSkill) {
        if (popups.Card) {
            popups.Card();
            user.SetIsOpenPopupCard(true);
        } else {
            // Kept for the first start that can show it.
            engine::Log::Info("The card popup is not available: it opens on a later start");
        }
    }
}

void GameScene::Update() {
    // Size and banner height are compared on each frame, so a rotation, a resize or a banner that
    // appears later leads to a new layout without an event of its own.
    if (engine::Screen::size() != laidOutFor_ || BannerPixels() != bannerPixels_) LayoutAroundBoard();
}

// Picks which buttons take the configured scale. A tablet scales the three main ones; a screen at
// least 2.1 times as tall as wide replaces that list with five, adding the offers. For example
// 1080 x 2400 gives 2.22 and scales five, while 1080 x 1920 gives 1.78 and does not. The w > 0
// test comes first to keep the division valid.
void GameScene::ScaleButtons() {
    float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    std::vector<engine::ui::Button*> scaled;
    if (MenuScene::IsTablet(w, h)) scaled = {btnBuyMeele.Get(), btnPlay.Get(), btnBuyRange.Get()};
    if (w > 0 && h / w >= 2.1f)
        scaled = {btnBuyMeele.Get(), btnPlay.Get(), btnBuyRange.Get(), btnInAppRange.Get(), btnInAppMelee.Get()};
    for (engine::ui::Button* b : scaled)
        if (b) b->transform().SetLocalScale({scale_x, scale_y, scale_z});
}

// ---- refresh ----

void GameScene::ShowOverlay(bool on) {
    if (engine::ui::Canvas* overlay = sceneOverlayCanvas.Get()) overlay->gameObject().SetActive(on);
}

// The choice between gold and video is fixed in the listener when it is bound, not when the button
// is tapped. It therefore has to run again after a change of gold or price, which Refresh does;
// label, icon and video mark are set from the same choice so that they agree with the action.
void GameScene::BindBuy(bool melee) {
    engine::ui::Button* button = (melee ? btnBuyMeele : btnBuyRange).Get();
    if (!button) return;
    User& user = User::Instance();
    int32_t price = melee ? meeleGold : rangeGold;
    // With a price of 500, 499 gold gives the video and 500 gives the gold purchase. A price of 0
    // for an owed unit goes the gold way even with no gold, since 0 is not below 0.
    bool video = user.Item(ItemID::Gold) < price;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this, melee, video] {
        if (video)
            BuyWithVideo(melee);
        else
            BuyWithGold(melee);
    });
    SetText(melee ? txtGoldMeele : txtGoldRange, video ? "FREE" : NumberUtils::ToKMB(price));
    if (engine::ui::Image* icon = (melee ? iconPiceMeele : iconPiceRange).Get())
        icon->SetSprite(engine::Sprites::Find(video ? "ui/icon_video" : "ui/coin"));
    Show(melee ? extraMeele : extraRange, video);
}

void GameScene::Refresh() {
    // A bonus board sells nothing and starts by its merge line, so the buttons go and the method
    // ends before prices and slots are looked at.
    if (InBonusLevel()) {
        SetText(txtLevel, "Level Bonus");
        Show(btnBuyMeele, false);
        Show(btnBuyRange, false);
        Show(btnPlay, false);
        Show(btnInAppRange, false);
        Show(btnInAppMelee, false);
        return;
    }
    User& user = User::Instance();
    // A unit that was paid for by video but found no slot is owed: its price becomes 0 until
    // BuyWithGold hands it over and resets the count.
    meeleGold = user.ThuaSlotMeeleAds() > 0 ? 0 : user.GoldBuyMeele();
    rangeGold = user.ThuaSlotRangeAds() > 0 ? 0 : user.GoldBuyRange();
    // Used purely as a yes or no; the random slot it returns is discarded, and Claim chooses the
    // real one later.
    bool free = GetAvailableSlot() != nullptr;
    // Until Level2 is completed a running tutorial decides which buy button shows.
    if (!(tutorialLeads && tutorialLeads() && !user.IsCompletedTutID(TutID::Level2))) {
        Show(btnBuyMeele, free && !isPlaying);
        Show(btnBuyRange, free && !isPlaying);
    }
    BindBuy(true);
    BindBuy(false);
    bool offers = free && user.Item(ItemID::PlayingLevel) > 3;
    Show(btnInAppRange, offers);
    Show(btnInAppMelee, offers);
}

void GameScene::OnItemChanged(ItemID id, int value) {
    if (id == ItemID::PlayingLevel && !GameManager::isPlayLevelBonus)
        SetText(txtLevel, "Level " + std::to_string(value + 1));
    // A change of gold can turn a buy button from coin to video or back, so the label alone is not
    // enough and the buttons are bound again.
    if (id == ItemID::Gold) {
        SetText(txtGold, NumberUtils::ToKMB(value));
        Refresh();
    }
    // This can hide the button but not bring it back; Init decides its first state.
    if (id == ItemID::RemoveAds || id == ItemID::IAP_Count) {
        User& user = User::Instance();
        if (user.Item(ItemID::RemoveAds) > 0 || user.Item(ItemID::IAP_Count) > 0) Show(btnRemoveAds, false);
    }
}

void GameScene::OnGameStateChanged(GameState state) {
    if (state != GameState::Playing) return;
    // A panel opened in the battle would pause it and end it in Prepare when closed.
    Show(btnCheat, false);
    if (engine::ClipAnimation* a = anim.Get()) a->Play("HideUI");
}

void GameScene::OnPopupChanged(int) {}

// The group stays active and is made invisible through alpha. Interaction and raycasts have to go
// with it, or the unseen buttons would still catch touches meant for the board behind them.
void GameScene::HideUI(bool hide) {
    engine::ui::CanvasGroup* group = btnGroup.Get();
    if (!group) return;
    group->alpha = hide ? 0 : 1;
    group->interactable = !hide;
    group->blocksRaycasts = !hide;
}

void GameScene::SetButtonsInteractable(bool on) {
    for (auto* b : {btnPlay.Get(), btnBuyMeele.Get(), btnBuyRange.Get()})
        if (b) b->SetInteractable(on);
}

// Walks the pictures rather than the notes, so a mismatch in number is harmless to the index: with
// seven pictures and five notes, pictures 5 and 6 are hidden. On a bonus level, or without a
// manager, the whole bar is hidden.
void GameScene::RefreshNotes() {
    GameManager* gm = GameManager::Instance();
    for (size_t i = 0; i < bgBall.size(); ++i) {
        engine::ui::Image* img = bgBall[i].Get();
        if (!img) continue;
        bool shown = gm && !gm->isLevelBonus && i < gm->levelNotes.size();
        img->gameObject().SetActive(shown);
        if (!shown) continue;
        const char* sprite = "ui/note_next";
        switch (gm->levelNotes[i].sprite) {
            case NoteSprite::Completed: sprite = "ui/note_completed"; break;
            case NoteSprite::Playing: sprite = "ui/note_playing"; break;
            case NoteSprite::Boss: sprite = "ui/note_boss"; break;
            case NoteSprite::Next: break;
        }
        img->SetSprite(engine::Sprites::Find(sprite));
    }
}

// ---- notices ----

void GameScene::OnNoticeCard() {
    const User& user = User::Instance();
    const SkillInfo* next = nullptr;
    // Looks for the first row, in table order, whose skill is not unlocked yet; a skill the user
    // has no record of counts as locked. The order of the table thus decides which skill the
    // notice speaks for.
    for (const SkillInfo& row : dictSkillsInfo()) {
        if (row.skill == ItemID::Skill_None) continue;
        const UserSkill* skill = user.GetSkill(row.skill);
        if (!skill || !skill->unlocked) {
            next = &row;
            break;
        }
    }
    // The mark appears one level ahead: a skill with levelToUnlock 8 is announced from stored
    // level 7. With every listed skill unlocked, next stays null and the mark is hidden.
    Show(noticeCard, next && user.Item(ItemID::PlayingLevel) >= next->levelToUnlock - 1);
}

void GameScene::OnNoticeCollection() {
    Show(noticeCollection, CollectionManager::Instance().HasClaimable(User::Instance()));
}

void GameScene::OnNoticeShop() {
    // Shown from stored level 2, the third level the player sees, and only while today's count of
    // watched ads is below the daily limit.
    Show(shopNotice, User::Instance().Item(ItemID::PlayingLevel) > 1 &&
                         ShopManager::Instance().AdsWatchToday() < ShopManager::MaxAdsPerDay);
}

// ---- free slots ----

Slot* GameScene::GetAvailableSlot() {
    BoardLayout* board = Board();
    if (!board) return nullptr;
    // The saved formation is handed to the board along with the request. An empty result must be
    // caught before the random pick, which has no valid index then; with three free slots the
    // index has to lie between 0 and 2.
    std::vector<Slot*> free = board->GetFreePlayerSlots(User::Instance().doiHinh());
    if (free.empty()) return nullptr;
    return free[engine::Random::Range(0, static_cast<int>(free.size()))];
}

// Takes the free slot with the greatest y, which puts melee units in the front row. The comparison
// is strict, so among equals the first one listed wins: for y values 1, 2, 2 it is the second
// slot.
Slot* GameScene::GetAvailableMeleeSlot() {
    BoardLayout* board = Board();
    if (!board) return nullptr;
    Slot* best = nullptr;
    for (Slot* s : board->GetFreePlayerSlots(User::Instance().doiHinh()))
        if (!best || s->position()->y > best->position()->y) best = s;
    return best;
}

// The counterpart for ranged units: the free slot with the smallest y, again the first one listed
// on a tie.
Slot* GameScene::GetAvailableRangeSlot() {
    BoardLayout* board = Board();
    if (!board) return nullptr;
    Slot* best = nullptr;
    for (Slot* s : board->GetFreePlayerSlots(User::Instance().doiHinh()))
        if (!best || s->position()->y < best->position()->y) best = s;
    return best;
}

// ---- buying ----

void GameScene::OnBuyMeele() {
    BuyWithGold(true);
}
void GameScene::OnBuyRange() {
    BuyWithGold(false);
}
void GameScene::OnBuyAdsMeele() {
    BuyWithVideo(true);
}
void GameScene::OnBuyAdsRange() {
    BuyWithVideo(false);
}
void GameScene::ClaimMeele() {
    Claim(true);
}
void GameScene::ClaimRange() {
    Claim(false);
}

// Tests everything that could stop the purchase before taking gold, because nothing after the
// deduction gives it back. The price is the one last set by Refresh or Init, the same value the
// button's label was made from.
void GameScene::BuyWithGold(bool melee) {
    AudioAssistant::PlaySound("BtnClick");
    User& user = User::Instance();
    int32_t price = melee ? meeleGold : rangeGold;
    if (user.Item(ItemID::Gold) < price) return;  // a stale button: never below zero
    // The unit needs a slot and a template before the gold goes.
    if (!(melee ? GetAvailableMeleeSlot() : GetAvailableRangeSlot())) return;
    if (ItemID id = melee ? meeleID : rangeID; !MainCharacter::FindTemplate(id)) {
        engine::Log::Error("No unit template for ", EnumUtil::ToString(id), "; it cannot be bought");
        return;
    }
    user.AddItem(ItemID::Gold, -static_cast<int64_t>(price), AdLocation::None);
    if (melee) {
        // A normal purchase raises the next price by GoldInc. A unit that was owed had a price of
        // 0, so its count is reset instead and the normal price stays where it was.
        if (user.ThuaSlotMeeleAds() <= 0)
            user.RaiseGoldBuyMeele(GridCreator::GoldInc);
        else
            user.SetThuaSlotMeeleAds(0);
    } else {
        if (user.ThuaSlotRangeAds() <= 0)
            user.RaiseGoldBuyRange(GridCreator::GoldInc);
        else
            user.SetThuaSlotRangeAds(0);
    }
    Claim(melee);
}

void GameScene::BuyWithVideo(bool melee) {
    User& user = User::Instance();
    // Set before the video starts, since Claim reads it when the board is full: it marks the unit
    // as paid by video, so that it is noted as owed rather than dropped.
    user.SetIsWatchAdsBuyUnit(true);
    AudioAssistant::PlaySound("BtnClick");
    // The video may end after this scene is gone, so the callback keeps a reference it can test
    // instead of a bare pointer.
    engine::Ref<GameScene> self(this);
    // Both buttons sell at the melee placement; one video pays for two units.
    BuyManager::Instance().Buy({ItemValueFloat{ItemID::Ads, 0}}, nullptr, [self, melee](bool success) {
        GameScene* screen = self.Get();
        if (!screen) return;
        if (!success) {
            screen->ShowNotice("RETRY", "Video Ads not available");
            return;
        }
        screen->Claim(melee);
        screen->Claim(melee);
    }, AdLocation::BuyMeele);
}

// Hands over one unit without charging for it; payment is the caller's business. It chooses the
// slot, lets an open tutorial step override it, spawns the unit and then saves it. The spawn comes
// first so that a failed one leaves the saved formation as it was.
void GameScene::Claim(bool melee) {
    User& user = User::Instance();
    Slot* slot = melee ? GetAvailableMeleeSlot() : GetAvailableRangeSlot();
    if (!slot) {
        // With no free slot a video purchase becomes an owed unit, which Refresh then offers at
        // price 0. The addition is done in 64 bits and clamped afterwards, so a count at the
        // 32-bit maximum cannot overflow.
        if (user.IsWatchAdsBuyUnit()) {
            if (melee)
                user.SetThuaSlotMeeleAds(RecordLimits::owedUnits.Clamp(static_cast<int64_t>(user.ThuaSlotMeeleAds()) + 1));
            else
                user.SetThuaSlotRangeAds(RecordLimits::owedUnits.Clamp(static_cast<int64_t>(user.ThuaSlotRangeAds()) + 1));
            user.SetIsWatchAdsBuyUnit(false);
        }
        return;
    }
    int2 pos = *slot->position();
    // Each kind has a fixed tutorial place: melee at (2, 0) tied to Level2, ranged at (0, 0) tied
    // to Level1. If the slot search gave (1, 3) for a melee unit while Level2 is open, it goes to
    // (2, 0) instead, provided no saved unit stands there.
    TutID tut = melee ? TutID::Level2 : TutID::Level1;
    int2 tutPos = melee ? int2(2, 0) : int2(0, 0);
    const DoiHinh& saved = user.doiHinh();
    bool tutTaken = std::find(saved.quanSlots.begin(), saved.quanSlots.end(), tutPos) != saved.quanSlots.end();
    // Only while the step still applies: a player past its level buys into the front row.
    if (!user.IsTutStepDone(tut) && !tutTaken) pos = tutPos;

    ItemID id = melee ? meeleID : rangeID;
    BoardLayout* board = Board();
    if (!board) return;
    MainCharacter* unit = board->SpawnContent(id, pos, 1);
    if (!unit) return;  // logged; nothing enters the formation that is not on the board
    if (unit->data && !unit->data->characterName.empty()) AudioAssistant::PlaySound(unit->data->characterName);
    user.AddContentDoiHinh(id, pos);
}

// ---- the battle ----

void GameScene::OnStart() {
    AudioAssistant::PlaySound("BtnClick");
    GameManager* gm = GameManager::Instance();
    // The battle starts from Prepare alone, so a second tap or a start request during a running
    // battle has no effect.
    if (!gm || gm->state() != GameState::Prepare) return;
    // Locked before the connection check, whose answer may take a while: in that time the player
    // must not buy units or press play again.
    SetButtonsInteractable(false);
    if (GetRemoteSettings().CheckInternet && !gm->isLevelBonus) {
        if (!checkConnection) {
            // Nothing can ask: the player is not kept from playing by a check that cannot run.
            engine::Log::Info("No connection check is installed: the battle starts unchecked");
        } else {
            engine::Ref<GameScene> self(this);
            checkConnection([self](bool connected) {
                GameScene* screen = self.Get();
                if (!screen) return;
                if (connected) {
                    screen->BeginBattle();
                    return;
                }
                screen->ShowNotice("Connection Error", "Plase check your internet connection to continue playing");
                screen->SetButtonsInteractable(true);
            });
            // Leaves the start to the callback; without this return the battle would begin before
            // the answer is known.
            return;
        }
    }
    BeginBattle();
}

void GameScene::BeginBattle() {
    GameManager* gm = GameManager::Instance();
    // Tested again although OnStart did so, because the state may have changed while the
    // connection check was waiting for its answer.
    if (!gm || gm->state() != GameState::Prepare) return;
    Show(btnRemoveAds, false);
    ShowOverlay(true);
    // From here on Refresh keeps the buy buttons hidden even when slots are free, for example when
    // gold changes during the battle.
    isPlaying = true;
    if (AudioAssistant* audio = AudioAssistant::main()) audio->PlayMusic("Battle");
    // Written before StartBattle, so the manager already holds the setting when its change to
    // Playing runs.
    gm->showSkill = GetRemoteSettings().ShowSkill;
    // Calls the manager's start directly. Its screen.OnStart hook is bound to this scene's OnStart
    // and would lead straight back here.
    gm->StartBattle();
}

// ---- popup buttons ----

void GameScene::Open(const std::function<void()>& hook, const char* name) {
    // An unset hook is a normal case: the tap is logged under the given name and nothing opens.
    if (hook) {
        hook();
        return;
    }
    engine::Log::Info("The ", name, " popup is not available yet");
}

void GameScene::ShowNotice(const std::string& title, const std::string& content) {
    if (popups.Notice) {
        popups.Notice(title, content);
        return;
    }
    engine::Log::Info(title, ": ", content);
}

void GameScene::OnSetting() {
    AudioAssistant::PlaySound("BtnClick");
    // The shared screen hooks are tried first; the scene's own settings hook serves only when they
    // report that nothing was opened.
    if (!ScreenHooks::Open(PopupID::PopupSetting)) Open(popups.Setting, "settings");
}

void GameScene::OnCard() {
    AudioAssistant::PlaySound("BtnClick");
    Open(popups.Card, "card");
}

void GameScene::OnShop() {
    AudioAssistant::PlaySound("BtnClick");
    Open(popups.Shop, "shop");
}

void GameScene::OnOpenCollection() {
    AudioAssistant::PlaySound("BtnClick");
    Open(popups.Collection, "collection");
}

void GameScene::OnHero() {
    AudioAssistant::PlaySound("BtnClick");
    Open(popups.Hero, "hero");
}

void GameScene::OnCheat() {
    AudioAssistant::PlaySound("BtnClick");
    if (!ScreenHooks::Open(PopupID::PopupCheat)) engine::Log::Info("The cheat panel is not available");
}

// ---- gift crow ----

void GameScene::QuaBay() {
    // The gift is worked out before the win test, so quaGold has a value even when no crow
    // appears. At stored level 4 with a factor of 3 it is (4 * 200 + 1000) * 3 = 5400 gold.
    randomReward = engine::Random::Range(2, 5);
    quaGold = (User::Instance().Item(ItemID::PlayingLevel) * 200 + 1000) * randomReward;
    // The crow comes after a level that was not won. The flag is static and starts as true, so it
    // carries over a reload of the scene, and a fresh launch has no crow unless the flag was
    // changed first.
    if (GameManager::isWinning) return;
    AudioAssistant::PlaySound("SpawnQua");
    randomIndex = engine::Random::Range(0, 100);
    bool left = randomIndex <= 50;
    engine::ui::Button* crow = (left ? conQuaLeft : conQuaRight).Get();
    if (!crow) return;
    SetText(left ? conQuaLeftText : conQuaRightText, NumberUtils::ToKMB(quaGold));
    crow->gameObject().SetActive(true);
    // It flies in from its side of the screen, then hovers.
    if (engine::Transform* flyer = crow->transform().Find("flyer")) {
        float from = left ? -320.0f : 320.0f;
        flyer->SetLocalPosition({from, 0, 0});
        engine::Ref<engine::ui::Button> crowRef(crow);
        engine::Ref<GameScene> self(this);
        engine::Tweens::MoveLocal(*flyer, {0, 0, 0}, 1.1f)
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([crowRef, self] {
                GameScene* screen = self.Get();
                if (screen) screen->CrowLanded(crowRef.Get());
            });
    }
}

void GameScene::CrowLanded(engine::ui::Button* crow) {
    // Its flight over, the crow leaves the gift box where it landed.
    engine::ui::Button* box = quaBox.Get();
    // A crow that was hidden during its 1.1 seconds of flight leaves no box behind.
    if (!crow || !box || !crow->gameObject().activeSelf()) return;
    engine::ui::RectTransform* from = engine::ui::RectTransform::Of(crow->gameObject());
    engine::ui::RectTransform* to = engine::ui::RectTransform::Of(box->gameObject());
    if (from && to) {
        to->SetAnchors(from->anchorMin(), from->anchorMax());
        to->SetAnchoredPosition(from->anchoredPosition());
    }
    crow->gameObject().SetActive(false);
    box->gameObject().SetActive(true);
    // The box starts at 0.4 of its size and grows to full size; OutBack overshoots slightly before
    // settling, which gives it a small pop.
    box->transform().SetLocalScale({0.4f, 0.4f, 1});
    engine::Tweens::Scale(box->transform(), engine::Vec3{1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack);
}

void GameScene::QuaOnClick() {
    AudioAssistant::PlaySound("BtnClick");
    Open(popups.ConQua, "gift");
}

void GameScene::QuaBoxOnClick() {
    AudioAssistant::PlaySound("BtnClick");
    Open(popups.ConQua, "gift");
}

// ---- store offers and remove ads ----

ItemID GameScene::FindInappUnitID(const std::vector<CharacterData*>& list, ItemID currentMaxID) {
    // Chooses the unit to offer: two merge orders above the player's best, capped at the top of
    // the chain. With orders 0 to 6, a best of 3 gives 5 and a best of 5 gives 6, since 7 is cut
    // to 6. If order 5 were missing, the first case would give 4. An empty list gives None.
    int32_t m = 0;
    bool any = false;
    for (const CharacterData* d : list) {
        if (!d) continue;
        m = any ? std::max(m, d->mergeOrder) : d->mergeOrder;
        any = true;
    }
    if (!any) return ItemID::None;
    // An entry of the given list takes precedence over the manager's general lookup. If neither
    // knows the id, the order counts as 0 and the offer aims at order 2.
    const CharacterData* current = CharacterDataManager::Instance().Find(currentMaxID);
    for (const CharacterData* d : list)
        if (d && d->id == currentMaxID) current = d;
    int32_t c = current ? current->mergeOrder : 0;
    int32_t wanted = std::min(c + 2, m);
    // The wanted order, or (in a chain with a gap) the nearest order below it.
    const CharacterData* best = nullptr;
    for (const CharacterData* d : list) {
        if (!d || d->mergeOrder > wanted) continue;
        if (!best || d->mergeOrder > best->mergeOrder) best = d;
    }
    return best ? best->id : ItemID::None;
}

void GameScene::GetInAppButtonAnim() {
    const MainCharacter* bestRange = nullptr;
    const MainCharacter* bestMelee = nullptr;
    for (MainCharacter* unit : ILiveContent::GetAll<MainCharacter>()) {
        if (unit->characterSide != CharacterSide::Player || unit->hp() <= 0 || !unit->data) continue;
        // A reference to one of the two pointers above, so the assignment at the end of the loop
        // updates bestRange or bestMelee itself. Units that are neither kind are skipped before it
        // is used.
        const MainCharacter*& best = ItemType::IsRange(unit->id) ? bestRange : bestMelee;
        if (!ItemType::IsRange(unit->id) && !ItemType::IsMeele(unit->id)) continue;
        if (!best || unit->data->mergeOrder > best->data->mergeOrder) best = unit;
    }
    const CharacterDataManager& units = CharacterDataManager::Instance();
    // Without a living unit of a kind, the search starts from a fixed first id. The result may be
    // None and its data null, which is why the offer buttons test the data again when tapped.
    inAppRangeID = FindInappUnitID(units.rangesMergerOrder, bestRange ? bestRange->id : ItemID::Danh_Xa_1);
    inAppMeleeID = FindInappUnitID(units.meelesMergerOrder, bestMelee ? bestMelee->id : ItemID::Danh_Gan_1);
    inAppRangeData = units.Find(inAppRangeID);
    inAppMeleeData = units.Find(inAppMeleeID);
    for (auto [id, place] : {std::pair{inAppRangeID, rangeTf.Get()}, std::pair{inAppMeleeID, meleeTf.Get()}}) {
        if (!place || id == ItemID::None) continue;
        // One picture per place: an earlier one goes.
        place->gameObject().ForEachChild([](engine::SceneObject& child) { engine::Destroy(&child); });
        ShowHeroGraphic(id, AnimID::Victory, &place->transform());
    }
}

engine::SkeletonGraphic* GameScene::SpawnPicture(ItemID heroID, AnimID animID, engine::Transform* parent,
                                                 engine::Vec3 scale) {
    // The picture's skin follows the theme: 2 for Noel, 1 otherwise.
    int skin = BaseScene::theme == Theme::Noel ? 2 : 1;
    engine::SkeletonGraphic* graphic = SpineGraphicUtils::SpawnRandomAnim(heroID, skin, animID, parent);
    if (!graphic) return nullptr;
    engine::Transform& t = graphic->transform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(0);
    t.SetLocalScale(scale);
    return graphic;
}

// Builds the larger picture used on the offers; the negative x scale mirrors it. heroGraphic keeps
// just the latest one, so after both offers are drawn it refers to the melee picture, which comes
// second.
engine::SkeletonGraphic* GameScene::ShowHeroGraphic(ItemID heroID, AnimID animID, engine::Transform* parent) {
    engine::SkeletonGraphic* graphic = SpawnPicture(heroID, animID, parent, {-1.4f, 1.4f, 1.4f});
    if (!graphic) return nullptr;
    graphic->raycastTarget = true;
    graphic->transform().SetAsLastSibling();
    heroGraphic = engine::Ref<engine::SkeletonGraphic>(graphic);
    return graphic;
}

void GameScene::ShowBuyIcon(ItemID unitID, engine::ui::RectTransform* place, bool facingRight) {
    if (!place) return;
    // Earlier pictures go first, or a repeated Init would stack a second unit on the button.
    place->gameObject().ForEachChild([](engine::SceneObject& child) { engine::Destroy(&child); });
    SpawnPicture(unitID, AnimID::Idle, &place->transform(), {facingRight ? 1.0f : -1.0f, 1, 1});
}

void GameScene::OnInAppRange() {
    AudioAssistant::PlaySound("BtnClick");
    if (popups.InAppBuyUnit && inAppRangeData) {
        popups.InAppBuyUnit(*inAppRangeData);
        return;
    }
    engine::Log::Info("The unit pack popup is not available yet");
}

void GameScene::OnInAppMelee() {
    AudioAssistant::PlaySound("BtnClick");
    if (popups.InAppBuyUnit && inAppMeleeData) {
        popups.InAppBuyUnit(*inAppMeleeData);
        return;
    }
    engine::Log::Info("The unit pack popup is not available yet");
}

void GameScene::OnBuyAdsRemove() {
    AudioAssistant::PlaySound("BtnClick");
    engine::Ref<GameScene> self(this);
    BuyManager::Instance().Buy({ItemValueFloat{ItemID::pack_remove_ads, 0}}, nullptr, [self](bool success) {
        // The item is granted before the scene is checked: a purchase that completes after the
        // scene has closed still counts, and only hiding the button needs the screen.
        if (!success) return;
        User::Instance().AddItem(ItemID::RemoveAds, 1);
        if (GameScene* screen = self.Get()) Show(screen->btnRemoveAds, false);
    }, AdLocation::RemoveAds);
}

}  // namespace game
