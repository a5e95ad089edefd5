/*
 * Runs the reward wheel from its layout to the payout and the step to the next scene. While
 * isRotate_ holds, Update turns the arrow, and SelectCell turns the cell under it into mulReward,
 * so stopping the arrow also fixes the sum a watched video pays. Both buttons end in OnClaim,
 * whose claim flight calls Close when it is over; Close then opens the bonus offer or reloads. The
 * same popup object serves several showings, so OnShow has to reset the flags, the arrow and the
 * listeners. Install hooks BuildForScene into scene building, and that routes the game flow's
 * ShowReward here.
 */
#include "ui/PopupSpin.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "core/Content.h"
#include "core/NumberUtils.h"
#include "game/BaseScene.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/render/Sprites.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/Loader.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupTemplates.h"
#include "ui/SpinFx.h"

namespace game {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::ui::RectTransform;
using kit::At;
using kit::Label;

// Install adds the scene builder under this key and Uninstall removes it by the same key, so both
// must use one constant.
constexpr const char* kBuilder = "PopupSpin";
constexpr const char* kGameScene = "GameScene";

// The wheel as drawn: 320 px art, its labels at radius 96 px, shown kWheelSize wide.
constexpr float kWheelArt = 320, kLabelRadius = 96, kWheelSize = 270;
// 270 / 320 = 0.84375. Sizes and distances measured in the art are multiplied by this, so the
// labels sit 96 * 0.84375 = 81 units from the centre.
constexpr float kWheelScale = kWheelSize / kWheelArt;
constexpr Vec2 kWheelCentre{0, -85};
// The arrow's and the light's pivots in their art (x right, y down) and their art sizes.
constexpr Vec2 kArrowArt{60, 150}, kArrowPivot{30, 124};
constexpr Vec2 kLightArt{97, 136}, kLightPivot{1, 135};

// The same about the centre of the content.
RectTransform* Centre(SceneObject* parent, std::string name, Vec2 offset, Vec2 size) {
    return At(parent, std::move(name), {0.5f, 0.5f}, offset, size);
}

// A picture turned about a point of its art (pivot in art pixels, y down) that sits on `at`.
RectTransform* Pivoted(SceneObject* parent, std::string name, std::string_view sprite, Vec2 art, Vec2 pivot,
                       Vec2 at, float scale) {
    // The pivot is a fraction of the size counted from the bottom, hence the flip of y: the
    // arrow's {30, 124} in 60 x 150 art becomes {0.5, 0.173}. The position is set again after the
    // pivot because it places the pivot point, and its y grows upwards while `at` counts
    // downwards.
    RectTransform* rt = Centre(parent, std::move(name), at, art * scale);
    rt->SetPivot({pivot.x / art.x, 1 - pivot.y / art.y});
    rt->SetAnchoredPosition({at.x, -at.y});
    kit::Fill(rt, sprite, false);
    return rt;
}

// A title: the banner with its word.
SceneObject* Title(SceneObject* parent, std::string name, std::string_view banner, std::string word) {
    RectTransform* rt = Centre(parent, std::move(name), {0, -312}, {340, 104});
    kit::Picture(rt, banner);
    Label(At(&rt->gameObject(), "txt", {0.5f, 0.5f}, {0, -8}, {300, 60}), std::move(word), 40);
    return &rt->gameObject();
}

}  // namespace

// ---- the rules ----

int PopupSpin::CellAt(float z) {
    // fmod keeps the sign, so a negative angle is lifted into the 0 to 360 range first. An angle
    // of -50 becomes 310, and (360 - 310) / 45 gives cell 1. An angle of 0 gives 360 / 45 = 8, one
    // past the last cell, which the modulo wraps to 0.
    float local = std::fmod(z, 360.0f);
    if (local < 0) local += 360;
    int index = static_cast<int>((360 - local) / 45);
    return index % kCells;
}

PopupSpin::Shares PopupSpin::CoinShares(int32_t claimGold) {
    // Count times kCoinValue plus the rest equals claimGold again. 2300 would need 46 coins, is
    // capped at 10 and leaves 1800; 120 gives 2 coins and 20; 30 gives no coin and 30.
    int count = std::clamp(claimGold / kCoinValue, 0, kMaxCoins);
    return {count, claimGold - count * kCoinValue};
}

