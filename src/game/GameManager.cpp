/*
 * Runs one level from the board's set-up to the reward. Start builds the normal or the bonus
 * layout and enters Prepare, where touches drag units into moves, swaps and merges, or link them
 * with a line on a bonus level. StartBattle enters Playing, and deaths reported on the event bus
 * lead to Win or Lose. After a delay the result moves the player's progress, cleans the scene and
 * pays or shows the reward. SetState is the hinge of all this: it adds and removes the bus
 * listeners and copies the state to BattleContext.
 */
#include "game/GameManager.h"

#include "game/BaseScene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "audio/AudioAssistant.h"
#include "game/SkillLauncher.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "board/GridCreator.h"
#include "game/InputManager.h"
#include "board/ItemType.h"
#include "game/LevelPrefab.h"
#include "game/MapManager.h"
#include "board/Slot.h"
#include "board/GameEvent.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingGroup.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UISystem.h"
#include "profile/RecordRepair.h"
#include "profile/Services.h"
#include "profile/User.h"

namespace game {

// A stored map index is kept within the backgrounds.
static_assert(RecordLimits::kMapCount == GameManager::kMapCount);

namespace {

// Where the line of a bonus level attaches to a unit: its body, a little above its feet.
constexpr float kBodyHeight = 0.45f;

// Takes the world position of boneBung when that is set. Otherwise it lifts the unit's own
// position by kBodyHeight times its vertical scale, so a unit at scale 1.2 is raised by 0.54. The
// z is dropped either way to keep the line flat.
engine::Vec3 BodyPoint(const MainCharacter& unit) {
    if (engine::SceneObject* bung = unit.boneBung.Get()) {
        engine::Vec3 b = bung->transform().position();
        b.z = 0;
        return b;
    }
    engine::Vec3 p = unit.transform().position();
    p.y += kBodyHeight * unit.transform().lossyScale().y;
    p.z = 0;
    return p;
}


// The width / height ratio rounded to `digits` decimals, ties to even, as an integer.
int64_t RoundedRatio(float width, float height, int digits) {
    // No real ratio is negative, so -1 matches none of the ratios the callers compare with.
    if (height <= 0) return -1;
    double scaled = static_cast<double>(width) / height * std::pow(10.0, digits);
    return static_cast<int64_t>(std::nearbyint(scaled));  // default rounding mode: ties to even
}

void SetSorting(MainCharacter& unit, int order) {
    auto* group = unit.gameObject().GetComponent<engine::SortingGroup>();
    // Added on first need, so the unit's prefab does not have to carry a sorting group.
    if (!group) group = unit.gameObject().AddComponent<engine::SortingGroup>();
    group->sortingLayerName = "Character";
    group->sortingOrder = order;
}

// Emits the pooled object of id only when a template of exactly that id is registered (Emit
// would otherwise fall back to another template).
Item* EmitExact(ItemID id, engine::Vec3 position) {
    if (!Content::GetPrefab<Item>([id](Item& i) { return i.id == id; })) return nullptr;
    Item* item = ContentPoolable::Emit(id);
    if (item) item->transform().SetPosition(position);
    return item;
}

}  // namespace

// ---- state ----

void GameManager::SetState(GameState s) {
    // Both copies change before anything else runs, so listeners called from here on read the new
    // state from either place.
    state_ = s;
    BattleContext::state = s;
    switch (s) {
        case GameState::Prepare:
            // Added on every entry; removed only when the battle starts (the handlers tolerate
            // being called more than once for one touch).
            GameEvent::OnMouseDown.AddListener(this, &GameManager::OnMouseDown);
            GameEvent::OnMouseUp.AddListener(this, &GameManager::OnMouseUp);
            break;
        case GameState::Playing:
            startTime = std::chrono::system_clock::now();
            startGameTime = engine::Time::unscaledTimeAsDouble();
            if (services::LevelStart) services::LevelStart(User::Instance().Item(ItemID::PlayingLevel));
            // Drops every listener of the touch events, not just this manager's, so the board no
            // longer reacts to the bus once the battle runs.
            GameEvent::OnMouseDown.RemoveAllListeners();
            GameEvent::OnMouseUp.RemoveAllListeners();
            GameEvent::OnMouseMove.RemoveAllListeners();
            // Removing before adding keeps a single subscription even if Playing is entered twice.
            GameEvent::OnCharacterDie.RemoveListener(this, &GameManager::OnCharacterDie);
            GameEvent::OnCharacterDie.AddListener(this, &GameManager::OnCharacterDie);
            break;
        case GameState::Win:
        case GameState::Lose: {
            // Whole seconds of the engine's real-time clock (the wall clock in a window, the fixed
            // step headless), which a popup's time scale of 0 does not stop.
            auto seconds = static_cast<int64_t>(std::floor(engine::Time::unscaledTimeAsDouble() - startGameTime));
            // Still the level just played: PlayingLevel is raised later, in DelayShowPopup.
            int32_t level = User::Instance().Item(ItemID::PlayingLevel);
            if (auto& report = s == GameState::Win ? services::LevelWin : services::LevelLose) report(level, seconds);
            GameEvent::OnCharacterDie.RemoveListener(this, &GameManager::OnCharacterDie);
            // Runs before the state change is announced below, so OnEndGame listeners hear of the
            // result ahead of OnGameStateChanged listeners.
            OnEndGame(s == GameState::Win);
            break;
        }
        case GameState::Popup:
            break;
    }
    GameEvent::OnGameStateChanged.Invoke(s);
}

// ---- start and frame ----

void GameManager::Start() {
    // The order matters here. Slots and input are ready before Prepare turns touches on, the
    // layout is spawned and moved before anything measures it, and the merge marks come last
    // because they need the units in place.
    EnemyLayer = engine::Layers::NameToLayer("Enemy");
    if (engine::Camera* cam = camera()) {
        if (IsLongScene())
            cam->orthographicSize = longSceneCameraSize;
        else if (IsTablet())
            cam->orthographicSize = tabletCameraSize;
    }
    ILiveContentPoolable::InitAll();

    User& user = User::Instance();
    int32_t level = user.Item(ItemID::PlayingLevel);
    // At least one note, because the progress marks take the level modulo this count and would
    // otherwise divide by zero.
    soLevelsInMap = std::max<int32_t>(1, static_cast<int32_t>(levelNotes.size()));
    levelNotes.resize(soLevelsInMap);
    ResetNotes();
    // Later marks overwrite earlier ones. With 5 notes and level 7, the boss icons go in first,
    // then notes 0 to 2 become completed, then note 2 (7 % 5) becomes playing.
    ChangeIconBossNote();
    ChangeCompletedNote(level);
    ChangePlayingNote(level);

    GameEvent::OnDoiHinhChanged.RemoveListener(this, &GameManager::ShowCanMergeFx);
    GameEvent::OnDoiHinhChanged.AddListener(this, &GameManager::ShowCanMergeFx);

    Slot::InitAll();
    LayerSlot = engine::Layers::GetMask({"Slot"});
    InputManager* input = InputManager::Instance();
    // An InputManager already in the scene is reused; a second one is not added beside it.
    if (!input) input = gameObject().AddComponent<InputManager>();
    input->Init();
    // Built only when the scene supplies no line. Its order is one above a dragged unit, so the
    // line stays visible over the units.
    if (!mergeLine.Get()) {
        engine::SceneObject* line = engine::SceneObject::Create("MergeLine", &gameObject());
        auto* renderer = line->AddComponent<engine::LineRenderer>();
        renderer->width = 0.12f;
        renderer->color = engine::Color::FromBytes(255, 236, 120);
        renderer->sortingLayerName = "Character";
        renderer->sortingOrder = kDragSortingOrder + 1;
        mergeLine = engine::Ref<engine::LineRenderer>(renderer);
    }
    ClearMergeLine();
    isLevelBonus = false;

    SetState(GameState::Prepare);
    if (AudioAssistant* audio = AudioAssistant::main()) audio->PlayMusic("Menu");

    // The request is used up here, so the next start builds a normal level unless it is asked for
    // again. From then on isLevelBonus tells the touch handlers and board() which layout is in
    // play.
    if (isPlayLevelBonus) {
        int32_t bonus = bonusLevelOverride != -1 ? bonusLevelOverride : level;
        LevelBonusPrefab* layout = MapManager::SpawnLevelBonus(bonus);
        layout->transform().SetPosition(kBonusMapPosition);
        levelBonusPrefab = engine::Ref<LevelBonusPrefab>(layout);
        isPlayLevelBonus = false;
        isLevelBonus = true;
    } else {
        LevelPrefab* layout = MapManager::Spawn(level);
        layout->transform().SetPosition(kMapPosition);
        map = engine::Ref<LevelPrefab>(layout);
    }
    // The layout has just been moved, so the colliders have to catch up before a touch is tested
    // against the slots.
    engine::Physics2D::SyncTransforms();
    // Has to follow SetPosition, since the area is read from the slots' world positions.
    FitBattlefield();
    EmitBackground();

    ShowCanMergeFx();
    if (screen.Init) screen.Init();
}

void GameManager::Update() {
    // Ahead of the state check, so the interface follows hideUI during the battle and after it
    // too.
    if (screen.HideUI) screen.HideUI(hideUI);
    if (state_ != GameState::Prepare) return;
    // Press, hold and release are handled in this order, so a touch that reports both its start
    // and end in one frame still begins a drag before ending it.
    if (engine::Input::TouchDown()) OnMouseDown();
    if (engine::Input::TouchHeld()) OnMouseMove();
    if (engine::Input::TouchUp()) OnMouseUp();
}

void GameManager::OnDestroy() {
    // The bus outlives the scene; nothing may call into a destroyed manager.
    GameEvent::OnMouseDown.RemoveListener(this, &GameManager::OnMouseDown);
    GameEvent::OnMouseUp.RemoveListener(this, &GameManager::OnMouseUp);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &GameManager::ShowCanMergeFx);
    GameEvent::OnCharacterDie.RemoveListener(this, &GameManager::OnCharacterDie);
    // The base runs last, after this manager has left the bus.
    Singleton<GameManager>::OnDestroy();
}

