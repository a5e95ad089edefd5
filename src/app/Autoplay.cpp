/*
 * Plays the game by injected taps and drags, choosing one from the state on screen each time the
 * last has settled. Update is the frame step: it waits for pending input and the settle count,
 * then deals with ads, consent, popups and the finished level before it lets Prepare work on the
 * board. The Try and Tap helpers return true when they have acted or want the frame left alone, so
 * the first true ends the pass. What was already tried is kept in flags that are cleared when a
 * level has been reported, which is what keeps the bot from repeating a visit or a refused video.
 * A level that takes too many frames ends the run as failed.
 */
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
#include "platform/ui/PopupAnimator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ads/LocalAdNetwork.h"
#include "profile/Services.h"
#include "profile/BuyManager.h"
#include "profile/CollectionManager.h"
#include "profile/ShopManager.h"
#include "profile/SkillInfo.h"
#include "profile/TimeSchedule.h"
#include "profile/User.h"
#include "services/AdsManager.h"
#include "ui/Loader.h"
#include "ui/Popup.h"
#include "ui/FxClaimItem.h"
#include "ui/PopupCard.h"
#include "ui/PopupCollection.h"
#include "ui/PopupGDPR.h"
#include "ui/PopupBonusLevel.h"
#include "ui/PopupConQua.h"
#include "ui/PopupManager.h"
#include "ui/PopupNewCharacter.h"
#include "ui/PopupNotice.h"
#include "ui/PopupShop.h"
#include "ui/PopupSpin.h"
#include "ui/PopupUnlockSkill.h"
#include "ui/SkillCellView.h"
#include "ui/TutorialManager.h"

