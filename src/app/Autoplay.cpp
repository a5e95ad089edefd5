#include "app/Autoplay.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "platform/Engine.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ads/LocalAdNetwork.h"
#include "profile/User.h"
#include "services/AdsManager.h"
#include "ui/Loader.h"
#include "ui/PopupGDPR.h"
#include "ui/PopupManager.h"
#include "ui/PopupSpin.h"
#include "ui/TutorialManager.h"

namespace game {

namespace {

int32_t MergeOrder(ItemID id) {
    const CharacterData* d = CharacterDataManager::Instance().Find(id);
    return d ? d->mergeOrder : 0;
}

bool IsMelee(ItemID id) {
    const auto& chain = CharacterDataManager::Instance().meelesMergerOrder;
    return std::any_of(chain.begin(), chain.end(), [id](const CharacterData* d) { return d && d->id == id; });
}

// The centre of a shown, interactable button in screen pixels (y down), or nothing.
std::optional<engine::Vec2> ButtonPoint(engine::ui::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable()) return std::nullopt;
    engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(button->gameObject());
    if (!rt) return std::nullopt;
    std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

std::vector<MainCharacter*> PlayerUnits(GameManager& gm) {
    BoardLayout* board = gm.board();
    if (!board) return {};
    return board->GetUnits(CharacterSide::Player);
}

}  // namespace

Autoplay::Autoplay(engine::Engine& engine, int levels, std::ostream& out)
    : engine_(engine), levels_(levels), out_(out) {}

void Autoplay::Tap(engine::Vec2 screen) {
    engine::Input::InjectTap(screen);
    ++actions_;
    settle_ = kSettleFrames + 2;
}

void Autoplay::Drag(engine::Vec2 from, engine::Vec2 to) {
    constexpr int kSteps = 8;
    engine::Input::InjectDrag(from, to, kSteps);
    ++actions_;
    settle_ = kSettleFrames + kSteps + 2;
}

void Autoplay::Update() {
    if (failed_ || played_ >= levels_) return;
    if (++framesInLevel_ > kStuckFrames) {
        // The level on the screen: level_ is only set once PLAY is tapped.
        out_ << "autoplay: level " << User::Instance().Item(ItemID::PlayingLevel) + 1
             << " made no progress in " << kStuckFrames << " frames\n";
        failed_ = true;
        engine_.Quit();
        return;
    }
    if (engine::Input::pendingCount() > 0 || engine::Input::TouchHeld()) return;
    if (settle_ > 0) {
        --settle_;
        return;
    }
    if (WatchAd()) return;
    if (TapConsent()) {
        ++actions_;
        return;
    }
    // The splash, or a load under the loader's cover: nothing to touch yet.
    if (!Loader::IsSceneReady(SceneName::GameScene)) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    User& user = User::Instance();
    GameState state = gm->state();
    if (started_ && !won_ && (state == GameState::Win || state == GameState::Lose)) {
        won_ = state == GameState::Win;
        goldAtEnd_ = user.Item(ItemID::Gold);
        return;
    }
    if (won_ && TapThroughSpin()) return;
    if (won_ && state == GameState::Prepare && !ScreenHooks::HasPopup()) {
        // The scene came back: the reward is what the gold grew by since the battle ended.
        int32_t gold = user.Item(ItemID::Gold);
        out_ << "level " << level_ + 1 << ": " << (*won_ ? "win" : "lose") << " reward " << gold - goldAtEnd_
             << " gold " << gold << " strongest " << strongest_ << '\n';
        out_.flush();
        ++played_;
        if (*won_) ++wins_;
        started_ = false;
        won_.reset();
        noMerge_.clear();
        lastMerge_.reset();
        arranged_ = 0;
        framesInLevel_ = 0;
        if (played_ >= levels_) {
            engine_.Quit();
            return;
        }
    }
    if (state == GameState::Prepare && !started_ && FollowTutorial()) return;
    if (state == GameState::Prepare && !started_) Prepare(*gm);
}

bool Autoplay::FollowTutorial() {
    TutorialManager* tut = TutorialManager::Instance();
    if (!tut || !tut->IsShowning()) return false;
    // Its dark layer takes every other touch: do what the hand shows, or wait for it.
    if (std::optional<TutorialManager::Gesture> g = tut->Pointing()) {
        if (g->to)
            Drag(g->from, *g->to);
        else
            Tap(g->from);
    }
    return true;
}

void Autoplay::Prepare(GameManager& gm) {
    if (lastMerge_) {
        // A drag that left as many twins as before did not merge: that line is at its end.
        size_t count = 0;
        for (MainCharacter* u : PlayerUnits(gm))
            if (u->id == *lastMerge_) ++count;
        if (count >= lastMergeCount_) noMerge_.insert(*lastMerge_);
        lastMerge_.reset();
    }
    if (TryMerge(gm) || TryBuy() || TryArrange(gm)) return;
    if (gm.isLevelBonus) return;  // a bonus board starts by itself after its merge
    if (PlayerUnits(gm).empty()) return;
    strongest_ = Strongest(gm);
    level_ = User::Instance().Item(ItemID::PlayingLevel);
    if (TapPlay()) started_ = true;
}

bool Autoplay::TapConsent() {
    static int64_t lastTap = -1000;
    PopupManager* popups = PopupManager::Instance();
    auto* consent = popups ? dynamic_cast<PopupGDPR*>(popups->GetPopup(PopupID::PopupGDPR)) : nullptr;
    if (!consent || !consent->isShown() || consent->isClosing) return false;
    int64_t frame = engine::Time::frameCount();
    if (frame < lastTap) lastTap = -1000;  // a new engine counts from 0 again
    if (frame - lastTap < kSettleFrames + 2 || engine::Input::pendingCount() > 0 || engine::Input::TouchHeld())
        return false;
    std::optional<engine::Vec2> agree = ButtonPoint(consent->btnAgree.Get());
    if (!agree) return false;
    engine::Input::InjectTap(*agree);
    lastTap = frame;
    return true;
}

bool Autoplay::TryMerge(GameManager& gm) {
    engine::Camera* camera = gm.mainCamera.Get();
    if (!camera) return false;
    std::map<ItemID, std::vector<MainCharacter*>> groups;
    for (MainCharacter* u : PlayerUnits(gm))
        if (!noMerge_.count(u->id) && ItemType::CanMerge(u->id)) groups[u->id].push_back(u);
    std::optional<ItemID> best;
    for (auto& [id, units] : groups)
        if (units.size() >= 2 && (!best || MergeOrder(id) < MergeOrder(*best))) best = id;
    if (!best) return false;
    std::vector<MainCharacter*>& pair = groups[*best];
    // Rows grow towards the enemy: melee merges into the front-most twin, ranged into the back-most.
    bool melee = IsMelee(*best);
    std::sort(pair.begin(), pair.end(), [melee](MainCharacter* a, MainCharacter* b) {
        float ya = a->transform().position().y, yb = b->transform().position().y;
        return melee ? ya < yb : ya > yb;
    });
    MainCharacter* from = pair.front();
    MainCharacter* to = pair.back();
    engine::Vec3 a = camera->WorldToScreenPoint(from->transform().position());
    engine::Vec3 b = camera->WorldToScreenPoint(to->transform().position());
    lastMerge_ = *best;
    lastMergeCount_ = pair.size();
    Drag({a.x, a.y}, {b.x, b.y});
    return true;
}

bool Autoplay::WatchAd() {
    AdsManager* ads = AdsManager::Instance();
    auto* local = ads ? dynamic_cast<engine::ads::LocalAdNetwork*>(&ads->network()) : nullptr;
    if (!local || !local->showing()) return false;
    // A person watches to the end (a video pays only then), then taps the close button.
    if (!local->canClose() || local->secondsLeft() > 0) return true;
    engine::Rect r = local->closeButtonRect();
    if (r.w <= 0) return true;
    Tap({r.x + r.w / 2, r.y + r.h / 2});
    return true;
}

bool Autoplay::TryBuy() {
    GameScene* screen = GameScene::main();
    if (!screen) return false;
    int32_t gold = User::Instance().Item(ItemID::Gold);
    bool canMelee = gold >= screen->meeleGold, canRange = gold >= screen->rangeGold;
    std::optional<engine::Vec2> melee = canMelee ? ButtonPoint(screen->btnBuyMeele.Get()) : std::nullopt;
    std::optional<engine::Vec2> range = canRange ? ButtonPoint(screen->btnBuyRange.Get()) : std::nullopt;
    std::optional<engine::Vec2>& first = nextMelee_ ? melee : range;
    std::optional<engine::Vec2>& second = nextMelee_ ? range : melee;
    std::optional<engine::Vec2> target = first ? first : second;
    if (!target) return false;
    // Alternate after the kind just bought.
    nextMelee_ = !(first ? nextMelee_ : !nextMelee_);
    Tap(*target);
    return true;
}

bool Autoplay::TryArrange(GameManager& gm) {
    engine::Camera* camera = gm.mainCamera.Get();
    if (!camera || gm.isLevelBonus || arranged_ >= kMaxArrange) return false;
    // The ranged unit furthest in front of a melee unit trades places with the back-most melee.
    MainCharacter* ranged = nullptr;
    MainCharacter* melee = nullptr;
    for (MainCharacter* u : PlayerUnits(gm)) {
        float y = u->transform().position().y;
        if (IsMelee(u->id)) {
            if (!melee || y < melee->transform().position().y) melee = u;
        } else if (!ranged || y > ranged->transform().position().y) {
            ranged = u;
        }
    }
    constexpr float kRowGap = 0.25f;  // world units: well under one row
    if (!ranged || !melee || ranged->transform().position().y <= melee->transform().position().y + kRowGap)
        return false;
    engine::Vec3 a = camera->WorldToScreenPoint(ranged->transform().position());
    engine::Vec3 b = camera->WorldToScreenPoint(melee->transform().position());
    ++arranged_;
    Drag({a.x, a.y}, {b.x, b.y});
    return true;
}

bool Autoplay::TapThroughSpin() {
    PopupManager* manager = PopupManager::Instance();
    auto* spin = manager ? dynamic_cast<PopupSpin*>(manager->GetPopup(PopupID::PopupSpin)) : nullptr;
    if (!spin || !spin->isShown() || spin->isClosing) return false;
    // The plain reward: a video is not always there. The button shows two seconds after the spin.
    if (std::optional<engine::Vec2> no = ButtonPoint(spin->btnNoThanks.Get())) Tap(*no);
    return true;
}

bool Autoplay::TapPlay() {
    GameScene* screen = GameScene::main();
    if (!screen) return false;
    std::optional<engine::Vec2> play = ButtonPoint(screen->btnPlay.Get());
    if (!play) return false;
    Tap(*play);
    return true;
}

std::string Autoplay::Strongest(GameManager& gm) const {
    MainCharacter* best = nullptr;
    for (MainCharacter* u : PlayerUnits(gm))
        if (!best || MergeOrder(u->id) > MergeOrder(best->id)) best = u;
    return best ? EnumUtil::ToString(best->id) : "none";
}

}  // namespace game