// Each scene reference held here needs its line. One left out would keep pointing at the source
// object after a copy.
void GameManager::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(mainCamera);
    remap.Remap(map);
    remap.Remap(levelBonusPrefab);
    remap.Remap(canMergeFxList);
    remap.Remap(dragSlot);
    remap.Remap(nextSlot);
    remap.Remap(mergeLine);
    remap.Remap(mergeList);
    remap.Remap(skills);
}

// ---- helpers ----

engine::Camera* GameManager::camera() const {
    // An assigned camera wins; the engine's main camera is the fallback, and the result may still
    // be null.
    if (engine::Camera* cam = mainCamera.Get()) return cam;
    return engine::Camera::main();
}

BoardLayout* GameManager::board() const {
    if (isLevelBonus) return levelBonusPrefab.Get();
    return map.Get();
}

engine::Vec3 GameManager::TouchWorldPoint() const {
    engine::Vec2 screenPoint = engine::Input::touchPosition();
    engine::Camera* cam = camera();
    // Without a camera the raw screen point is returned, in pixels and not world units.
    if (!cam) return {screenPoint.x, screenPoint.y, 0};
    engine::Vec3 world = cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    world.z = 0;
    return world;
}

Slot* GameManager::SlotUnderTouch() const {
    engine::Vec3 p = TouchWorldPoint();
    // A ray with no direction tests just the touched point, and the LayerSlot mask set in Start
    // keeps units and other colliders from being hit.
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({p.x, p.y}, {0, 0}, 100, LayerSlot);
    if (!hit) return nullptr;
    return hit.collider->gameObject().GetComponent<Slot>();
}