namespace game {

namespace {

// An id without character data ranks as 0, so it sorts below units with a positive order instead
// of failing.
int32_t MergeOrder(ItemID id) {
    const CharacterData* d = CharacterDataManager::Instance().Find(id);
    return d ? d->mergeOrder : 0;
}

// Melee means being in the melee merge chain. Callers treat whatever is not in it as ranged.
bool IsMelee(ItemID id) {
    const auto& chain = CharacterDataManager::Instance().meelesMergerOrder;
    return std::any_of(chain.begin(), chain.end(), [id](const CharacterData* d) { return d && d->id == id; });
}

// The centre of a shown, interactable button in screen pixels (y down), or nothing.
// Whether a popup above the object is still playing its opening or closing: its buttons move and
// grow under the finger then, so a tap aimed now lands beside them in the next frame.
bool InMovingPopup(engine::SceneObject& object) {
    // The walk starts at the object itself and stops at the nearest popup, whose animator alone
    // decides. Popups further out are not asked, and a popup without an animator counts as still.
    for (engine::Transform* t = &object.transform(); t; t = t->parent()) {
        if (Popup* popup = t->gameObject().GetComponent<Popup>()) {
            engine::ui::PopupAnimator* animator = popup->animator.Get();
            return animator && animator->isPlaying();
        }
    }
    // No popup above it: a button of the plain screen, which does not move with one.
    return false;
}

// Accepts null, so callers can pass a reference's Get() straight in. Nothing means "not tappable
// now", and callers mostly wait and ask again on a later frame.
std::optional<engine::Vec2> ButtonPoint(engine::ui::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable()) return std::nullopt;
    if (InMovingPopup(button->gameObject())) return std::nullopt;
    engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(button->gameObject());
    if (!rt) return std::nullopt;
    std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
    if (!r) return std::nullopt;
    // A rect at x 100 with width 50 gives x 125.
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

bool Shown(engine::ui::Image* dot) { return dot && dot->gameObject().activeInHierarchy(); }

// A claim flight is paying: its lock takes every tap until it lands.
bool Flying() {
    FxClaimItem* fx = FxClaimItem::Instance();
    return fx && fx->flights() > 0;
}

// Without a board the list is empty, so merging and arranging find nothing and Prepare does not
// start the level.
std::vector<MainCharacter*> PlayerUnits(GameManager& gm) {
    BoardLayout* board = gm.board();
    if (!board) return {};
    return board->GetUnits(CharacterSide::Player);
}

}  // namespace

// A stream cannot be copied, so out_ refers to the caller's, which must outlive this object.
Autoplay::Autoplay(engine::Engine& engine, int levels, std::ostream& out)
    : engine_(engine), levels_(levels), out_(out) {}

// Queues the tap and sets the wait before the next decision. Update counts settle_ down only after
// the queue is empty and the touch is up, so the wait covers the game's reaction and not just the
// gesture.
void Autoplay::Tap(engine::Vec2 screen) {
    engine::Input::InjectTap(screen);
    ++actions_;
    settle_ = kSettleFrames + 2;
}

// Same contract as Tap, with the drag's steps added to the wait. settle_ is overwritten, not added
// to, so one gesture per pass is assumed.
void Autoplay::Drag(engine::Vec2 from, engine::Vec2 to) {
    constexpr int kSteps = 8;
    engine::Input::InjectDrag(from, to, kSteps);
    ++actions_;
    settle_ = kSettleFrames + kSteps + 2;
}

// The order of the checks matters: whatever covers the screen is dealt with before what lies
// beneath, and the level's result is reported before Prepare can spend gold.
void Autoplay::Update() {
    // After the last level or a failure further calls do nothing, so frames that still run after
    // Quit cannot add taps or a second message.
    if (failed_ || played_ >= levels_) return;
    // Counts waiting frames too: settling, ads and loading all use up the limit. It restarts when
    // a level is reported or a bonus board is left.
    if (++framesInLevel_ > kStuckFrames) {
        // The level on the screen: level_ is only set once PLAY is tapped.
        out_ << "autoplay: level " << User::Instance().Item(ItemID::PlayingLevel) + 1
             << " made no progress in " << kStuckFrames << " frames\n";
        failed_ = true;
        engine_.Quit();
        return;
    }
    // A new gesture on top of an unfinished one would mix their touches.
    if (engine::Input::pendingCount() > 0 || engine::Input::TouchHeld()) return;
    if (settle_ > 0) {
        --settle_;
        return;
    }
    // Ads and consent come before the loader check, so they are answered even while the game scene
    // is not ready.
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
    // A bonus board starts its battle by itself after the merge.
    if (!started_ && gm->isLevelBonus && state == GameState::Playing) started_ = bonusRun_ = true;
    // Runs once per battle, because won_ is an optional and holding a value, even false, means the
    // battle is over. The gold is noted here as the base for the reward printed later.
    if (started_ && !won_ && (state == GameState::Win || state == GameState::Lose)) {
        won_ = state == GameState::Win;
        goldAtEnd_ = user.Item(ItemID::Gold);
        return;
    }
    // Tests that a result exists, not that it was a win, so a lost battle's spin is handled too.
    if (won_ && TapThroughSpin()) return;
    // The card screen may open itself as the next level's scene starts, before the level's line.
    if ((!started_ || won_) && TapThroughCards(/*closeOnly=*/won_.has_value())) return;
    // True also while a popup is closing or its button is not ready yet, which holds back the
    // steps below until it is gone.
    if (TapPopups()) return;
    if (won_ && bonusRun_ && state == GameState::Prepare && !ScreenHooks::HasPopup() && !gm->isLevelBonus) {
        // Back from a bonus board to the normal level: not a level of the report.
        started_ = bonusRun_ = false;
        // The spin's flags are cleared for the coming battle, but played_, wins_ and the
        // once-per-level visits stay, since the normal level is still to be played.
        spinVideoTapped_ = spinVideoFailed_ = false;
        spinClaimTries_ = 0;
        won_.reset();
        noMerge_.clear();
        lastMerge_.reset();
        framesInLevel_ = 0;
    }
    if (won_ && !bonusRun_ && state == GameState::Prepare && !ScreenHooks::HasPopup()) {
        // The scene came back: the reward is what the gold grew by since the battle ended.
        bonusPlayTapped_ = giftTapped_ = giftClaimTapped_ = false;
        spinVideoTapped_ = spinVideoFailed_ = videoBuyFailed_ = false;
        spinClaimTries_ = 0;
        videoBuys_ = 0;
        int32_t gold = user.Item(ItemID::Gold);
        // level_ counts from 0, so 4 prints as "level 5". With 120 gold at the battle's end and
        // 200 now, the reward is 80. This holds because nothing is spent in between: the card
        // screen is only closed while won_ has a value.
        out_ << "level " << level_ + 1 << ": " << (*won_ ? "win" : "lose") << " reward " << gold - goldAtEnd_
             << " gold " << gold << " strongest " << strongest_ << '\n';
        out_.flush();
        ++played_;
        if (*won_) ++wins_;
        started_ = false;
        won_.reset();
        // Lines found unmergeable are tried again in the next level, as are the visits and videos
        // below.
        noMerge_.clear();
        cardsVisited_ = false;
        cardVideoFailed_ = false;
        cardVideoUpgrades_ = 0;
        shopVisited_ = shopClaimTapped_ = collectionVisited_ = false;
        lastMerge_.reset();
        arranged_ = 0;
        framesInLevel_ = 0;
        // When levels remain there is no return: the same pass goes on to the tutorial check and
        // Prepare for the next level.
        if (played_ >= levels_) {
            engine_.Quit();
            return;
        }
    }
    // The tutorial goes first, and while it shows Prepare is not reached.
    if (state == GameState::Prepare && !started_ && FollowTutorial()) return;
    if (state == GameState::Prepare && !started_) Prepare(*gm);
}

// Returns true for as long as the tutorial shows, even when the hand points at nothing yet. A
// gesture with a target is a drag, one without is a tap.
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

// Makes at most one move per call and is called again once that move has settled. PLAY is tapped
// only when no helper finds anything left to do.
void Autoplay::Prepare(GameManager& gm) {
    if (lastMerge_) {
        // A drag that left as many twins as before did not merge: that line is at its end.
        size_t count = 0;
        // With three twins, a merge leaves one of that id, and 1 < 3 keeps the line open. If three
        // are still there, the id goes into noMerge_; otherwise TryMerge would repeat the same
        // drag until the level counted as stuck.
        for (MainCharacter* u : PlayerUnits(gm))
            if (u->id == *lastMerge_) ++count;
        if (count >= lastMergeCount_) noMerge_.insert(*lastMerge_);
        lastMerge_.reset();
    }
    // Order sets priority: cards get their share of the gold before units are bought, pairs merge
    // before more are bought, and arranging waits until the board no longer changes.
    if (TryCards() || TryShop() || TryCollection() || TapGift() || TryMerge(gm) || TryBuy() || TryArrange(gm)) return;
    if (gm.isLevelBonus) return;  // a bonus board starts by itself after its merge
    if (PlayerUnits(gm).empty()) return;
    // Noted before PLAY, while the board still shows the line-up that goes into battle. The report
    // reads both values after it.
    strongest_ = Strongest(gm);
    level_ = User::Instance().Item(ItemID::PlayingLevel);
    if (TapPlay()) started_ = true;
}

// Leaves settle_ and actions_ alone: Update counts the action, and lastTap spaces the taps.
bool Autoplay::TapConsent() {
    // Shared by all instances in the process, so it can hold a frame from an earlier engine. A
    // last tap at 500 with the new count at 10 is reset to -1000 below; without that, the new run
    // would wait until its count passed 500.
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

// Picks the lowest mergeable kind that has at least two units and drags one end of the sorted
// group onto the other.
bool Autoplay::TryMerge(GameManager& gm) {
    engine::Camera* camera = gm.mainCamera.Get();
    if (!camera) return false;
    std::map<ItemID, std::vector<MainCharacter*>> groups;
    for (MainCharacter* u : PlayerUnits(gm))
        if (!noMerge_.count(u->id) && ItemType::CanMerge(u->id)) groups[u->id].push_back(u);
    std::optional<ItemID> best;
    // The strict comparison keeps the earlier entry on a tie, and the map runs in id order, so the
    // choice is the same on each run.
    for (auto& [id, units] : groups)
        if (units.size() >= 2 && (!best || MergeOrder(id) < MergeOrder(*best))) best = id;
    if (!best) return false;
    std::vector<MainCharacter*>& pair = groups[*best];
    // Rows grow towards the enemy: melee merges into the front-most twin, ranged into the back-most.
    bool melee = IsMelee(*best);
    // The target has to end up last. Melee at y 1, 2, 3 drags 1 onto 3; ranged sorts to 3, 2, 1
    // and drags 3 onto 1.
    std::sort(pair.begin(), pair.end(), [melee](MainCharacter* a, MainCharacter* b) {
        float ya = a->transform().position().y, yb = b->transform().position().y;
        return melee ? ya < yb : ya > yb;
    });
    MainCharacter* from = pair.front();
    MainCharacter* to = pair.back();
    engine::Vec3 a = camera->WorldToScreenPoint(from->transform().position());
    engine::Vec3 b = camera->WorldToScreenPoint(to->transform().position());
    // Remembered so that the next Prepare can tell by the count whether the drag merged.
    lastMerge_ = *best;
    lastMergeCount_ = pair.size();
    Drag({a.x, a.y}, {b.x, b.y});
    return true;
}

// True while the local network shows an ad, so Update does nothing else until it is closed. With
// another network the cast gives null and the bot does not step in.
bool Autoplay::WatchAd() {
    AdsManager* ads = AdsManager::Instance();
    auto* local = ads ? dynamic_cast<engine::ads::LocalAdNetwork*>(&ads->network()) : nullptr;
    if (!local || !local->showing()) return false;
    // A person watches to the end (a video pays only then), then taps the close button.
    if (!local->canClose() || local->secondsLeft() > 0) return true;
    engine::Rect r = local->closeButtonRect();
    // No close button laid out yet: wait, there is no point to tap.
    if (r.w <= 0) return true;
    Tap({r.x + r.w / 2, r.y + r.h / 2});
    return true;
}

// Buys one unit, melee and ranged in turn, falling back to the other kind when the one due is too
// dear or its button cannot be tapped.
bool Autoplay::TryBuy() {
    GameScene* screen = GameScene::main();
    if (!screen) return false;
    int32_t gold = User::Instance().Item(ItemID::Gold);
    bool canMelee = gold >= screen->meeleGold, canRange = gold >= screen->rangeGold;
    std::optional<engine::Vec2> melee = canMelee ? ButtonPoint(screen->btnBuyMeele.Get()) : std::nullopt;
    std::optional<engine::Vec2> range = canRange ? ButtonPoint(screen->btnBuyRange.Get()) : std::nullopt;
    // References, so the same two results are only put in order of preference.
    std::optional<engine::Vec2>& first = nextMelee_ ? melee : range;
    std::optional<engine::Vec2>& second = nextMelee_ ? range : melee;
    std::optional<engine::Vec2> target = first ? first : second;
    // Videos come in only when neither kind can be paid for; a button that is merely untappable
    // does not lead to one. The count and the failed flag end the asking, so the bot moves on to
    // PLAY.
    if (!target && !canMelee && !canRange && videoBuys_ < kVideoBuysPerTry && !videoBuyFailed_ &&
        services::ShowVideoReward) {
        // The gold is spent: the buttons sell two units for a video.
        std::optional<engine::Vec2> video = ButtonPoint((nextMelee_ ? screen->btnBuyMeele : screen->btnBuyRange).Get());
        if (!video) video = ButtonPoint((nextMelee_ ? screen->btnBuyRange : screen->btnBuyMeele).Get());
        if (!video) return false;
        ++videoBuys_;
        nextMelee_ = !nextMelee_;
        Tap(*video);
        return true;
    }
    if (!target) return false;
    // Alternate after the kind just bought.
    nextMelee_ = !(first ? nextMelee_ : !nextMelee_);
    Tap(*target);
    return true;
}

// Corrects one misplaced pair per call. Attempts are counted whether or not the units moved, so a
// swap the board refuses cannot hold up the level for good.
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
    // With the melee unit at y 1.0, a ranged one at 2.0 is past 1.25 and they swap; one at 1.2
    // counts as the same row.
    if (!ranged || !melee || ranged->transform().position().y <= melee->transform().position().y + kRowGap)
        return false;
    engine::Vec3 a = camera->WorldToScreenPoint(ranged->transform().position());
    engine::Vec3 b = camera->WorldToScreenPoint(melee->transform().position());
    ++arranged_;
    Drag({a.x, a.y}, {b.x, b.y});
    return true;
}

// True for as long as the spin is up and not closing. It tries for the video reward first and
// takes the plain one once the video is given up.
bool Autoplay::TapThroughSpin() {
    PopupManager* manager = PopupManager::Instance();
    auto* spin = manager ? dynamic_cast<PopupSpin*>(manager->GetPopup(PopupID::PopupSpin)) : nullptr;
    if (!spin || !spin->isShown() || spin->isClosing) return false;
    // Looked for before the spin's own buttons, because the notice is the answer to a claim
    // already tapped.
    if (auto* notice = dynamic_cast<PopupNotice*>(manager->GetPopup(PopupID::PopupNotice));
        notice && notice->isShown()) {
        // The video could not be shown: the plain reward it is.
        spinVideoFailed_ = true;
        if (!notice->isClosing)
            if (std::optional<engine::Vec2> close = ButtonPoint(notice->btnClose.Get())) Tap(*close);
        return true;
    }
    // A claim that started no video within a few seconds did not take: try again, then take the
    // plain reward.
    if (spinVideoTapped_ && !spinVideoFailed_ && framesInLevel_ - spinClaimFrame_ > kClaimRetryFrames &&
        spin->btnClaim.Get() && spin->btnClaim->IsInteractable()) {
        spinVideoTapped_ = false;
        // The first two timeouts clear the way for another tap in this same pass, the third gives
        // up: three claim taps at most. framesInLevel_ serves as the clock, since it is not reset
        // while the spin is up.
        if (++spinClaimTries_ >= 3) spinVideoFailed_ = true;
    }
    if (!spinVideoTapped_ && !spinVideoFailed_ && services::ShowVideoReward) {
        if (std::optional<engine::Vec2> claim = ButtonPoint(spin->btnClaim.Get())) {
            spinVideoTapped_ = true;
            spinClaimFrame_ = framesInLevel_;
            Tap(*claim);
        }
        return true;
    }
    // The button shows two seconds after the spin.
    if (spinVideoTapped_ && !spinVideoFailed_) return true;  // the video pays; the spin closes itself
    if (std::optional<engine::Vec2> no = ButtonPoint(spin->btnNoThanks.Get())) Tap(*no);
    return true;
}

// Opens the card screen once per level, and only if a skill can be unlocked or cheaply upgraded.
bool Autoplay::TryCards() {
    GameScene* screen = GameScene::main();
    if (!screen || cardsVisited_) return false;
    const User& user = User::Instance();
    int32_t gold = user.Item(ItemID::Gold), playing = user.Item(ItemID::PlayingLevel);
    bool worth = false;
    for (const SkillInfo& row : dictSkillsInfo()) {
        const UserSkill* skill = row.skill == ItemID::Skill_None ? nullptr : user.GetSkill(row.skill);
        if (!skill) continue;
        // The stored level counts from 0: at 4 the player is on level 5, so a skill that unlocks
        // at 5 qualifies.
        if (!skill->unlocked && playing + 1 >= row.levelToUnlock) worth = true;
        // Half the gold stays for units.
        if (skill->unlocked && skill->currentLevel < User::MaxSkillLevel && skill->goldUpgrade <= gold / 2) worth = true;
    }
    if (!worth) return false;
    std::optional<engine::Vec2> card = ButtonPoint(screen->btnCard.Get());
    if (!card) return false;
    // Set only when the tap is really made, so a button that is not ready yet is tried again.
    cardsVisited_ = true;
    Tap(*card);
    return true;
}

// Works the card screen one tap per pass and returns true while it shows, which keeps Prepare away
// from the board underneath.
bool Autoplay::TapThroughCards(bool closeOnly) {
    PopupManager* manager = PopupManager::Instance();
    if (!manager) return false;
    auto* cards = dynamic_cast<PopupCard*>(manager->GetPopup(PopupID::PopupCard));
    auto shown = [](Popup* p) { return p && p->isShown(); };
    if (!shown(cards)) return false;
    // Also set when the screen opened by itself, so TryCards does not open it a second time in
    // this level.
    if (!closeOnly) cardsVisited_ = true;
    if (cards->isClosing) return true;
    if (auto* unlocked = dynamic_cast<PopupUnlockSkill*>(manager->GetPopup(PopupID::PopupUnlockSkill));
        shown(unlocked)) {
        if (!unlocked->isClosing)
            if (std::optional<engine::Vec2> cool = ButtonPoint(unlocked->btnCool.Get())) Tap(*cool);
        return true;
    }
    if (auto* notice = dynamic_cast<PopupNotice*>(manager->GetPopup(PopupID::PopupNotice)); shown(notice)) {
        // A video the game could not show: no more videos on this visit.
        cardVideoFailed_ = true;
        if (!notice->isClosing)
            if (std::optional<engine::Vec2> close = ButtonPoint(notice->btnClose.Get())) Tap(*close);
        return true;
    }
    if (closeOnly) {
        // The level's reward is still being counted: nothing is spent now.
        if (std::optional<engine::Vec2> close = ButtonPoint(cards->btnClose.Get())) Tap(*close);
        return true;
    }
    if (cards->tab() != PopupCardTab::Skill) {
        if (std::optional<engine::Vec2> tab = ButtonPoint(cards->btnSkill.Get())) {
            Tap(*tab);
            return true;
        }
    }
    const User& user = User::Instance();
    int32_t gold = user.Item(ItemID::Gold);
    engine::ui::Button* target = nullptr;
    SkillCellView* strongest = nullptr;
    // The first cell with something to do becomes the target, but the loop runs on to find the
    // strongest unlocked skill among all cells.
    for (auto& ref : cards->skills) {
        SkillCellView* cell = ref.Get();
        const UserSkill* skill = cell ? cell->userSkill() : nullptr;
        if (!skill) continue;
        if (skill->unlocked && (!strongest || User::GetSkillPower(*skill) > User::GetSkillPower(*strongest->userSkill())))
            strongest = cell;
        if (target) continue;
        bool shownAds = cell->btnAds.Get() && cell->btnAds->gameObject().activeInHierarchy();
        bool shownUp = cell->btnUpgrade.Get() && cell->btnUpgrade->gameObject().activeInHierarchy();
        // For an upgrade costing 300: with 700 gold it is bought, as 300 is within half; with 500
        // it is skipped, as too little would stay for units; with 200 the button is tapped for a
        // video, at most once per level.
        if (shownAds && !cardVideoFailed_) target = cell->btnAds.Get();
        else if (shownUp && skill->goldUpgrade <= gold / 2) target = cell->btnUpgrade.Get();
        else if (shownUp && gold < skill->goldUpgrade && !cardVideoFailed_ && cardVideoUpgrades_ < 1) {
            target = cell->btnUpgrade.Get();
            ++cardVideoUpgrades_;
        }
    }
    // Only when nothing is left to unlock or upgrade is the strongest skill selected, and after
    // that the screen is closed.
    if (!target && strongest && user.UsingSkill() != strongest->skillID) target = strongest->btnSelectSkill.Get();
    if (!target) target = cards->btnClose.Get();
    std::optional<engine::Vec2> at = ButtonPoint(target);
    if (!at) return true;
    // A cell below the list's edge: scroll the list first.
    if (engine::ui::RectTransform* view = cards->listView.Get(); view && target != cards->btnClose.Get()) {
        std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*view);
        if (r && (at->y < r->y + 10 || at->y > r->y + r->h - 10)) {
            // Drags a third of the window from its centre, against the side where the cell lies.
            // For a window at y 200, 600 high, a button at 850 is past 790, so the drag runs from
            // 500 up to 300. The next pass measures again.
            float cx = r->x + r->w / 2, cy = r->y + r->h / 2, dy = at->y > cy ? -r->h / 3 : r->h / 3;
            Drag({cx, cy}, {cx, cy + dy});
            return true;
        }
    }
    Tap(*at);
    return true;
}