ItemID PopupSpin::ChooseHero(const std::vector<ItemID>& quanIDs, int32_t playingLevel,
                             const CharacterDataManager& units) {
    // This choice ignores both the formation and the unit table, so the caller still has to look
    // the identifier up and cope with a miss.
    if (playingLevel == 1) return ItemID::Danh_Gan_1;
    const CharacterData* best = nullptr;
    for (ItemID id : quanIDs) {
        // Identifiers the table does not know are skipped. The strict comparison below keeps the
        // earlier unit when two have the same mergeOrder.
        const CharacterData* d = units.Find(id);
        if (d && (!best || d->mergeOrder > best->mergeOrder)) best = d;
    }
    return best ? best->id : ItemID::None;
}

bool PopupSpin::ShouldOfferBonusLevel(int32_t playingLevel) {
    if (!GameScene::GetRemoteSettings().ShowBonusLevel) return false;
    const GridCreator& levels = GridCreator::Instance();
    bool has = std::any_of(levels.levelBonusDatas.begin(), levels.levelBonusDatas.end(),
                           [playingLevel](const LevelBonusData& b) { return b.level == playingLevel; });
    // Close sets this mark once the offer has opened, which is what limits the offer to one per
    // level.
    return has && !GridCreator::GetLevelBossComplete(playingLevel);
}

void PopupSpin::SetData(bool win, int32_t gold) {
    isWin = win;
    // A negative amount is shown and paid as 0. The multiplied amount is not derived here but in
    // SelectCell, which reads reward.
    reward = std::max<int32_t>(0, gold);
    if (engine::ui::Text* t = txtEarn.Get()) t->SetText("Collect +" + NumberUtils::ToKMB(reward));
    if (SceneObject* o = titleWinBG.Get()) o->SetActive(isWin);
    if (SceneObject* o = titleLoseBG.Get()) o->SetActive(!isWin);
}

void PopupSpin::SetRotate(bool on) {
    // Asking for the current state does nothing, so a repeated start cannot lay a second wheel
    // sound over the first.
    if (on == isRotate_) return;
    isRotate_ = on;
    if (!on) return;
    // The sound goes on only while this number is current. If the arrow stops and restarts before
    // the sound checks again, the old loop holds 1 while rotateLife_ is 2, so it ends and only the
    // new one plays. The Ref lets the check fail cleanly once the popup is destroyed.
    int life = ++rotateLife_;
    engine::Ref<PopupSpin> self(this);
    AudioAssistant::PlaySoundWhile("LuckySpin", [self, life] {
        PopupSpin* p = self.Get();
        return p && p->isRotate_ && p->rotateLife_ == life && p->gameObject().activeInHierarchy();
    });
}

void PopupSpin::RotateStep() {
    RectTransform* a = arrow.Get();
    if (!a) return;
    // Subtracting turns clockwise. At 7 degrees a frame from 0, the sixth frame stands at -42,
    // still cell 0, and the seventh at -49, cell 1. Lights and text are therefore touched only
    // about every sixth or seventh frame.
    a->transform().SetLocalRotation(a->transform().localRotation() - rotateSpeed);
    int index = CellAt(a->transform().localRotation());
    if (index != _spinIdx) SelectCell(index);
}

void PopupSpin::SelectCell(int index) {
    _spinIdx = index;
    // An index outside muls counts as times 1. With reward 2300 and index 6 the multiplier is 10,
    // so mulReward becomes 23000.
    int32_t mul = index >= 0 && index < static_cast<int>(muls.size()) ? muls[index] : 1;
    mulReward = reward * mul;
    for (size_t i = 0; i < lights.size(); ++i)
        if (engine::ui::Image* l = lights[i].Get()) l->gameObject().SetActive(static_cast<int>(i) == index);
    if (engine::ui::Text* t = txtReward.Get()) t->SetText(NumberUtils::ToKMB(mulReward));
}