float GameManager::ScreenWidth() {
    return static_cast<float>(engine::Screen::width());
}
float GameManager::ScreenHeight() {
    return static_cast<float>(engine::Screen::height());
}

bool GameManager::IsLongScene(float width, float height) {
    // Matches ratios that round to 0.429: 1080 by 2520 gives 428.57, so 429. A 1080 by 2400 screen
    // gives 450 and does not match.
    return RoundedRatio(width, height, 3) == 429;
}
bool GameManager::IsTablet(float width, float height) {
    // Matches ratios that round to 0.750, such as 1536 by 2048.
    return RoundedRatio(width, height, 3) == 750;
}

void GameManager::SaveFormation() {
    // Does nothing when no normal layout is loaded. Only the player's side is written, so enemies
    // never enter the saved formation.
    if (LevelPrefab* layout = map.Get()) layout->SaveDoiHinh(User::Instance().doiHinh(), CharacterSide::Player);
}

void GameManager::EmitMergeFx(MainCharacter& unit) {
    ItemID fx = ItemType::IsMeele(unit.id) ? ItemID::Merge_fx_meele : ItemID::Merge_fx_range;
    EmitExact(fx, unit.transform().position());
}

void GameManager::PlayUnitSound(MainCharacter& unit) {
    if (unit.data && !unit.data->characterName.empty()) AudioAssistant::PlaySound(unit.data->characterName);
}