// One visit per level. shopClaimTapped_ is cleared so that TapPopups may claim once during this
// visit.
bool Autoplay::TryShop() {
    GameScene* screen = GameScene::main();
    if (!screen || shopVisited_ || !Shown(screen->shopNotice.Get())) return false;
    // The dot also shows during the wait between two videos: only a free video is worth the visit.
    if (!ShopManager::Instance().FreeGoldReady(TimeSchedule::Instance())) return false;
    std::optional<engine::Vec2> shop = ButtonPoint(screen->btnShop.Get());
    if (!shop) return false;
    shopVisited_ = true;
    shopClaimTapped_ = false;
    Tap(*shop);
    return true;
}

bool Autoplay::TryCollection() {
    GameScene* screen = GameScene::main();
    if (!screen || collectionVisited_ || !Shown(screen->noticeCollection.Get())) return false;
    std::optional<engine::Vec2> open = ButtonPoint(screen->btnCollection.Get());
    if (!open) return false;
    // One visit per level, even if the notice dot still shows afterwards.
    collectionVisited_ = true;
    Tap(*open);
    return true;
}

// Claims one cell per pass. A claimed record is skipped next time, so the passes work through the
// list and end at the close button.
bool Autoplay::TapThroughCollection(PopupCollection& popup) {
    const User& user = User::Instance();
    engine::ui::Button* target = nullptr;
    for (auto& ref : popup.collections) {
        CollectionCellView* cell = ref.Get();
        const UserCollection* record = cell ? CollectionManager::Instance().GetUserCollection(cell->collectionID) : nullptr;
        if (!record || record->isClaimed || !CollectionManager::Unlocked(*record, user)) continue;
        target = cell->btnClaim.Get();
        break;
    }
    if (!target) target = popup.btnClose.Get();
    std::optional<engine::Vec2> at = ButtonPoint(target);
    // Not tappable yet; true makes Update wait instead of touching the board behind.
    if (!at) return true;
    // A cell beyond the list's window: scroll towards it first.
    if (engine::ui::RectTransform* view = popup.listView.Get(); view && target != popup.btnClose.Get()) {
        std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*view);
        // The tap point must lie at least 30 pixels inside the window, or the list is scrolled a
        // step and measured again.
        if (r && (at->y < r->y + 30 || at->y > r->y + r->h - 30)) {
            float cx = r->x + r->w / 2, cy = r->y + r->h / 2, dy = at->y > cy ? -r->h / 3 : r->h / 3;
            Drag({cx, cy}, {cx, cy + dy});
            return true;
        }
    }
    Tap(*at);
    return true;
}