void PopupSpin::OnClaimClick() {
    AudioAssistant::PlaySound("BtnClick");
    // The arrow must stop before the video is requested: Update would otherwise go on changing
    // mulReward, and the payout would differ from the cell the player stopped on.
    SetRotate(false);
    engine::Ref<PopupSpin> self(this);
    // The answer can arrive much later, so the popup is looked up again through the Ref, and an
    // answer for one that is gone, hidden or closing is dropped. Without a video the arrow resumes
    // from the angle where it stopped. A missing video service takes this same path.
    auto done = [self](bool watched) {
        PopupSpin* p = self.Get();
        if (!p || !p->isShown() || p->isClosing) return;
        if (watched) {
            p->OnClaim(p->mulReward);
            return;
        }
        PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable);
        p->SetRotate(true);
    };
    if (services::ShowVideoReward)
        services::ShowVideoReward(AdLocation::Spin, [done] { done(true); }, [done] { done(false); });
    else
        done(false);
}

void PopupSpin::OnNoThanks() {
    AudioAssistant::PlaySound("BtnClick");
    // Passes the plain reward, whatever cell the arrow is on. The claim is started before the
    // interstitial is requested, so it does not depend on an ad being available.
    OnClaim(reward);
    if (services::TryToShowInterstitial) services::TryToShowInterstitial("spin_no_thank", {}, {});
}

void PopupSpin::OnClaim(int32_t claimGold) {
    SetRotate(false);
    // One payout per showing: a second tap before the lock is up pays nothing more.
    if (engine::ui::Button* b = btnClaim.Get()) b->SetInteractable(false);
    if (engine::ui::Button* b = btnNoThanks.Get()) b->SetInteractable(false);
    Shares shares = CoinShares(claimGold);
    // Captures nothing of the popup, so gold can still be credited if the popup is destroyed
    // during the flight. A rest of 0 adds no item but still plays the sound.
    auto pay = [](int32_t gold) {
        if (gold > 0) User::Instance().AddItem(ItemID::Gold, gold, AdLocation::Spin);
        AudioAssistant::PlaySound("Coin");
    };
    engine::Ref<PopupSpin> self(this);
    auto close = [self] {
        if (PopupSpin* p = self.Get()) p->Close();
    };
    // The flight needs its layer, a target icon in the top bar and a source icon in the popup. If
    // one of them is absent, the direct payout below is used.
    FxClaimItem* fx = FxClaimItem::Instance();
    GameScene* screen = GameScene::main();
    engine::ui::Image* to = screen ? screen->TopBarIcon(ItemID::Gold) : nullptr;
    engine::ui::Image* from = iconGold.Get();
    if (!fx || !to || !from) {
        // No flight layer or no top bar: the gold is paid all at once and the popup closes.
        engine::Log::Error("Reward spin: no claim flight in this scene; ", claimGold, " gold paid at once");
        pay(claimGold);
        close();
        return;
    }
    // The coin count, the value per coin and the rest come from one CoinShares result, so the
    // parts add up to claimGold. Changing kCoinValue changes the split and the payment together.
    fx->ItemMove(
        ItemID::Gold, shares.count, from->transform(), to->transform(), 0, [pay] { pay(kCoinValue); },
        [pay, rest = shares.rest] { pay(rest); }, close);
}

// ---- showing and closing ----

