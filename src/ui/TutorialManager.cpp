/*
 * Runs the scripted tutorials of the game screen over a dark blocking layer with a skip button and
 * a pointing hand. Init picks a tutorial from the scene, the level and the player's record and
 * starts it as a coroutine. A script calls ShowStep, whose event makes the matching TutItem lift
 * itself, then waits for a flag that an event listener sets. UpdateLayer works out what is visible
 * from isShowing, handWanted_ and the open popup. Stop ends a script at whatever step it has
 * reached, and Skip also records the tutorials as completed.
 */
#include "ui/TutorialManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/MainCharacter.h"
#include "board/GameEvent.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "board/Slot.h"
#include "core/EnumUtil.h"
#include "core/ILiveContent.h"
#include "game/BaseScene.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UISystem.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/Loader.h"
#include "ui/TutItem.h"

namespace game {

namespace {

using engine::Vec2;
using engine::ui::RectTransform;

constexpr const char* kBuilder = "TutorialManager";
constexpr float kStepPause = 0.5f;
// The hand grows or shrinks to fit a drag, within these bounds, so it stays a hand.
constexpr float kMinHandScale = 0.6f, kMaxHandScale = 1.6f;
constexpr float kPi = 3.14159265f;

using kit::Show;

// The tutorial's two reports go through analytics' named events, which own their names.
void Report(const std::function<void()>& event, const char* name) {
    // Calling an empty std::function would throw, so a report without analytics turns into a log
    // line.
    if (event)
        event();
    else
        engine::Log::Info("Analytics is not running: ", name, " is not reported");
}

BoardLayout* Board() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->board() : nullptr;
}

// Accepts a null slot, so callers can pass the result of GetSlot unchecked; they get no point
// back.
std::optional<Vec2> ScreenOf(const Slot* slot) {
    GameManager* gm = GameManager::Instance();
    engine::Camera* cam = gm && gm->mainCamera.Get() ? gm->mainCamera.Get() : engine::Camera::main();
    if (!slot || !cam) return std::nullopt;
    engine::Vec3 world = slot->transform().position();
    // A unit in the slot is aimed at instead of the slot itself, so the hand points at where the
    // unit stands.
    if (MainCharacter* unit = slot->content()) world = unit->transform().position();
    engine::Vec3 s = cam->WorldToScreenPoint(world);
    return Vec2{s.x, s.y};
}

float ScaleFactor(const RectTransform& rt) {
    engine::ui::Canvas* c = engine::ui::RectTransformUtility::CanvasOf(rt);
    // Callers divide by this value, so a missing canvas or a zero factor reads as 1.
    return c && c->scaleFactor() > 0 ? c->scaleFactor() : 1;
}

// Puts a child element (anchored at its parent's centre) on a screen point.
void PlaceAt(RectTransform& rt, Vec2 screen) {
    RectTransform* parent = rt.parentRect();
    if (!parent) return;
    // Set before the position, since the anchored position is measured from the anchors.
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    std::optional<Vec2> local = engine::ui::RectTransformUtility::ScreenPointToLocalPoint(*parent, screen);
    if (!local) return;
    engine::Rect r = parent->rect();
    // The local point is in the coordinates of the parent's rect, while the anchored position
    // counts from its centre. For a rect running from x = 0 to 400, a local x of 250 becomes 50.
    rt.SetAnchoredPosition(*local - Vec2{r.x + r.w / 2, r.y + r.h / 2});
}

engine::ui::Button* ButtonOf(const engine::Ref<engine::ui::Button>& b) { return b.Get(); }

// Moves a buy button to the place it takes in the first levels.
void MoveTo(const engine::Ref<engine::ui::Button>& button, const engine::Ref<RectTransform>& place) {
    engine::ui::Button* b = button.Get();
    RectTransform* p = place.Get();
    if (!b || !p) return;
    if (auto* rt = RectTransform::Of(b->gameObject())) {
        // Anchors and position are copied, but not the parent or size, so the button lands on the
        // place if both stand under the same parent.
        rt->SetAnchors(p->anchorMin(), p->anchorMax());
        rt->SetAnchoredPosition(p->anchoredPosition());
    }
}

}  // namespace

// ---- building ----

void TutorialManager::Install() {
    // The hooks look the manager up when they are called instead of keeping a pointer, so they do
    // nothing while there is none.
    ScreenHooks::AddGameSceneBuilder(kBuilder, [](engine::Scene& scene) { BuildForScene(scene); });
    BaseScene::hooks.tutorialCamera = [](engine::Camera* camera) {
        if (TutorialManager* m = TutorialManager::Instance(); m && camera) m->OnSetupCamera(*camera);
    };
    BaseScene::hooks.tutorialInit = [] {
        if (TutorialManager* m = TutorialManager::Instance()) m->Init();
    };
}

void TutorialManager::Uninstall() {
    ScreenHooks::RemoveGameSceneBuilder(kBuilder);
    BaseScene::hooks.tutorialCamera = nullptr;
    BaseScene::hooks.tutorialInit = nullptr;
}

