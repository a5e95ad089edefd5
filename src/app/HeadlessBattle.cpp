/*
 * Sets up and runs one battle in code, from two formations to a winner and a list of deaths.
 * Either a stored level or a given LevelData goes through Prepare, which registers the templates
 * and scene objects, then through board building, then Finish, which places the board and hooks
 * the death event. Start must follow a successful Build. From then on deaths drive everything:
 * each is recorded, and the first side found empty decides the result. Battle state and field
 * bounds live in the static BattleContext, so this object changes them for the whole process and
 * the destructor puts them back.
 */
#include "app/HeadlessBattle.h"

#include <charconv>

#include "battle/attacks/AttackContent.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "battle/characters/UnitTemplates.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameSceneSetup.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "game/LevelPrefab.h"
#include "game/MapManager.h"
#include "board/Slot.h"
#include "board/ContentPoolable.h"
#include "core/EnumUtil.h"
#include "board/GameEvent.h"
#include "core/SceneOverlay.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"

namespace game {

namespace {
// Succeeds only when the whole text is a number: "12" passes, while "12a", " 1", "+1", an empty
// text or a value too large for int32_t fail.
bool ParseInt(std::string_view s, int32_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

HeadlessBattle::HeadlessBattle() = default;

// The listener goes first, so that the kills below cannot call back into a half-destroyed object.
// Scene objects are touched only while an engine still exists; the static battle state is reset in
// either case.
HeadlessBattle::~HeadlessBattle() {
    GameEvent::OnKillICE.RemoveListeners(this);
    if (engine::Engine::TryCurrent()) {
        ContentPoolable::KillEverything();
        engine::Destroy(boardObject_.Get());
        engine::Destroy(registryObject_.Get());
        engine::Destroy(overlayObject_.Get());
        engine::Destroy(cameraObject_.Get());
    }
    BattleContext::state = GameState::Prepare;
    // Empty unless Finish replaced the bounds, so a battle that never got that far leaves them
    // alone.
    if (savedField_) SetBattlefield(*savedField_);
}

void HeadlessBattle::SetBattlefield(const engine::Rect& field) {
    BattleContext::minX = field.x;
    BattleContext::maxX = field.x + field.w;
    BattleContext::minY = field.y;
    BattleContext::maxY = field.y + field.h;
}

engine::Rect HeadlessBattle::battlefield() {
    return {BattleContext::minX, BattleContext::minY, BattleContext::maxX - BattleContext::minX,
            BattleContext::maxY - BattleContext::minY};
}

// Cuts the text at semicolons and turns each UNIT@COLUMN,ROW into one entry in quanIDs and one at
// the same index in quanSlots. The first bad part ends the parse with nullopt. Empty parts are
// skipped, so a trailing semicolon is fine and an empty text yields an empty formation, not an
// error.
std::optional<DoiHinh> HeadlessBattle::ParseFormation(std::string_view text, std::string* error) {
    DoiHinh f;
    auto fail = [&](std::string_view part, const std::string& why) -> std::optional<DoiHinh> {
        if (error) *error = "--formation: \"" + std::string(part) + "\": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        size_t end = text.find(';');
        std::string_view part = text.substr(0, end);
        // Moves on before the part is examined, so the continue below cannot loop forever on an
        // empty part.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (part.empty()) continue;
        size_t at = part.find('@');
        // The search starts at the '@', so a comma before it does not count as the separator.
        size_t comma = part.find(',', at == std::string_view::npos ? 0 : at);
        if (at == std::string_view::npos || comma == std::string_view::npos)
            return fail(part, "expected UNIT@COLUMN,ROW, for example Danh_Gan_3@2,0");
        auto id = EnumUtil::Parse<ItemID>(part.substr(0, at));
        if (!id || (!ItemType::IsMeele(*id) && !ItemType::IsRange(*id)))
            return fail(part, "not a melee or ranged unit (Danh_Gan_1..10, Danh_Xa_1..10)");
        int2 cell{0, 0};
        if (!ParseInt(part.substr(at + 1, comma - at - 1), cell.x) ||
            !ParseInt(part.substr(comma + 1), cell.y))
            return fail(part, "the column and row must be whole numbers");
        if (cell.x < 0 || cell.x >= BoardLayout::kWidth || cell.y < 0 || cell.y >= Slot::Area_Y)
            return fail(part, "player cells are columns 0-4 and rows 0-2");
        // A cell holds one unit; a linear scan is enough because the range check above limits how
        // many cells can be used.
        for (const int2& used : f.quanSlots)
            if (used == cell) return fail(part, "that cell is taken already");
        f.quanIDs.push_back(*id);
        f.quanSlots.push_back(cell);
    }
    return f;
}

// The level is zero-based, and every four levels raise the tier by one until the last melee unit
// is reached. Level 9 gives 9 / 4 = 2, the third entry of the melee list. Row 2 is filled with
// melee units, and row 0 gets ranged units in the odd columns.
DoiHinh HeadlessBattle::DefaultFormation(int32_t level) {
    DoiHinh f;
    const auto& meeles = ItemType::meeles();
    const auto& ranges = ItemType::ranges();
    int32_t tier = std::min<int32_t>(level / 4, static_cast<int32_t>(meeles.size()) - 1);
    for (int32_t c = 0; c < BoardLayout::kWidth; ++c) {
        f.quanIDs.push_back(meeles[tier]);
        f.quanSlots.push_back({c, 2});
    }
    // Clamped again because the ranged list may be shorter than the melee list.
    int32_t rtier = std::min<int32_t>(tier, static_cast<int32_t>(ranges.size()) - 1);
    for (int32_t c = 1; c < BoardLayout::kWidth; c += 2) {
        f.quanIDs.push_back(ranges[rtier]);
        f.quanSlots.push_back({c, 0});
    }
    return f;
}

bool HeadlessBattle::Build(int32_t level, const DoiHinh& player, std::string* error) {
    const GridCreator& levels = GridCreator::Instance();
    if (!GridCreator::InstanceError().empty()) {
        if (error) *error = "The levels did not load: " + GridCreator::InstanceError();
        return false;
    }
    // Levels count from zero here but from one in the message, hence the + 1.
    const LevelData* data = levels.GetLevelData(level);
    if (!data) {
        if (error) *error = "--level: there is no level " + std::to_string(level + 1);
        return false;
    }
    if (!Prepare(data->doiHinh, player, error)) return false;
    return Finish(MapManager::Spawn(level, levels, CharacterDataManager::Instance(), player), error);
}

// Takes level data directly instead of looking it up by number, so the board is assembled here and
// given its level and unit sources before SpawnEnemyData uses them.
bool HeadlessBattle::Build(const LevelData& level, const DoiHinh& player, std::string* error) {
    if (!Prepare(level.doiHinh, player, error)) return false;
    LevelPrefab* map = BoardLayout::Build<LevelPrefab>("Map Prefab", ItemID::Slot_0);
    map->levels = &GridCreator::Instance();
    map->units = &CharacterDataManager::Instance();
    map->level = level.level;
    map->SpawnEnemyData(level, player);
    return Finish(map, error);
}

// Must run before a board is built, since it registers the slot and unit templates. The templates
// are kept in templates_ for the life of this object. Objects made before a failure are held in
// the member references and go away with the destructor.
bool HeadlessBattle::Prepare(const DoiHinh& enemy, const DoiHinh& player, std::string* error) {
    ILiveContentPoolable::InitAll();
    Slot::InitAll();
    engine::SceneObject* registryObject = engine::SceneObject::Create("Content");
    registryObject_ = engine::Ref<engine::SceneObject>(registryObject);
    auto* registry = registryObject->AddComponent<ContentPoolable>();
    templates_.push_back(Slot::MakeTemplate(ItemID::Slot_0));
    registry->Register(*templates_.back());
    for (auto& t : UnitTemplates::RegisterAll(*registry)) templates_.push_back(std::move(t));
    // A battle needs contacts for its projectiles and tweens for its numbers and effects.
    engine::Engine& eng = engine::Engine::Current();
    // Added only when absent, so an engine that already has these systems keeps its own.
    if (!eng.GetSystem<engine::PhysicsSystem>()) eng.AddSystem(std::make_unique<engine::PhysicsSystem>());
    if (!eng.GetSystem<engine::TweenSystem>()) eng.AddSystem(std::make_unique<engine::TweenSystem>());
    for (auto& t : AttackContent::RegisterAll(*registry)) templates_.push_back(std::move(t));
    // The game scene's camera and the damage numbers' layer, as the game screen has it during a
    // battle.
    engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(GameSceneSetup::kCameraPosition);
    cam->AddComponent<engine::Camera>()->orthographicSize = GameSceneSetup::kCameraSize;
    cameraObject_ = engine::Ref<engine::SceneObject>(cam);
    overlayObject_ = engine::Ref<engine::SceneObject>(&SceneOverlay::Create()->gameObject());
    // Checking both sides here turns a missing template into an error naming the unit, before any
    // board exists.
    for (const DoiHinh* side : {&enemy, &player})
        for (ItemID id : side->quanIDs)
            if (!MainCharacter::FindTemplate(id)) {
                if (error) *error = "No unit template for " + EnumUtil::ToString(id);
                return false;
            }
    return true;
}

bool HeadlessBattle::Finish(BoardLayout* board, std::string* error) {
    if (!board) {
        if (error) *error = "The board could not be built";
        return false;
    }
    // The game's board, where the game scene puts it, and its battlefield around it.
    board->transform().SetPosition(GameManager::kMapPosition);
    boardObject_ = engine::Ref<engine::SceneObject>(&board->gameObject());
    if (std::optional<engine::Rect> field = board->Battlefield()) {
        // Saved only the first time, so a repeated Build does not overwrite the original bounds
        // with those of an earlier battle.
        if (!savedField_) savedField_ = engine::Rect{BattleContext::minX, BattleContext::minY,
                                                     BattleContext::maxX - BattleContext::minX,
                                                     BattleContext::maxY - BattleContext::minY};
        SetBattlefield(*field);
    }
    // Both sides face each other before the start.
    for (MainCharacter* u : board->GetUnits())
        if (CharacterAnim* a = u->anim.Get())
            a->SetDirection(u->characterSide == CharacterSide::Player ? Direction::Right : Direction::Left);
    // Removing first keeps a repeated Build from recording each death twice.
    GameEvent::OnKillICE.RemoveListeners(this);
    GameEvent::OnKillICE.AddListener(this, "battle", [this](MainCharacter& u) { OnUnitDied(u); });
    BattleContext::state = GameState::Prepare;
    return true;
}

// The state becomes Playing before the event goes out, so listeners already see a running battle.
void HeadlessBattle::Start() {
    startTime_ = engine::Time::timeAsDouble();
    BattleContext::state = GameState::Playing;
    GameEvent::OnStartGame.Invoke();
    // A side with nobody on it has lost at once.
    if (Living(CharacterSide::Enemy).empty() || Living(CharacterSide::Player).empty()) {
        // The enemy side is tested first, so with both sides empty the player wins. The end time
        // equals the start time, which makes elapsed() zero.
        winner_ = Living(CharacterSide::Enemy).empty() ? CharacterSide::Player : CharacterSide::Enemy;
        endTime_ = startTime_;
        BattleContext::state = *winner_ == CharacterSide::Player ? GameState::Win : GameState::Lose;
        GameEvent::OnEndGame.Invoke(*winner_ == CharacterSide::Player);
    }
}

// A negative time means "not set": zero before the start, running time during the battle, and a
// fixed length once it ends. Start 2.0 and end 14.5 give 12.5.
double HeadlessBattle::elapsed() const {
    if (startTime_ < 0) return 0;
    return (endTime_ >= 0 ? endTime_ : engine::Time::timeAsDouble()) - startTime_;
}

// Filters on hp as well, because a unit at zero hp can still be among the live content.
std::vector<MainCharacter*> HeadlessBattle::Living(CharacterSide side) const {
    return ILiveContent::GetAll<MainCharacter>(
        [side](MainCharacter& u) { return u.characterSide == side && u.hp() > 0; });
}

// Tests the position of every live unit, whatever its hp, not its drawn size. The small tolerance
// keeps rounding at the edge from counting as outside.
bool HeadlessBattle::AnyOutOfBounds() const {
    for (MainCharacter* u : ILiveContent::GetAll<MainCharacter>()) {
        engine::Vec3 p = u->transform().position();
        if (p.x < BattleContext::minX - 1e-4f || p.x > BattleContext::maxX + 1e-4f ||
            p.y < BattleContext::minY - 1e-4f || p.y > BattleContext::maxY + 1e-4f)
            return true;
    }
    return false;
}

// Null before a successful Build and after the board object is destroyed.
BoardLayout* HeadlessBattle::board() const {
    engine::SceneObject* o = boardObject_.Get();
    return o ? o->GetComponent<BoardLayout>() : nullptr;
}

// Records the death, then looks for an empty side. Deaths after the result are still listed, but
// their time is the frozen battle length. A unit without a positioned slot keeps the default cell.
void HeadlessBattle::OnUnitDied(MainCharacter& unit) {
    Death d;
    d.time = elapsed();
    d.id = unit.id;
    d.side = unit.characterSide;
    if (Slot* s = unit.slot.Get(); s && s->position()) d.cell = *s->position();
    deaths_.push_back(d);
    if (winner_) return;
    // Enemy first, as in Start: if both sides are empty at this moment, the player wins.
    for (CharacterSide side : {CharacterSide::Enemy, CharacterSide::Player}) {
        if (!Living(side).empty()) continue;
        winner_ = side == CharacterSide::Enemy ? CharacterSide::Player : CharacterSide::Enemy;
        // Winner, end time and state are all set before the event, so its listeners read the final
        // result.
        endTime_ = engine::Time::timeAsDouble();
        bool isWin = *winner_ == CharacterSide::Player;
        BattleContext::state = isWin ? GameState::Win : GameState::Lose;
        GameEvent::OnEndGame.Invoke(isWin);
        return;
    }
}

}  // namespace game