void PopupSpin::OnShow() {
    Popup::OnShow();
    closed_ = false;
    if (GameScene* screen = GameScene::main())
        if (engine::ui::Button* shop = screen->btnShop.Get()) shop->gameObject().SetActive(false);
    // Must be true before ConfettiLoop starts, because the loop tests it first and the previous
    // Close left it false.
    isContinue = true;
    if (RectTransform* a = arrow.Get()) a->transform().SetLocalRotation(startAngle);
    // Called directly, since RotateStep only reacts to a change of cell, and _spinIdx may already
    // equal the starting one while the lights and the amount are still from the last showing.
    SelectCell(CellAt(startAngle));
    if (engine::ui::Button* b = btnClaim.Get()) {
        b->SetInteractable(true);
        // Listeners stay on the button between showings; without clearing them, a second showing
        // would run the click handler twice.
        b->onClick.RemoveAllListeners();
        engine::Ref<PopupSpin> self(this);
        b->onClick.AddListener([self] {
            if (PopupSpin* p = self.Get()) p->OnClaimClick();
        });
    }
    if (engine::ui::Button* b = btnNoThanks.Get()) {
        b->SetInteractable(true);
        b->onClick.RemoveAllListeners();
        engine::Ref<PopupSpin> self(this);
        b->onClick.AddListener([self] {
            if (PopupSpin* p = self.Get()) p->OnNoThanks();
        });
    }
    // Forces the flag down so that the SetRotate(true) after it is not taken for a repeat and does
    // start the sound and a new rotateLife_.
    isRotate_ = false;
    SetRotate(true);
    StartRoutine(NoThanksTimer());
    if (isWin) StartRoutine(ConfettiLoop());
    ShowHero();
    GameManager* gm = GameManager::Instance();
    if (gm && gm->isLevelBonus) {
        Item* coin = ContentPoolable::Emit(ItemID::fx_coin);
        RectTransform* place = fxCoinSpin.Get();
        // The emitted item is used only if it is the requested one and there is a place for it;
        // otherwise it is killed rather than left in the scene. Its local transform is reset after
        // the new parent is set, so it sits exactly on fxCoinSpin.
        if (coin && coin->id == ItemID::fx_coin && place) {
            coin->transform().SetParent(&place->transform(), false);
            coin->transform().SetLocalScale({1, 1, 1});
            coin->transform().SetLocalPosition({0, 0, 0});
            fx_coin = engine::Ref<Item>(coin);
        } else if (coin) {
            coin->Kill();
        }
    }
}

engine::Routine PopupSpin::NoThanksTimer() {
    // Hidden at once and shown after kNoThanksDelay seconds. The reference is read again after the
    // wait, as the button may have been destroyed meanwhile.
    if (engine::ui::Button* b = btnNoThanks.Get()) b->gameObject().SetActive(false);
    co_await engine::WaitSeconds(kNoThanksDelay);
    if (engine::ui::Button* b = btnNoThanks.Get()) b->gameObject().SetActive(true);
}

engine::Routine PopupSpin::ConfettiLoop() {
    GameManager* gm = GameManager::Instance();
    bool bonus = gm && gm->isLevelBonus;
    while (isContinue) {
        co_await engine::WaitSeconds(kConfettiEvery);
        // Close may have cleared the flag during the wait, so it is tested again before anything
        // is emitted. The wait comes first, which puts the first burst one second after the popup
        // shows.
        if (!isContinue || fxHoaGiayPos.empty()) break;
        const std::vector<ItemID>& fireworks = ItemType::listFxFireWorks();
        ItemID id = bonus && !fireworks.empty()
                        ? fireworks[engine::Random::Range(0, static_cast<int>(fireworks.size()))]
                        : ItemID::fx_hoa_giay;
        EmitSpinFxAt(id, fxHoaGiayPos);
    }
}