TutorialManager* TutorialManager::BuildForScene(engine::Scene& scene) {
    using namespace kit;
    engine::SceneObject* root = engine::SceneObject::Create("TutorialManager");
    auto* c = root->AddComponent<engine::ui::Canvas>();
    c->sortingLayerName = "UI";
    c->sortingOrder = kSortingOrder;
    root->AddComponent<RectTransform>()->Stretch();
    TutorialManager* tut = root->AddComponent<TutorialManager>();
    tut->canvas = engine::Ref<engine::ui::Canvas>(c);

    // The skip button and the hand become children of this layer, so hiding it hides them too,
    // until HandToManager takes the hand out.
    RectTransform* blockRt = Group(root, "blockRaycast");
    auto* block = blockRt->gameObject().AddComponent<engine::ui::Image>();
    block->SetSprite(engine::Sprites::Find("shapes/square"));
    block->preserveAspect = false;
    block->SetColor(tut->dark);
    block->raycastTarget = true;
    tut->blockRaycast = engine::Ref<engine::ui::Image>(block);

    engine::ui::Button* skip =
        TextButton(&blockRt->gameObject(), "btnSkip", kTopLeft, {62, 38}, {100, 44}, "ui/btn_grey", "SKIP", 22);
    skip->onClick.AddListener([] {
        if (TutorialManager* m = TutorialManager::Instance()) m->Skip();
    });
    tut->btnSkip = engine::Ref<engine::ui::Button>(skip);

    // The fingertip is the skeleton's origin, at the element's centre.
    RectTransform* handRt = At(&blockRt->gameObject(), "hand", kCentre, {0, 0}, {0, 0});
    auto* ske = handRt->gameObject().AddComponent<engine::SkeletonGraphic>();
    ske->skeletonName = "Hand";
    ske->startingAnimation = "click";
    ske->startingLoop = true;
    ske->useRealTime = true;
    ske->pivot = {0.5f, 0.5f};
    tut->hand = engine::Ref<RectTransform>(handRt);
    tut->handSke = engine::Ref<engine::SkeletonGraphic>(ske);
    // Hidden from the start; UpdateLayer turns it on when a tutorial shows.
    blockRt->gameObject().SetActive(false);

    // The marks on the game screen.
    GameScene* screen = GameScene::main();
    if (screen) {
        for (auto [button, ui] : {std::pair{screen->btnBuyRange.Get(), TutUI::BtnBuyRange},
                                  std::pair{screen->btnBuyMeele.Get(), TutUI::BtnBuyMeele}}) {
            if (!button) continue;
            auto* mark = button->gameObject().AddComponent<TutItem>();
            mark->tutUI = ui;
        }
        for (TutUI ui : {TutUI::ChangeMeelePositon, TutUI::MergeLineUI}) {
            engine::SceneObject* parent = &screen->gameObject();
            // The size of 10 by 10 is provisional: PlaceBoardWindow fits the window to the
            // player's cells at the step that uses it.
            RectTransform* window = At(parent, "tut" + EnumUtil::ToString(ui), kCentre, {0, 0}, {10, 10});
            auto* img = window->gameObject().AddComponent<engine::ui::Image>();
            img->SetColor(engine::Color(1, 1, 1, 0));
            // TutItem turns this on while the window is lifted; until then it must not take taps
            // meant for the game screen.
            img->raycastTarget = false;
            auto* mark = window->gameObject().AddComponent<TutItem>();
            mark->tutUI = ui;
            mark->boardWindow = true;
            // Both marks are empty children whose centres give the start and end of the drag.
            // PlaceBoardWindow moves them onto the cells.
            mark->point = engine::Ref<RectTransform>(At(&window->gameObject(), "point", kCentre, {0, 0}, {0, 0}));
            mark->pointEnd = engine::Ref<RectTransform>(At(&window->gameObject(), "pointEnd", kCentre, {0, 0}, {0, 0}));
        }
    }

    // A clear window over the board lets the board's touches through the dark layer.
    for (engine::SceneObject* r : scene.GetRootObjects())
        if (GameManager* gm = r->GetComponentInChildren<GameManager>(true)) {
            gm->touchOnBoardWindow = &TutorialManager::TouchOnBoardWindow;
            break;
        }
    // Looks the manager up at each call, so the screen gets false once there is no manager.
    if (screen) screen->tutorialLeads = [] {
        TutorialManager* m = TutorialManager::Instance();
        return m && m->Leading();
    };
    return tut;
}

void TutorialManager::RemapRefs(const engine::RefRemap& remap) {
    Singleton<TutorialManager>::RemapRefs(remap);
    remap.Remap(canvas);
    remap.Remap(blockRaycast);
    remap.Remap(hand);
    remap.Remap(handSke);
    remap.Remap(btnSkip);
}