void GameManager::EmitBackground() {
    int32_t index = User::Instance().MapIndex();
    // An index outside the table shows no background; it is not clamped to a neighbour.
    if (index < 0 || index >= kMapCount) return;
    ItemID id = kMapBackgrounds[index][BaseScene::theme == Theme::Noel ? 1 : 0];
    if (Item* bg = EmitExact(id, kBackgroundPosition)) bg->transform().SetLocalScale({1, 1, 1});
}

void GameManager::FitBattlefield() {
    BoardLayout* layout = board();
    std::optional<engine::Rect> field = layout ? layout->Battlefield() : std::nullopt;
    // With no layout or no slots the previous bounds stay in force.
    if (!field) return;
    minX = field->x;
    maxX = field->x + field->w;
    minY = field->y;
    maxY = field->y + field->h;
    // BattleContext gets its own copy, so later changes to the fields here do not reach it without
    // another call.
    BattleContext::minX = minX;
    BattleContext::maxX = maxX;
    BattleContext::minY = minY;
    BattleContext::maxY = maxY;
}

void GameManager::ClearMergeLine() {
    if (engine::LineRenderer* line = mergeLine.Get()) {
        // The count matters as well as the hiding: MouseMoveBonus moves the line's end only while
        // it has points, and MouseDownBonus gives a line with fewer than two points a fresh pair.
        line->SetPositionCount(0);
        line->gameObject().SetActive(false);
    }
}

bool GameManager::InMergeList(const Slot& slot) const {
    for (const auto& ref : mergeList)
        if (Slot* s = ref.Get(); s && s->position() == slot.position()) return true;
    return false;
}

// ---- touches ----

void GameManager::OnMouseDown() {
    // A touch that went down on the interface (a button over the board) is not a drag.
    if (engine::ui::UISystem::IsTouchOnUI() && !(touchOnBoardWindow && touchOnBoardWindow())) return;
    if (isLevelBonus)
        MouseDownBonus();
    else
        MouseDownNormal();
}

void GameManager::OnMouseMove() {
    if (isLevelBonus)
        MouseMoveBonus();
    else
        MouseMoveNormal();
}

void GameManager::OnMouseUp() {
    if (isLevelBonus)
        MouseUpBonus();
    else
        MouseUpNormal();
}

void GameManager::MouseDownNormal() {
    Slot* slot = SlotUnderTouch();
    // Only a player slot that holds a unit can start a drag; a press elsewhere leaves the drag
    // state as it was.
    if (!slot || slot->side() != CharacterSide::Player || !slot->content()) return;
    // A repeated press of the same touch finds its drag under way.
    if (dragging && dragSlot.Get() == slot) return;
    // Both start on the same slot, so a release without movement finds source and target equal and
    // changes nothing on the board.
    nextSlot = dragSlot = engine::Ref<Slot>(slot);
    slot->Highlight(true);
    dragging = true;
}

void GameManager::MouseMoveNormal() {
    Slot* from = dragSlot.Get();
    if (!dragging || !from || !from->content()) return;
    MainCharacter* unit = from->content();
    engine::Vec3 p = TouchWorldPoint();
    // Only the picture moves. The unit remains the content of its slot until the release decides
    // where it goes.
    unit->transform().SetPosition(p);
    SetSorting(*unit, kDragSortingOrder);

    Slot* nearest = Slot::GetNearestPlayerSlot(p);
    // Highlights are touched only when the nearest slot changes, not on every frame of the hold.
    if (!nearest || nearest == nextSlot.Get()) return;
    if (Slot* old = nextSlot.Get()) old->Highlight(false);
    nextSlot = engine::Ref<Slot>(nearest);
    MainCharacter* there = nearest->content();
    // An empty slot lights up, and so does a twin that can still merge. A different unit is
    // switched off by the next check although a release there swaps the two, and a twin at the end
    // of its chain is never lit.
    if (!there || ItemType::CanMerge(there->id)) nearest->Highlight(true);
    if (there && there != unit && there->id != unit->id) nearest->Highlight(false);
}