void PopupSpin::ShowHero() {
    // Heroes from earlier showings stay in the map, so all are hidden before one is chosen; an
    // unknown hero then leaves the place empty.
    for (auto& [id, g] : spawnedHeros)
        if (engine::SkeletonGraphic* graphic = g.Get()) graphic->gameObject().SetActive(false);
    const CharacterDataManager& units = CharacterDataManager::Instance();
    const User& user = User::Instance();
    ItemID hero = ChooseHero(user.doiHinh().quanIDs, user.Item(ItemID::PlayingLevel), units);
    heroData = units.Find(hero);
    if (!heroData) return;
    // Used as an index into the unit's skins. In the reuse branch it is capped at the last one:
    // with two skins, index 2 becomes 1.
    int skin = BaseScene::theme == Theme::Noel ? 2 : 1;
    AnimID anim = isWin ? AnimID::Victory : AnimID::Idle;
    auto found = spawnedHeros.find(hero);
    // A destroyed graphic yields null here and falls through to the spawn below, which overwrites
    // its map entry.
    if (engine::SkeletonGraphic* g = found != spawnedHeros.end() ? found->second.Get() : nullptr) {
        const std::vector<std::string>& skins = heroData->uiSpineData.skins;
        if (engine::Skeleton* s = g->skeleton()) {
            if (!skins.empty()) s->SetSkin(skins[std::min<size_t>(skin, skins.size() - 1)]);
            // A new skin alone leaves the slots with their old attachments; resetting them to the
            // setup pose brings in those of the new skin.
            s->SetSlotsToSetupPose();
        }
        // The last showing may have been the other result: play this one's animation.
        std::string clip = SpineGraphicUtils::ClipName(*heroData, anim, 0);
        if (!clip.empty())
            if (engine::AnimationState* st = g->state()) st->SetAnimation(0, clip, true);
        g->gameObject().SetActive(true);
        return;
    }
    RectTransform* parent = heroTf.Get();
    engine::SkeletonGraphic* g =
        SpineGraphicUtils::SpawnRandomAnim(hero, skin, anim, parent ? &parent->transform() : nullptr, 1);
    if (!g) return;
    g->transform().SetLocalPosition({0, 0, 0});
    g->transform().SetLocalRotation(0);
    // heroTf is itself scaled by 0.72, so the hero ends up at 2 * 0.72 = 1.44 times its own size.
    g->transform().SetLocalScale({2, 2, 1});
    g->transform().SetAsLastSibling();
    spawnedHeros[hero] = engine::Ref<engine::SkeletonGraphic>(g);
}

void PopupSpin::Close() {
    Popup::Close();
    // Stopping the arrow and the confetti stands before the closed_ test because both may be
    // repeated without harm.
    SetRotate(false);
    isContinue = false;
    // The back key closes twice; the steps below run once a showing.
    if (closed_) return;
    closed_ = true;
    if (Item* coin = fx_coin.Get(); coin && coin->isRegistered()) coin->Kill();
    fx_coin.Reset();
    int32_t level = User::Instance().Item(ItemID::PlayingLevel);
    // The bonus offer needs its popup; until it exists the game goes straight on.
    if (ShouldOfferBonusLevel(level) && PopupTemplates::Has(PopupID::PopupBonusLevel) &&
        ScreenHooks::Open(PopupID::PopupBonusLevel)) {
        // Marked only after the offer has really opened, so a failed attempt leaves it available
        // for a later win or loss on this level. No reload follows here, as the offer now stays on
        // the game screen.
        GridCreator::SetLevelBossComplete(level);
        return;
    }
    Reload();
}

void PopupSpin::Reload() {
    // Behind the loader's cover when there is one (no bar after the splash); else at once.
    if (Loader::HasInstance() && engine::SceneManager::IsRegistered(kGameScene) &&
        Loader::Instance()->LoadScene(kGameScene))
        return;
    // Reached when the loader is absent or declines. If the game scene is not registered, the
    // active scene is loaded again instead, provided that one is.
    std::string scene = engine::SceneManager::IsRegistered(kGameScene) ? std::string(kGameScene)
                                                                         : engine::SceneManager::activeScene().name();
    if (engine::SceneManager::IsRegistered(scene)) engine::SceneManager::LoadScene(scene);
}

void PopupSpin::Update() {
    if (isRotate_) RotateStep();
}

void PopupSpin::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    // A copy of the template starts with references to the template's own objects, and this turns
    // them to the copy's. Any new reference that MakeTemplate fills must be added here.
    // spawnedHeros and fx_coin are filled only while showing, so they are not listed.
    remap.Remap(arrow);
    remap.Remap(cellTxts);
    remap.Remap(lights);
    remap.Remap(txtEarn);
    remap.Remap(txtReward);
    remap.Remap(btnClaim);
    remap.Remap(btnNoThanks);
    remap.Remap(titleWinBG);
    remap.Remap(titleLoseBG);
    remap.Remap(iconGold);
    remap.Remap(heroTf);
    remap.Remap(fxHoaGiayPos);
    remap.Remap(fxCoinSpin);
}