void TutorialManager::OnSetupCamera(engine::Camera& camera) {
    if (engine::ui::Canvas* c = canvas.Get()) {
        c->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
        c->SetWorldCamera(camera);
        c->planeDistance = 2;
        // Repeats the sorting set in BuildForScene, so a change to one place belongs in the other
        // as well.
        c->sortingLayerName = "UI";
        c->sortingOrder = kSortingOrder;
    }
}

void TutorialManager::OnDestroy() {
    // The events outlive this object. The scripts register these five listeners at different
    // steps, so all are removed here whatever step was reached; one left behind would be called on
    // a destroyed manager.
    GameEvent::OnClickTutUI.RemoveListener(this, &TutorialManager::OnClickTutUI);
    GameEvent::OnPopupChanged.RemoveListener(this, &TutorialManager::OnPopupChanged);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &TutorialManager::OnChangeDoiHinh);
    GameEvent::OnClickMergeline.RemoveListener(this, &TutorialManager::OnClickMergeLine);
    GameEvent::OnStartGame.RemoveListener(this, &TutorialManager::OnStart);
    Singleton<TutorialManager>::OnDestroy();
}

// ---- state ----

void TutorialManager::SetIsShowning(bool value) {
    isShowing = value;
    // Hiding also forgets the id, which is why RunLevel2 sets showingTutID again when it turns the
    // tutorial back on for its last part.
    if (!value) showingTutID = TutID::None;
    UpdateLayer();
}

void TutorialManager::UpdateLayer() {
    // A popup opened during a tutorial must stay usable: the layer steps aside while it is open.
    bool popup = ScreenHooks::HasPopup();
    // The layer needs a showing tutorial, but the hand needs just handWanted_. That lets it point
    // at the play button after the layer is gone, provided HandToManager has moved it out from
    // under the layer.
    if (engine::ui::Image* block = blockRaycast.Get()) block->gameObject().SetActive(isShowing && !popup);
    if (RectTransform* h = hand.Get()) h->gameObject().SetActive(handWanted_ && !popup);
}

void TutorialManager::Update() {
    // skipTut may be switched on while a script runs. Skip clears running_ through Stop, so this
    // branch is not taken again on the next update.
    if (skipTut && running_) {
        engine::Log::Info("Tutorial stopped: tutorials are skipped");
        Skip();
    }
}

std::optional<TutorialManager::Gesture> TutorialManager::Pointing() const {
    RectTransform* h = hand.Get();
    engine::ui::Image* block = blockRaycast.Get();
    // Tests what is really visible and not handWanted_, so an open popup, which hides the layer
    // and the hand, gives no gesture.
    if (!isShowing || !h || !block || !block->gameObject().activeInHierarchy() || !h->gameObject().activeInHierarchy())
        return std::nullopt;
    TutItem* item = Item(stepUI_);
    // stepUI_ keeps its value after a step has ended; lifted() tells whether that step is still
    // open.
    if (!item || !item->lifted() || !stepHand_) return std::nullopt;
    std::optional<Vec2> from = item->PointOnScreen();
    if (!from) return std::nullopt;
    return Gesture{*from, item->EndOnScreen()};
}

TutItem* TutorialManager::Item(TutUI tutUI) const {
    // If two marks share a TutUI, the first one found is used.
    for (TutItem* item : engine::FindObjectsOfType<TutItem>(true))
        if (item->tutUI == tutUI) return item;
    return nullptr;
}

bool TutorialManager::TouchOnBoardWindow() {
    engine::ui::UISystem* ui = engine::ui::UISystem::current();
    if (!ui) return false;
    // Tests the place where the touch began, not where it is now, so a drag that leaves the window
    // still counts as the board's.
    engine::SceneObject* hit = ui->Raycast(engine::Input::touchStartPosition());
    // A hit on the dark layer itself finds no TutItem above it and reads as false.
    TutItem* item = hit ? hit->GetComponentInParent<TutItem>() : nullptr;
    return item && item->boardWindow && item->lifted();
}

// ---- the hand ----

void TutorialManager::ShowHand(bool isShow, Vec2 screen, std::optional<Vec2> end) {
    RectTransform* h = hand.Get();
    if (!h) return;
    handWanted_ = isShow;
    // The two points are kept because the clip is often chosen later: ShowStep leads here first,
    // then PlayAnimTut calls FitHand again, which needs them for the new clip.
    handFrom_ = screen;
    handTo_ = end;
    // The lifted element has just made itself the last child of the layer, so the hand must go
    // after it to be drawn on top.
    h->transform().SetAsLastSibling();
    PlaceAt(*h, screen);
    FitHand();
    UpdateLayer();
}

void TutorialManager::PlayAnimTut(const std::string& animName) {
    engine::SkeletonGraphic* ske = handSke.Get();
    // Stored even when the skeleton is not ready, because FitHand decides by this name whether the
    // hand shows a drag.
    handAnim_ = animName;
    if (ske && ske->valid()) {
        // The setup pose removes what the previous clip left on the bones, which the new clip may
        // not set itself.
        ske->skeleton()->SetToSetupPose();
        ske->ClearTracks();
        if (engine::AnimationState* state = ske->state(); state && !state->SetAnimation(0, animName, true))
            engine::Log::Error("The tutorial hand has no clip ", animName);
    }
    FitHand();
}