void GameManager::MouseUpNormal() {
    Slot* from = dragSlot.Get();
    // After the first release dragSlot is empty, so a repeated release of the same touch stops
    // here.
    if (!from) return;
    MainCharacter* unit = from->content();
    // Lower units draw in front: dropped at y 2 a unit gets order 180, at y 3 it gets 170. This
    // also ends the raised order the drag gave it.
    if (unit) SetSorting(*unit, static_cast<int>((20 - unit->transform().position().y) * 10));

    Slot* to = nextSlot.Get();
    if (to && unit && to != from) {
        MainCharacter* there = to->content();
        bool twin = there && there->id == unit->id;
        if (twin && ItemType::CanMerge(there->id)) {
            Merge(*unit, *to);
        } else if (!twin) {
            if (there) {
                // A swap: both units forget their slots first, so neither placing empties the
                // other's new slot.
                unit->slot.Reset();
                there->slot.Reset();
                from->SetContent(there);
            }
            to->SetContent(unit);
        }
        // Both units of an end-of-chain pair stay where they are.
        SaveFormation();
    }

    // Read again on purpose: a completed Merge has emptied dragSlot. In the other cases this puts
    // whatever the origin slot now holds back on its resting place, be it a unit whose move was
    // refused or the one swapped in.
    if (Slot* origin = dragSlot.Get())
        if (MainCharacter* back = origin->content()) back->transform().SetLocalPosition({0, Slot::kContentOffsetY, 0});
    if (Slot* n = nextSlot.Get()) n->Highlight(false);
    if (Slot* d = dragSlot.Get()) d->Highlight(false);
    dragging = false;
    dragSlot.Reset();
    nextSlot.Reset();
}

void GameManager::Merge(MainCharacter& dragged, Slot& into) {
    MainCharacter* target = into.content();
    ItemID old = dragged.id;
    // nextMerge holds the result only while the merge runs, so OnMerge listeners can read it;
    // every way out of this method leaves it at None.
    nextMerge = ItemType::NextMerge(old);
    if (nextMerge == ItemID::None || !target) return;
    BoardLayout* layout = board();
    if (!layout || !into.position()) return;
    if (!MainCharacter::FindTemplate(nextMerge)) {
        // Nothing to make: both units stay rather than vanish.
        engine::Log::Error("No unit template for ", EnumUtil::ToString(nextMerge), "; the merge of ",
                           EnumUtil::ToString(old), " is not made");
        nextMerge = ItemID::None;
        return;
    }
    engine::Log::Info("Merge ", EnumUtil::ToString(old), " -> ", EnumUtil::ToString(nextMerge));
    // The marks go first, since those on these two units would otherwise stay behind on the board.
    KillCanMergeFx();

    // Both slots are emptied before the units are destroyed, so neither keeps a reference to a
    // unit that has left the board and the new one finds its slot free.
    if (Slot* from = dragSlot.Get()) from->SetContent(nullptr);
    into.SetContent(nullptr);
    dragged.DestroyObj();
    GameEvent::OnMerge.Invoke(dragged);
    // Tells MouseUpNormal that the drag is finished, so it does not try to settle the unit that
    // was just destroyed.
    dragSlot.Reset();
    target->DestroyObj();
    GameEvent::OnMerge.Invoke(*target);

    MainCharacter* made = layout->SpawnContent(nextMerge, *into.position(), 1);
    if (made) {
        EmitMergeFx(*made);
        PlayUnitSound(*made);
        User& user = User::Instance();
        // Only the first merge that yields this hero unlocks and announces it; later ones find it
        // unlocked already.
        if (UserHero* hero = user.GetHero(nextMerge); hero && !hero->unlocked) {
            user.UnlockHero(nextMerge);
            if (screen.OnNewCharacter) screen.OnNewCharacter(nextMerge);
        }
    }
    nextMerge = ItemID::None;
}

// ---- bonus level: the merge line ----

void GameManager::MouseDownBonus() {
    // Raised for every press that gets this far, even one that hits no unit.
    GameEvent::OnClickMergeline.Invoke();
    Slot* slot = SlotUnderTouch();
    if (!slot || slot->side() != CharacterSide::Player || !slot->content()) return;
    engine::LineRenderer* line = mergeLine.Get();
    if (line) {
        // Two points are the least a line can have: the linked unit and the end that follows the
        // finger.
        if (line->positionCount() < 2) line->SetPositionCount(2);
        line->gameObject().SetActive(true);
    }
    nextSlot = dragSlot = engine::Ref<Slot>(slot);
    slot->Highlight(true);
    dragging = true;
    // Pressing a unit that is already linked resumes the line without adding it twice.
    if (!InMergeList(*slot)) {
        if (line) {
            // Both ends start on the unit, so the line has no length until the finger moves.
            line->SetPosition(0, BodyPoint(*slot->content()));
            line->SetPosition(1, BodyPoint(*slot->content()));
        }
        mergeList.emplace_back(slot);
    }
}