// ---- the template ----

std::unique_ptr<SceneObject> PopupSpin::MakeTemplate() {
    std::unique_ptr<SceneObject> root;
    PopupSpin& spin = PopupTemplates::NewRoot<PopupSpin>(PopupID::PopupSpin, root);
    // The player chooses: the back key does not close the spin (its gold would be lost).
    spin.isPopupGameWin = true;
    spin.isPause = false;  // the confetti and the no-thanks timer run on game time
    spin.openSound = "Popup";

    kit::Backdrop(root.get(), 0.72f);  // the game screen under it takes no taps

    // Half a unit down: on the odd reference height the sliced pictures then meet on whole pixels.
    RectTransform* content = Centre(root.get(), "rootObj", {0, 0.5f}, {420, 720});
    spin.rootObj = engine::Ref<RectTransform>(content);
    SceneObject* c = &content->gameObject();
    kit::Fill(Centre(c, "panel", {0, 40}, {410, 620}), "ui/panel", true);
    spin.titleWinBG = engine::Ref<SceneObject>(Title(c, "titleWinBG", "ui/banner_win", "VICTORY"));
    spin.titleLoseBG = engine::Ref<SceneObject>(Title(c, "titleLoseBG", "ui/banner_lose", "DEFEAT"));

    // The wheel: cells, the light over the chosen one, labels, the arrow and its cap.
    SceneObject* wheel = &Centre(c, "wheel", kWheelCentre, {kWheelSize, kWheelSize})->gameObject();
    kit::Picture(At(wheel, "art", {0.5f, 0.5f}, {0, 0}, {kWheelSize, kWheelSize}), "ui/spin_wheel");
    // The light's pivot is near the lower left corner of its art and lies on the wheel's centre,
    // so turning it by -45 i swings it over cell i. All start hidden; SelectCell shows one.
    for (int i = 0; i < kCells; ++i) {
        RectTransform* light = Pivoted(wheel, "light" + std::to_string(i), "ui/spin_light", kLightArt, kLightPivot,
                                       {0, 0}, kWheelScale);
        light->transform().SetLocalRotation(-45.0f * i);
        light->gameObject().SetActive(false);
        spin.lights.emplace_back(light->gameObject().GetComponent<engine::ui::Image>());
    }
    for (int i = 0; i < kCells; ++i) {
        // Cell i spans 45 degrees clockwise from 45 i past twelve o'clock; its label reads outwards.
        float a = (45.0f * i + 22.5f) * engine::kDeg2Rad;
        // For cell 0 the middle is at 22.5 degrees, which places the label about 31 right of and
        // 75 above the centre; the cosine is negated because offsets count downwards.
        float r = kLabelRadius * kWheelScale;
        RectTransform* rt = At(wheel, "cell" + std::to_string(i), {0.5f, 0.5f}, {std::sin(a) * r, -std::cos(a) * r},
                               {64, 34});
        rt->transform().SetLocalRotation(-(45.0f * i + 22.5f));
        // A cell without an entry in muls reads x1, matching the multiplier SelectCell applies to
        // it.
        std::string text = "x" + std::to_string(i < static_cast<int>(spin.muls.size()) ? spin.muls[i] : 1);
        spin.cellTxts.emplace_back(Label(rt, text, 24));
    }
    spin.arrow = engine::Ref<RectTransform>(
        Pivoted(wheel, "arrow", "ui/spin_arrow", kArrowArt, kArrowPivot, {0, 0}, kWheelScale));
    kit::Picture(At(wheel, "cap", {0.5f, 0.5f}, {0, 0}, {50, 50}), "ui/spin_cap");

    // The hero stands at the left of the reward; confetti bursts from around the title.
    RectTransform* hero = Centre(c, "heroTf", {-122, 176}, {0, 0});
    hero->transform().SetLocalScale({0.72f, 0.72f, 1});
    spin.heroTf = engine::Ref<RectTransform>(hero);
    for (Vec2 p : {Vec2{-150, -250}, Vec2{150, -250}, Vec2{0, -200}})
        spin.fxHoaGiayPos.emplace_back(Centre(c, "fxHoaGiayPos", p, {0, 0}));

    RectTransform* pill = Centre(c, "reward", {72, 122}, {220, 66});
    kit::Fill(pill, "ui/panel_inner", true);
    spin.iconGold = engine::Ref<engine::ui::Image>(
        kit::Picture(At(&pill->gameObject(), "iconGold", {0, 0.5f}, {34, 0}, {44, 44}), "ui/coin"));
    engine::ui::Text* amount = Label(At(&pill->gameObject(), "txtReward", {0, 0.5f}, {130, -2}, {150, 50}), "", 34);
    spin.txtReward = engine::Ref<engine::ui::Text>(amount);
    spin.fxCoinSpin = engine::Ref<RectTransform>(Centre(c, "fxCoinSpin", {72, 100}, {0, 0}));

    engine::ui::Button* claim = kit::MakeButton(c, "btnClaim", kit::kCentre, {0, 222}, {280, 80}, "ui/btn_green");
    RectTransform* claimRt = claim->gameObject().GetComponent<RectTransform>();
    kit::Picture(At(&claimRt->gameObject(), "icon", {0, 0.5f}, {52, -3}, {46, 46}), "ui/icon_video");
    Label(At(&claimRt->gameObject(), "label", {0.5f, 0.5f}, {24, -4}, {180, 60}), "CLAIM", 34);
    spin.btnClaim = engine::Ref<engine::ui::Button>(claim);

    engine::ui::Button* noThanks = kit::MakeButton(c, "btnNoThanks", kit::kCentre, {0, 300}, {250, 56}, "ui/btn_blue");
    RectTransform* noRt = noThanks->gameObject().GetComponent<RectTransform>();
    spin.btnNoThanks = engine::Ref<engine::ui::Button>(noThanks);
    // Left empty in the template; SetData writes the amount.
    engine::ui::Text* earn = Label(At(&noRt->gameObject(), "txtEarn", {0.5f, 0.5f}, {0, -3}, {240, 48}), "", 24);
    spin.txtEarn = engine::Ref<engine::ui::Text>(earn);
    return root;
}