// A drag clip carries the hand kHandTravel art pixels up ("meger") or right ("meger2"); the hand
// is turned and scaled so it runs from where it points to where the drag ends.
void TutorialManager::FitHand() {
    RectTransform* h = hand.Get();
    if (!h) return;
    bool drag = handAnim_ == "meger" || handAnim_ == "meger2";
    // Without a drag clip and both ends the hand shows a tap, so the size and turn of an earlier
    // drag are taken back.
    if (!drag || !handFrom_ || !handTo_) {
        h->transform().SetLocalScale({1, 1, 1});
        h->transform().SetLocalRotation(0);
        return;
    }
    float k = ScaleFactor(*h);
    Vec2 d = (*handTo_ - *handFrom_) / k;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Below one canvas unit the direction means nothing, so the hand keeps the scale and turn it
    // has.
    if (length < 1) return;
    // A drag twice as long as kHandTravel asks for scale 2 and gets 1.6; one a tenth as long asks
    // for 0.1 and gets 0.6.
    float scale = std::clamp(length / kHandTravel, kMinHandScale, kMaxHandScale);
    // Screen y grows downwards; the clip's directions are y up.
    float angle = std::atan2(-d.y, d.x) * 180 / kPi - (handAnim_ == "meger" ? 90.0f : 0.0f);
    // The angle is the turn away from the clip's own direction. A drag straight up has d = (0,
    // -100), so atan2(100, 0) gives 90 degrees and "meger" needs 90 - 90 = 0. A drag to the right
    // gives 0 degrees, so "meger2" needs no turn and "meger" would need -90.
    h->transform().SetLocalScale({scale, scale, 1});
    h->transform().SetLocalRotation(angle);
}

// Under the layer the hand shares its visibility: no layer, no hand.
void TutorialManager::HandToBlock() {
    RectTransform* h = hand.Get();
    engine::ui::Image* block = blockRaycast.Get();
    if (h && block) h->transform().SetParent(&block->transform(), false);
}

// Directly under the manager the hand can be seen while the layer is hidden, as the hint at the
// play button needs.
void TutorialManager::HandToManager() {
    if (RectTransform* h = hand.Get()) h->transform().SetParent(&transform(), false);
}

void TutorialManager::HandAtPlayButton() {
    GameScene* screen = GameScene::main();
    engine::ui::Button* play = screen ? ButtonOf(screen->btnPlay) : nullptr;
    RectTransform* rt = play ? RectTransform::Of(play->gameObject()) : nullptr;
    std::optional<engine::Rect> r = rt ? engine::ui::RectTransformUtility::ScreenRect(*rt) : std::nullopt;
    if (!r) {
        ShowHand(false, {0, 0});
        return;
    }
    // No end point is passed, so handTo_ is cleared and FitHand treats this as a tap.
    ShowHand(true, {r->x + r->w / 2, r->y + r->h / 2});
}

// ---- steps ----

void TutorialManager::ShowStep(TutUI tutUI, bool showHand, engine::Color color) {
    // Reset before the event goes out, so a click answered during the event is not lost.
    stepDone = false;
    stepUI_ = tutUI;
    stepHand_ = showHand;
    // Hides the hand even if no TutItem answers the event below.
    if (!showHand) ShowHand(false, handFrom_.value_or(Vec2{0, 0}));
    if (engine::ui::Image* block = blockRaycast.Get()) block->SetColor(color);
    // Has to come before the event: while that runs, the window's TutItem stores its placement,
    // lifts itself and reads its two points.
    PlaceBoardWindow(tutUI);
    GameEvent::OnShowTutUI.Invoke(tutUI, showHand);
}