void GameManager::MouseMoveBonus() {
    Slot* from = dragSlot.Get();
    if (!dragging || !from || !from->content()) return;
    engine::LineRenderer* line = mergeLine.Get();
    engine::Vec3 p = TouchWorldPoint();
    // The line has one point more than there are linked slots, so the index mergeList.size() is
    // its loose end. With one unit linked there are two points, and the finger moves point 1.
    if (line && line->positionCount() > 0) line->SetPosition(mergeList.size(), p);

    Slot* nearest = Slot::GetNearestPlayerSlot(p);
    if (!nearest || nearest == nextSlot.Get()) return;
    nextSlot = engine::Ref<Slot>(nearest);
    MainCharacter* there = nearest->content();
    // Only a unit with the same id as the pressed one joins, and each slot joins once. nextSlot
    // has already changed, so the same slot is not tested again until the finger has been nearest
    // to another.
    if (!there || there->id != from->content()->id || InMergeList(*nearest)) return;
    engine::Vec3 body = BodyPoint(*there);
    if (line) {
        // Linking a second unit pins point 1 to its body, grows the line from 2 to 3 points and
        // leaves point 2 as the new loose end. That end is placed on the body below once the slot
        // has been added.
        line->SetPosition(mergeList.size(), body);
        line->SetPositionCount(line->positionCount() + 1);
    }
    nearest->Highlight(true);
    mergeList.emplace_back(nearest);
    if (line) line->SetPosition(line->positionCount() - 1, body);
}

void GameManager::MouseUpBonus() {
    // Ends a repeated release of the same touch, which would otherwise work on a line already
    // used.
    if (!dragging) return;
    Slot* from = dragSlot.Get();
    // Only slots that still hold their unit take part.
    std::vector<Slot*> linked;
    for (const auto& ref : mergeList)
        if (Slot* s = ref.Get(); s && s->content()) linked.push_back(s);

    MainCharacter* first = from ? from->content() : nullptr;
    const auto& units = CharacterDataManager::Instance();
    // The pressed unit picks the chain. Without one the ranged chain is taken, but the checks
    // below still decide whether anything is made.
    const std::vector<CharacterData*>& chain =
        first && ItemType::IsMeele(first->id) ? units.meelesMergerOrder : units.rangesMergerOrder;
    int32_t n = static_cast<int32_t>(linked.size());
    // A line longer than the chain makes its last member: no unit goes without a result.
    int32_t order = std::min<int32_t>(n - 1, static_cast<int32_t>(chain.size()) - 1);
    ItemID result = ItemID::None;
    // The member is found by its mergeOrder, so the chain does not have to be sorted.
    for (const CharacterData* d : chain)
        if (d && d->mergeOrder == order) {
            result = d->id;
            break;
        }
    BoardLayout* layout = board();
    Slot* last = n > 0 ? linked.back() : nullptr;

    // All conditions are checked before a unit is removed, so a refused line costs the player
    // nothing. A line of one unit is an ordinary tap and is dropped without an error.
    if (n < 2 || result == ItemID::None || !layout || !last || !last->position() ||
        !MainCharacter::FindTemplate(result)) {
        if (n >= 2) engine::Log::Error("No merge result for a line of ", n, " units; nothing is merged");
        ClearMergeLine();
        for (const auto& ref : mergeList)
            if (Slot* s = ref.Get()) s->Highlight(false);
        if (from) from->Highlight(false);
        mergeList.clear();
        dragging = false;
        return;
    }

    for (Slot* s : linked) {
        MainCharacter* unit = s->content();
        s->SetContent(nullptr);
        unit->DestroyObj();
        s->Highlight(false);
        GameEvent::OnMerge.Invoke(*unit);
    }
    KillCanMergeFx();
    // The result stands where the line ended, not where it began.
    int2 at = *last->position();
    if (MainCharacter* made = layout->SpawnContent(result, at, 1)) {
        EmitMergeFx(*made);
        PlayUnitSound(*made);
        // Every unit beyond the first adds a tenth to the size: two units give 1.1, five give 1.4.
        float scale = 1 + 0.1f * static_cast<float>(n - 1);
        made->transform().SetLocalScale({scale, scale, scale});
    }
    ClearMergeLine();
    mergeList.clear();
    dragging = false;
    dragSlot.Reset();
    nextSlot.Reset();
    // On a bonus level a completed merge also sets the battle going, after a short delay.
    StartRoutine(OnStart());
}

// ---- can-merge marks ----