void PopupSpin::Install() {
    PopupTemplates::Add(PopupID::PopupSpin, &PopupSpin::MakeTemplate);
    ScreenHooks::AddGameSceneBuilder(kBuilder, &PopupSpin::BuildForScene);
}

void PopupSpin::Uninstall() {
    ScreenHooks::RemoveGameSceneBuilder(kBuilder);
    PopupTemplates::Remove(PopupID::PopupSpin);
}

void PopupSpin::BuildForScene(engine::Scene& scene) {
    Content* registry = Content::main();
    if (!registry) return;
    RegisterSpinFxTemplates(*registry);
    FxClaimItem::Create(*registry);
    // The scene is still being built: its manager is found among its own objects.
    GameManager* gm = nullptr;
    // The search includes inactive objects, and the first manager found is kept. Without one,
    // ShowReward is left untouched.
    for (SceneObject* root : scene.GetRootObjects())
        if (!gm) gm = root->GetComponentInChildren<GameManager>(true);
    if (!gm) return;
    // The end of a level opens the spin; without a popup manager the flow pays as before.
    gm->screen.ShowReward = [](bool win, int32_t gold) {
        // Everything is looked up when the level ends, not when the scene is built, so removing
        // the template with Uninstall also sends later rewards to the direct payout.
        PopupManager* manager = PopupManager::Instance();
        if (manager && PopupTemplates::Has(PopupID::PopupSpin)) {
            manager->OpenPopup<PopupSpin>(PopupID::PopupSpin, [win, gold](PopupSpin& p) { p.SetData(win, gold); });
            // Opening can fail without an exception, so only a popup that is really active counts;
            // otherwise the reward is paid below and the player loses nothing.
            if (manager->IsPopupActive(PopupID::PopupSpin)) return;
        }
        engine::Log::Error("The reward spin could not be opened; the reward is paid at once");
        if (GameManager* g = GameManager::Instance()) g->PayRewardAndReload(win, gold);
    };
}

}  // namespace game