// Handles the topmost popup only. False means no popup, or a kind not handled here, and Update
// then carries on.
bool Autoplay::TapPopups() {
    PopupManager* manager = PopupManager::Instance();
    PopupID top = manager ? manager->showingPopup() : PopupID::None;
    Popup* popup = top == PopupID::None ? nullptr : manager->GetPopup(top);
    if (!popup || !popup->isShown()) return false;
    if (popup->isClosing) return true;
    auto tap = [this](engine::ui::Button* b) {
        if (std::optional<engine::Vec2> p = ButtonPoint(b)) Tap(*p);
    };
    if (auto* offer = dynamic_cast<PopupBonusLevel*>(popup)) {
        bool canPlay = offer->isFree() || services::ShowVideoReward;
        // One try at playing: if the offer is still up on a later pass, it is closed.
        if (canPlay && !bonusPlayTapped_) {
            bonusPlayTapped_ = true;
            tap(offer->btnPlay.Get());
        } else {
            tap(offer->btnClose.Get());  // shows after three seconds
        }
    } else if (auto* gift = dynamic_cast<PopupConQua*>(popup)) {
        // First pass claims. Later passes close the popup if nothing was claimed, and otherwise
        // leave it alone.
        if (!giftClaimTapped_) {
            giftClaimTapped_ = true;
            tap(gift->btnClaim.Get());
        } else if (!gift->isCalim) {
            tap(gift->btnClose.Get());  // no video to be had
        }
    } else if (auto* shop = dynamic_cast<PopupShop*>(popup)) {
        if (Flying()) return true;
        ShopAdsCellView* free = shop->shopAdsCellViews.empty() ? nullptr : shop->shopAdsCellViews.front().Get();
        // The button is tested before the flag is set, so the one claim of this visit is not used
        // up on a button that cannot be tapped.
        if (free && !shopClaimTapped_ && ButtonPoint(free->btnClaim.Get())) {
            shopClaimTapped_ = true;
            // While BuyManager still has a current purchase, neither branch taps and the shop
            // stays open.
            tap(free->btnClaim.Get());
        } else if (!BuyManager::Instance().Current()) {
            tap(shop->btnClose.Get());  // taken, or no video to be had
        }
    } else if (auto* collection = dynamic_cast<PopupCollection*>(popup)) {
        if (Flying()) return true;
        return TapThroughCollection(*collection);
    } else if (auto* reveal = dynamic_cast<PopupNewCharacter*>(popup)) {
        tap(reveal->btnCool.Get());
    } else if (auto* notice = dynamic_cast<PopupNotice*>(popup)) {
        // Most likely a video that could not be shown: ask for no more unit videos this try.
        if (videoBuys_ > 0) videoBuyFailed_ = true;
        tap(notice->btnClose.Get());
    } else {
        return false;
    }
    return true;
}