void GameManager::KillCanMergeFx() {
    for (auto& ref : canMergeFxList)
        if (Item* fx = ref.Get()) fx->Kill();
    // Emptied as well as killed, so a later call cannot kill a mark that the pool has since handed
    // out again.
    canMergeFxList.clear();
}

void GameManager::ShowCanMergeFx() {
    // Marks are rebuilt from nothing each time, which makes it harmless to call this after every
    // change of formation.
    KillCanMergeFx();
    User& user = User::Instance();
    // On the first level the marks stay hidden until the Level2 tutorial is completed.
    if (user.Item(ItemID::PlayingLevel) <= 0 && !user.IsCompletedTutID(TutID::Level2)) return;
    std::vector<MainCharacter*> mergeable;
    for (MainCharacter* unit : ILiveContent::GetAll<MainCharacter>())
        if (unit->characterSide == CharacterSide::Player && ItemType::CanMerge(unit->id)) mergeable.push_back(unit);
    if (mergeable.size() < 2) return;
    std::vector<ItemID> order;
    std::map<ItemID, std::vector<MainCharacter*>> groups;
    for (MainCharacter* unit : mergeable) {
        // Keeps the order in which ids were first met; the map alone would go through them by id
        // value.
        if (!groups.count(unit->id)) order.push_back(unit->id);
        groups[unit->id].push_back(unit);
    }
    for (ItemID id : order) {
        // A unit alone of its kind has no partner. Three of one id and one of another give three
        // marks.
        if (groups[id].size() < 2) continue;
        for (MainCharacter* unit : groups[id])
            if (Item* fx = EmitExact(ItemID::CanMerge_fx, unit->transform().position()))
                canMergeFxList.emplace_back(fx);
    }
}

// ---- the end of the battle ----

void GameManager::StartBattle() {
    KillCanMergeFx();
    // OnGameStateChanged goes out inside this call, before the skill fields below are set. Code
    // that needs those fields should wait for OnStartGame, raised at the end.
    SetState(GameState::Playing);
    // The units wait at the start while the player's skills play; each launched skill writes
    // its own wait.
    User& user = User::Instance();
    // Written before the launch, because the launched skills put their own wait over this default.
    BattleContext::waitDuration = 1;
    BattleContext::skillsShown = showSkill && user.UsingSkill() != ItemID::Skill_None;
    BattleContext::hasNonIceSkill = false;
    for (const UserSkill& skill : user.userData.skills)
        if (skill.unlocked && skill.id != ItemID::ICE && skill.id != ItemID::Skill_None)
            BattleContext::hasNonIceSkill = true;
    if (showSkill)
        if (SkillLauncher* launcher = skills.Get()) launcher->LaunchSkills(BattleContext::waitDuration);
    GameEvent::OnStartGame.Invoke();
}

engine::Routine GameManager::OnStart() {
    co_await engine::WaitSeconds(kDelayBonusStart);
    // The screen may take over the start; without that hook the battle begins directly.
    if (screen.OnStart)
        screen.OnStart();
    else
        StartBattle();
}

void GameManager::OnCharacterDie(CharacterSide side) {
    // Leaving Playing ends the battle once. If both sides fall together, the first death to find
    // its side empty decides the result.
    if (state_ != GameState::Playing) return;
    // Units at zero health can still be in the live list, so health is checked as well as
    // presence.
    for (MainCharacter* unit : ILiveContent::GetAll<MainCharacter>())
        if (unit->characterSide == side && unit->hp() > 0) return;
    SetState(side == CharacterSide::Player ? GameState::Lose : GameState::Win);
}

void GameManager::OnEndGame(bool isWin) {
    if (AudioAssistant* audio = AudioAssistant::main()) audio->StopMusic();
    // Kept because the bonus reward is worked out after the delay, in OnLevelBonusEnd, which takes
    // no argument.
    isWinning = isWin;
    GameEvent::OnEndGame.Invoke(isWin);
    StartRoutine(DelayShowPopup(isWin));
    AudioAssistant::PlaySound(isWin ? "Win" : "Lose");
}