// The board windows cover the player's cells; the hand runs from the unit to move to its cell.
void TutorialManager::PlaceBoardWindow(TutUI tutUI) {
    if (tutUI != TutUI::ChangeMeelePositon && tutUI != TutUI::MergeLineUI) return;
    TutItem* item = Item(tutUI);
    BoardLayout* board = Board();
    RectTransform* rt = item ? item->rect.Get() : nullptr;
    if (!item || !board || !rt) return;
    // The window is fitted under its home parent. Fitting it while lifted would be in vain, as the
    // next Restore writes the old offsets back.
    if (item->lifted()) item->Restore();
    std::vector<Vec2> cells;
    std::vector<Slot*> slots;
    for (const auto& ref : board->allSlots)
        if (Slot* s = ref.Get(); s && s->side() == CharacterSide::Player) {
            if (std::optional<Vec2> p = ScreenOf(s)) {
                cells.push_back(*p);
                slots.push_back(s);
            }
        }
    // With no player cell on screen the window and its points keep their last placement.
    if (cells.empty()) return;
    Vec2 lo = cells[0], hi = cells[0];
    for (Vec2 p : cells) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Half a cell of room round the outer cells.
    float pad = cells.size() > 1 ? std::max(hi.x - lo.x, hi.y - lo.y) / 8 : 40;
    // The divisor 8 gives half a cell for five cells in a row: 100 pixels apart they span 400, and
    // 400 / 8 = 50. A lone cell has no span, so a fixed 40 pixels is used.
    lo = lo - Vec2{pad, pad};
    hi = hi + Vec2{pad, pad};
    float k = ScaleFactor(*rt);
    // The size delta equals the size because the anchors coincide at the parent's centre, as they
    // are built and as PlaceAt sets them. The division by k turns pixels into canvas units.
    rt->SetSizeDelta((hi - lo) / k);
    PlaceAt(*rt, (lo + hi) / 2);

    std::optional<Vec2> from, to;
    if (tutUI == TutUI::ChangeMeelePositon) {
        // The unit at (2, 0) goes to (2, 2); any other unit when (2, 0) is empty.
        Slot* target = board->GetSlot(int2(2, 2));
        Slot* source = board->GetSlot(int2(2, 0));
        // A unit already on the target is passed over, as a drag onto its own cell would have no
        // length. If no other unit is found, source stays as it was and the hand starts from the
        // empty cell (2, 0).
        if (!source || !source->content())
            for (Slot* s : slots)
                if (s != target && s->content()) {
                    source = s;
                    break;
                }
        from = ScreenOf(source);
        to = ScreenOf(target);
    } else {
        // The largest group of identical units: from the first of them to the last.
        std::map<ItemID, std::vector<Slot*>> groups;
        for (Slot* s : slots)
            if (MainCharacter* u = s->content(); u && ItemType::CanMerge(u->id)) groups[u->id].push_back(s);
        // The map runs in ItemID order and a group must be strictly larger to replace best, so a
        // tie goes to the lower ItemID: sizes 2, 3, 3 pick the second group. If no group has two
        // units, from and to stay empty.
        const std::vector<Slot*>* best = nullptr;
        for (const auto& [id, list] : groups)
            if (list.size() >= 2 && (!best || list.size() > best->size())) best = &list;
        if (best) {
            from = ScreenOf(best->front());
            to = ScreenOf(best->back());
        }
    }
    // The points are children of the window, so they are placed after it; moving the window later
    // would carry them along.
    if (RectTransform* p = item->point.Get()) {
        if (from) PlaceAt(*p, *from);
        p->gameObject().SetActive(from.has_value());
    }
    if (RectTransform* e = item->pointEnd.Get()) {
        if (to) PlaceAt(*e, *to);
        e->gameObject().SetActive(to.has_value());
    }
}

void TutorialManager::Highlight22(bool on) {
    // Cell (2, 2) is also the target of the drag in PlaceBoardWindow, so the two must agree.
    if (BoardLayout* board = Board())
        if (Slot* s = board->GetSlot(int2(2, 2))) s->Highlight(on);
}

void TutorialManager::ShowHpBars(bool on) {
    std::vector<CharacterHpBarItem*> bars = ILiveContent::GetAll<CharacterHpBarItem>();
    for (CharacterHpBarItem* bar : bars) bar->SetVisible(on);
}

// ---- Init and the tutorials ----

void TutorialManager::Init() {
    // Ends whatever an earlier script left behind, so its routine, listeners and lifted items
    // cannot mix with the tutorial chosen below.
    Stop();
    if (skipTut) {
        RecordSkipped();
        return;
    }
    User& user = User::Instance();
    if (BaseScene::currentSceneName == SceneName::MenuScene) {
        const UserHero* hero = user.GetHero(user.userData.usingHero);
        // ShowTut has no script for UpgradeLevel, so passing this test marks it as completed at
        // once.
        if ((menuTut == TutID::UpgradeLevel || menuTut == TutID::None) && !user.IsCompletedTutID(TutID::UpgradeLevel) &&
            hero && user.CanUpLevel(*hero))
            ShowTut(TutID::UpgradeLevel);
        // Cleared whether or not it was used, so a request holds for one visit to the menu.
        menuTut = TutID::None;
        return;
    }
    if (BaseScene::currentSceneName != SceneName::GameScene) return;
    int32_t level = user.Item(ItemID::PlayingLevel);
    int32_t session = user.userData.sessionCount;
    GameManager* gm = GameManager::Instance();
    bool bonus = GameManager::isPlayLevelBonus || (gm && gm->isLevelBonus);
    if (bonus) {
        // The first bonus level of the list teaches the merge line, once.
        const auto& list = GridCreator::Instance().levelBonusDatas;
        if (!list.empty() && level == list.front().level && !user.IsCompletedTutID(TutID::MergeLine))
            ShowTut(TutID::MergeLine);
        return;
    }
    // Levels count from 0: level 0 runs Level1 and level 1 runs Level2. Both need sessionCount to
    // be 0, so a player in a later session gets neither.
    if (level == 1) {
        if (!user.IsCompletedTutID(TutID::Level2) && session == 0) ShowTut(TutID::Level2);
    } else if (level == 0) {
        if (!user.IsCompletedTutID(TutID::Level1) && session == 0) ShowTut(TutID::Level1);
    }
}