// Tries the three gift buttons in order and taps the first that is tappable, once per level.
// TapPopups handles the popup of that gift.
bool Autoplay::TapGift() {
    GameScene* screen = GameScene::main();
    if (!screen || giftTapped_) return false;
    for (auto* b : {&screen->quaBox, &screen->conQuaLeft, &screen->conQuaRight})
        if (std::optional<engine::Vec2> p = ButtonPoint(b->Get())) {
            giftTapped_ = true;
            Tap(*p);
            return true;
        }
    return false;
}

// False while the button cannot be tapped. Prepare then leaves started_ unset and tries again on a
// later frame.
bool Autoplay::TapPlay() {
    GameScene* screen = GameScene::main();
    if (!screen) return false;
    std::optional<engine::Vec2> play = ButtonPoint(screen->btnPlay.Get());
    if (!play) return false;
    Tap(*play);
    return true;
}

// Highest merge order wins, and on a tie the unit listed first. An empty board gives "none".
std::string Autoplay::Strongest(GameManager& gm) const {
    MainCharacter* best = nullptr;
    for (MainCharacter* u : PlayerUnits(gm))
        if (!best || MergeOrder(u->id) > MergeOrder(best->id)) best = u;
    return best ? EnumUtil::ToString(best->id) : "none";
}

}  // namespace game