engine::Routine GameManager::DelayShowPopup(bool isWin) {
    co_await engine::WaitSeconds(kDelayShowPopup);
    User& user = User::Instance();
    // A bonus level only works out a reward; PlayingLevel, the map and the notes stay as they are.
    if (isLevelBonus) {
        OnLevelBonusEnd();
    } else {
        int32_t level = user.Item(ItemID::PlayingLevel);
        maxValue = level <= 10 ? 5 : 10;
        if (isWin) {
            ChangeIconBossNote();
            ChangeCompletedNote(level);
            // The stored level rises here, while the local level keeps the number just played. The
            // lines below therefore write level + 1 for the new one.
            user.AddItem(ItemID::PlayingLevel, 1);
            // With 5 notes, winning level 4 gives 5 % 5 = 0: the row is full, so the next map and
            // boss set begin and the notes are wiped. After the last map the index returns to 0.
            if ((level + 1) % soLevelsInMap == 0) {
                int32_t next = user.MapIndex() + 1;
                user.SetMapIndex(next >= kMapCount ? 0 : next);
                user.SetSpriteBossIndex(
                    RecordLimits::spriteBossIndex.Clamp(static_cast<int64_t>(user.SpriteBossIndex()) + 1));
                ResetNotes();
            }
            ChangePlayingNote(level + 1);
            // Winning level 2 pays 3 * 500 + 800 = 2300. The random part, in steps of 100, joins
            // from level 4 on.
            reward = (level + 1) * 500 + (level + 1 > 4 ? engine::Random::Range(0, maxValue) * 100 : 0) + 800;
        } else {
            // Losing level 4 pays 4 * 200 + 1000 = 1800; the random part starts one level later
            // than for a win.
            reward = level * 200 + (level > 4 ? engine::Random::Range(0, 5) * 100 : 0) + 1000;
        }
    }
    // The references are dropped before the clean-up returns the units and marks to the pool,
    // where they may be handed out again.
    dragSlot.Reset();
    nextSlot.Reset();
    mergeList.clear();
    canMergeFxList.clear();
    if (BaseScene* scene = BaseScene::Instance())
        scene->CleanUp();
    else
        ContentPoolable::KillEverything();
    if (screen.ShowReward)
        screen.ShowReward(isWin, reward);
    else
        PayRewardAndReload(isWin, reward);
}

void GameManager::OnLevelBonusEnd() {
    int32_t level = User::Instance().Item(ItemID::PlayingLevel);
    maxValue = level <= 10 ? 5 : 10;
    if (isWinning)
        reward = level * 1000 + engine::Random::Range(0, maxValue) * 200 + 1600;
    else
        reward = engine::Random::Range(0, 5) * 100 + level * 200 + 1000;
}

void GameManager::PayRewardAndReload(bool, int32_t paid) {
    User& user = User::Instance();
    // Paid before the reload, because loading the scene ends this manager's work.
    user.AddItem(ItemID::Gold, paid, AdLocation::Spin);
    std::string scene = engine::SceneManager::activeScene().name();
    // A scene the engine has not registered is left running; the gold has been added by then.
    if (engine::SceneManager::IsRegistered(scene)) engine::SceneManager::LoadScene(scene);
}

// ---- progress marks ----

void GameManager::ResetNotes() {
    for (LevelNote& note : levelNotes) note = LevelNote{};
}

void GameManager::ChangeCompletedNote(int32_t level) {
    if (soLevelsInMap <= 0) return;
    int32_t last = level % soLevelsInMap;
    // Includes the note of the level itself, so Start has to call ChangePlayingNote afterwards.
    // The second bound covers a list shorter than the count.
    for (int32_t i = 0; i <= last && i < static_cast<int32_t>(levelNotes.size()); ++i)
        levelNotes[i] = {NoteSprite::Completed, std::nullopt};
}

void GameManager::ChangePlayingNote(int32_t level) {
    if (soLevelsInMap <= 0) return;
    int32_t i = level % soLevelsInMap;
    if (i >= 0 && i < static_cast<int32_t>(levelNotes.size())) levelNotes[i] = {NoteSprite::Playing, std::nullopt};
}

void GameManager::ChangeIconBossNote() {
    const GridCreator& levels = GridCreator::Instance();
    const CharacterDataManager& units = CharacterDataManager::Instance();
    // Shifts the row to its own stretch of levels: with a boss index of 2 the base is 14, so note
    // 3 is checked against level 17.
    int32_t base = User::Instance().SpriteBossIndex() * 7;
    for (int32_t i = 0; i < static_cast<int32_t>(levelNotes.size()); ++i) {
        for (const LevelData& boss : levels.newListLevelBoss) {
            // The first boss entry for that level wins, and a note without one keeps its present
            // mark.
            if (boss.level != i + base) continue;
            levelNotes[i] = {NoteSprite::Boss, FindStrongestID(boss.doiHinh.quanIDs, units)};
            break;
        }
    }
}

}  // namespace game