void TutorialManager::ShowTut(TutID id) {
    // This listener stays registered after a script ends, until OnDestroy; the removal first keeps
    // a second tutorial from adding it twice.
    GameEvent::OnClickTutUI.RemoveListener(this, &TutorialManager::OnClickTutUI);
    GameEvent::OnClickTutUI.AddListener(this, &TutorialManager::OnClickTutUI);
    engine::Log::Info("Tutorial ", EnumUtil::ToString(id));
    switch (id) {
        case TutID::Level1: StartRoutine(RunLevel1()); break;
        case TutID::Level2: StartRoutine(RunLevel2()); break;
        case TutID::MergeLine: StartRoutine(RunMergeLine()); break;
        default:
            // No script: it ends at once.
            SetIsShowning(false);
            User::Instance().SetCompletedTutID(id);
            break;
    }
}

void TutorialManager::Begin(TutID id) {
    // Update and OnStart read running_ to tell whether there is a script to stop.
    running_ = true;
    current_ = id;
    showingTutID = id;
    SetIsShowning(true);
    showingTutID = id;
    GameEvent::OnStartGame.RemoveListener(this, &TutorialManager::OnStart);
    GameEvent::OnStartGame.AddListener(this, &TutorialManager::OnStart);
}

void TutorialManager::Finish() {
    // OnStartGame and OnPopupChanged stay registered: the hand may still point at the play button,
    // and OnStart does the closing work when the battle begins. current_ is kept for it too.
    running_ = false;
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &TutorialManager::OnChangeDoiHinh);
    GameEvent::OnClickMergeline.RemoveListener(this, &TutorialManager::OnClickMergeLine);
}

// Everything a running tutorial changed goes back as the game has it without one.
void TutorialManager::Stop() {
    // Routines end first, so no script can resume while its items and flags are being put back.
    StopAllRoutines();
    current_ = TutID::None;
    running_ = false;
    for (TutItem* item : engine::FindObjectsOfType<TutItem>(true)) item->Restore();
    if (BoardLayout* board = Board())
        if (Slot* s = board->GetSlot(int2(2, 2)); s && s->isHighlighted()) s->Highlight(false);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &TutorialManager::OnChangeDoiHinh);
    GameEvent::OnClickMergeline.RemoveListener(this, &TutorialManager::OnClickMergeLine);
    GameEvent::OnPopupChanged.RemoveListener(this, &TutorialManager::OnPopupChanged);
    GameEvent::OnStartGame.RemoveListener(this, &TutorialManager::OnStart);
    HandToBlock();
    handWanted_ = false;
    // Comes last because it runs UpdateLayer, which then applies the cleared handWanted_ as well.
    SetIsShowning(false);
}

engine::Routine TutorialManager::RunLevel1() {
    co_await WaitForScene();
    // Begin follows the wait, so running_ stays false while the loading screen is up.
    Begin(TutID::Level1);
    isChanged = false;
    GameEvent::OnPopupChanged.RemoveListener(this, &TutorialManager::OnPopupChanged);
    GameEvent::OnPopupChanged.AddListener(this, &TutorialManager::OnPopupChanged);
    Report(services::TutorialBegin, "tutorial_begin");
    if (GameScene* screen = GameScene::main()) {
        Show(screen->btnPlay, false);
        MoveTo(screen->btnBuyRange, screen->btnRangePos);
        Show(screen->btnBuyRange, true);
    }
    // The button must be shown and moved to its tutorial place before this call, since TutItem
    // remembers and lifts it from where it stands.
    ShowStep(TutUI::BtnBuyRange, true, dark);
    PlayAnimTut("click");
    if (GameScene* screen = GameScene::main()) Show(screen->btnBuyMeele, false);
    ShowHpBars(false);
    // The tap on the button raises OnClickTutUI through its TutItem, and the listener here sets
    // stepDone.
    co_await engine::WaitUntil([this] { return stepDone; });

    if (GameScene* screen = GameScene::main()) {
        Show(screen->btnBuyRange, false);
        Show(screen->btnBuyMeele, false);
    }
    co_await engine::WaitSeconds(kStepPause);

    Highlight22(true);
    ShowStep(TutUI::ChangeMeelePositon, true, white);
    // Added at this step and not earlier, so a formation change during the first step does not
    // count as the move asked for here.
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &TutorialManager::OnChangeDoiHinh);
    GameEvent::OnDoiHinhChanged.AddListener(this, &TutorialManager::OnChangeDoiHinh);
    PlayAnimTut("meger");
    // OnChangeDoiHinh sets the flag and also raises the click event, so the board window is back
    // in place before the script goes on.
    co_await engine::WaitUntil([this] { return isChanged; });

    Highlight22(false);
    SetIsShowning(false);
    co_await engine::WaitSeconds(kStepPause);

    // The layer has just been hidden, and the hand would stay hidden with it if it remained its
    // child.
    HandToManager();
    PlayAnimTut("click");
    HandAtPlayButton();
    if (GameScene* screen = GameScene::main()) Show(screen->btnPlay, true);

    SetIsShowning(false);
    Finish();
    // Level1 counts as completed once the play button is offered, while Level2 waits for the
    // battle to start.
    User::Instance().SetCompletedTutID(TutID::Level1);
}

void TutorialManager::RewriteFormationForLevel2() {
    User& user = User::Instance();
    DoiHinh& saved = user.doiHinh();
    // Decides which formation is built: with a Danh_Xa_1 saved, two of them go beside the one
    // Danh_Gan_1; without, the first unit of another kind does. So Danh_Gan_1, Danh_Gan_1 and a
    // unit X become Danh_Gan_1 at (2, 2) and X at (0, 0).
    bool ranged = std::find(saved.quanIDs.begin(), saved.quanIDs.end(), ItemID::Danh_Xa_1) != saved.quanIDs.end();
    ItemID other = ItemID::None;
    if (!ranged)
        for (ItemID id : saved.quanIDs)
            if (id != ItemID::Danh_Gan_1) {
                other = id;
                break;
            }
    // The old lists must have been read by now: ranged and other are all that is kept of them.
    saved.quanIDs.clear();
    saved.quanSlots.clear();
    auto add = [&](ItemID id, int2 pos) {
        // The two lists run in parallel, id i standing on slot i; the spawn loop below relies on
        // their equal length.
        saved.quanIDs.push_back(id);
        saved.quanSlots.push_back(pos);
    };
    add(ItemID::Danh_Gan_1, int2(2, 2));
    if (ranged) {
        add(ItemID::Danh_Xa_1, int2(0, 0));
        add(ItemID::Danh_Xa_1, int2(4, 0));
    } else {
        // A formation with no other unit keeps the melee unit alone rather than a unit "None".
        if (other != ItemID::None) add(other, int2(0, 0));
    }
    user.Save();

    // The board stands already: its player units become the rewritten formation.
    if (BoardLayout* board = Board()) {
        for (const auto& ref : board->allSlots) {
            Slot* s = ref.Get();
            if (!s || s->side() != CharacterSide::Player) continue;
            if (MainCharacter* unit = s->content()) {
                // The slot lets go of the unit before the unit is destroyed, so it does not hold
                // on to a dead object.
                s->SetContent(nullptr);
                unit->DestroyObj();
            }
        }
        for (size_t i = 0; i < saved.quanIDs.size(); ++i) board->SpawnContent(saved.quanIDs[i], saved.quanSlots[i], 1);
    }
    // Raised once the saved formation and the board agree. The script's own listener is not
    // registered yet, so isChanged stays false.
    GameEvent::OnDoiHinhChanged.Invoke();
}

engine::Routine TutorialManager::RunLevel2() {
    co_await WaitForScene();
    Begin(TutID::Level2);
    isChanged = false;
    GameEvent::OnPopupChanged.RemoveListener(this, &TutorialManager::OnPopupChanged);
    GameEvent::OnPopupChanged.AddListener(this, &TutorialManager::OnPopupChanged);
    RewriteFormationForLevel2();

    HandToBlock();
    if (RectTransform* h = hand.Get()) h->SetAnchoredPosition({0, 0});
    handWanted_ = true;
    UpdateLayer();
    if (GameScene* screen = GameScene::main()) {
        MoveTo(screen->btnBuyMeele, screen->btnMeleePos);
        Show(screen->btnBuyMeele, true);
    }
    ShowStep(TutUI::BtnBuyMeele, true, dark);
    PlayAnimTut("click");
    if (GameScene* screen = GameScene::main()) {
        Show(screen->btnBuyRange, false);
        Show(screen->btnPlay, false);
    }
    co_await engine::WaitUntil([this] { return stepDone; });

    if (GameScene* screen = GameScene::main()) {
        Show(screen->btnBuyMeele, false);
        Show(screen->sceneOverlayCanvas, true);
    }
    ShowHpBars(false);
    co_await engine::WaitSeconds(kStepPause);

    Highlight22(true);
    ShowStep(TutUI::ChangeMeelePositon, true, white);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &TutorialManager::OnChangeDoiHinh);
    GameEvent::OnDoiHinhChanged.AddListener(this, &TutorialManager::OnChangeDoiHinh);
    PlayAnimTut("meger");
    co_await engine::WaitUntil([this] { return isChanged; });

    ShowHpBars(false);
    SetIsShowning(false);
    Highlight22(false);
    if (GameScene* screen = GameScene::main()) {
        Show(screen->btnBuyMeele, false);
        Show(screen->btnBuyRange, false);
    }
    co_await engine::WaitSeconds(kStepPause);

    // No wait lies between this and the SetIsShowning(false) below, so no frame is drawn with the
    // layer on. What runs in between, the report included, finds Level2 as the showing tutorial.
    SetIsShowning(true);
    showingTutID = TutID::Level2;
    PlayAnimTut("click");
    HandToManager();
    HandAtPlayButton();
    if (GameScene* screen = GameScene::main()) Show(screen->btnPlay, true);
    Report(services::TutorialComplete, "tutorial_complete");

    SetIsShowning(false);
    // Finish leaves current_ at Level2, which OnStart needs to record the tutorial.
    Finish();
    // Marked when the player starts the battle (OnStart).
}

engine::Routine TutorialManager::RunMergeLine() {
    co_await WaitForScene();
    Begin(TutID::MergeLine);
    isClick = false;
    ShowStep(TutUI::MergeLineUI, true, white);
    GameEvent::OnClickMergeline.RemoveListener(this, &TutorialManager::OnClickMergeLine);
    GameEvent::OnClickMergeline.AddListener(this, &TutorialManager::OnClickMergeLine);
    PlayAnimTut("meger2");
    co_await engine::WaitUntil([this] { return isClick; });

    SetIsShowning(false);
    // No hint at the play button follows on a bonus level, so the hand is dropped as well.
    handWanted_ = false;
    UpdateLayer();
    Finish();
    User::Instance().SetCompletedTutID(TutID::MergeLine);
}

// The script starts once the loading screen has gone: it would draw over it.
engine::Wait TutorialManager::WaitForScene() {
    // A missing loader counts as gone; the script would otherwise wait for ever.
    return engine::WaitUntil([] {
        Loader* loader = Loader::Instance();
        return !loader || !loader->isShowing();
    });
}

// ---- listeners ----

void TutorialManager::OnPopupChanged(int) { UpdateLayer(); }

// The argument is ignored, so a click event for whichever element ends the current step. This just
// sets the flag; the script goes on when its WaitUntil next tests it.
void TutorialManager::OnClickTutUI(TutUI) {
    handWanted_ = false;
    UpdateLayer();
    stepDone = true;
}

void TutorialManager::OnChangeDoiHinh() {
    isChanged = true;
    // One change is enough: later moves on the board must not raise the click event again.
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &TutorialManager::OnChangeDoiHinh);
    // The board window goes back; the hand with it.
    GameEvent::OnClickTutUI.Invoke(TutUI::ChangeMeelePositon);
}

void TutorialManager::OnClickMergeLine() {
    isClick = true;
    GameEvent::OnClickMergeline.RemoveListener(this, &TutorialManager::OnClickMergeLine);
    // Takes the window back through its TutItem and hides the hand through OnClickTutUI above.
    GameEvent::OnClickTutUI.Invoke(TutUI::MergeLineUI);
}

void TutorialManager::OnStart() {
    GameEvent::OnStartGame.RemoveListener(this, &TutorialManager::OnStart);
    // Copied first, because Stop sets current_ to None and the test for Level2 below still needs
    // it.
    TutID was = current_;
    // A battle started in the middle of a script (the start key) ends the script there.
    if (running_) Stop();
    ShowHpBars(true);
    HandToBlock();
    if (RectTransform* h = hand.Get()) h->SetAnchoredPosition({0, 0});
    // isShowing is false by now, so the hand stays out of sight under the hidden layer although it
    // is wanted.
    handWanted_ = true;
    UpdateLayer();
    // Holds for a battle started in the middle of the script too. Level1 is recorded by its own
    // script alone, so a battle that cuts it short leaves it open.
    if (was == TutID::Level2) User::Instance().SetCompletedTutID(TutID::Level2);
    current_ = TutID::None;
}

// ---- skipping ----

void TutorialManager::RecordSkipped() {
    User& user = User::Instance();
    // UpgradeLevel is not in this list, so skipping leaves the menu's tutorial as it is.
    for (TutID id : {TutID::Level1, TutID::Level2, TutID::MergeLine})
        if (!user.IsCompletedTutID(id)) user.SetCompletedTutID(id);
    if (!user.TutCompleted()) user.SetTutCompleted(true);
}

void TutorialManager::Skip() {
    engine::Log::Info("Tutorial skipped");
    // Stop runs before the screen is refreshed, so the lifted buttons are back under their own
    // parents by then.
    Stop();
    RecordSkipped();
    if (GameScene* screen = GameScene::main()) {
        GameManager* gm = GameManager::Instance();
        // The scripts for Level1 and Level2 hide the play button, so it has to come back here; on
        // a bonus level it is hidden.
        Show(screen->btnPlay, !(gm && gm->isLevelBonus));
        screen->Refresh();
    }
    // The scripts hide the bars, and outside a battle they stay hidden, so they come back just for
    // a battle already being played.
    ShowHpBars(GameManager::Instance() && GameManager::Instance()->state() == GameState::Playing);
}

}  // namespace game
