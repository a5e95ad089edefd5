/*
 * Runs a unit's life on top of its modules. Setup leads to a private definition instance whose hit
 * points are watched by a listener; damage only lowers those points, and the listener turns zero
 * into the Die state. State changes, updates and hits go to the unit first and then to its modules
 * in list order. Game start and end events reach the unit only between OnEnable and OnDisable.
 */
#include "battle/characters/MainCharacter.h"

#include <algorithm>

#include "battle/attacks/AttackUtil.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/DmgItem.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "core/Content.h"
#include "board/GameEvent.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/physics/Collider2D.h"

namespace game {

MainCharacter::MainCharacter() = default;
MainCharacter::~MainCharacter() = default;

// Copies the template's configuration and references. The slot, instance_ and hpListener_ start
// empty, so a copy never shares hit points or a listener with its source; LoadConfigData makes its
// own.
MainCharacter::MainCharacter(const MainCharacter& other)
    : engine::ComponentT<MainCharacter, BaseCharacter>(other),
      characterSide(other.characterSide),
      id(other.id),
      subMachines(other.subMachines),
      subMachineCount(other.subMachineCount),
      anim(other.anim),
      boneBung(other.boneBung),
      collider2D(other.collider2D),
      appearAnim(other.appearAnim),
      ignoreHit(other.ignoreHit) {}

void MainCharacter::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(subMachines);
    remap.Remap(anim);
    remap.Remap(boneBung);
    remap.Remap(collider2D);
}

MainCharacter* MainCharacter::FindTemplate(ItemID unitID) {
    return Content::GetPrefab<MainCharacter>([unitID](MainCharacter& m) { return m.id == unitID; });
}

void MainCharacter::Validate() {
    subMachines.clear();
    for (BaseCharacterModule* m : gameObject().GetComponentsInChildren<BaseCharacterModule>(true))
        subMachines.emplace_back(m);
    isQuery = false;
    // Validate may run again on the same template, so the query entry is added only when absent.
    if (std::find(queryIndexs.begin(), queryIndexs.end(), QueryID::AllCharacter) == queryIndexs.end())
        queryIndexs.push_back(QueryID::AllCharacter);
    collider2D = engine::Ref<engine::BoxCollider2D>(gameObject().GetComponent<engine::BoxCollider2D>());
    if (collider2D)
        collider2D->SetIsTrigger(true);
    else
        engine::Log::Info("Thieu collier ", gameObject().name());
    if (!boneBung) engine::Log::Info(EnumUtil::ToString(id), " thieu bone bung ");
    dataSave = CharacterDataManager::Instance().Get(id);
    if (!dataSave) dataSave = CharacterDataManager::Instance().Find(id);
    for (const auto& m : subMachines)
        if (BaseCharacterModule* module = m.Get()) module->SetRoot(*this);
}

int32_t MainCharacter::hp() const {
    return data ? data->hp.Value() : 0;
}

void MainCharacter::Initialize() {
    // A reused unit would otherwise keep the slot and side of its last life. The slot that takes
    // it sets both again before Setup.
    slot.Reset();
    characterSide = CharacterSide::Enemy;
    ILiveContentPoolable::Initialize();
}

void MainCharacter::Setup(ItemID unitID, AnimID animID) {
    id = unitID;
    appearAnim = animID;
    // The identifier and the count have to be in place before the set-up below: LoadConfigData
    // looks up by id, and Init visits only the first subMachineCount modules.
    subMachineCount = static_cast<int>(subMachines.size());
    BaseInit();
    engine::Ref<engine::SceneObject> self(&gameObject());
    if (std::find(characterList.begin(), characterList.end(), self) == characterList.end())
        characterList.push_back(self);
}

// Keeps dataSave when it already matches id, and otherwise looks the definition up again. It
// returns true even without a definition; data is then null, so hp() gives 0 and both damage
// methods return at once.
bool MainCharacter::LoadConfigData() {
    if (!dataSave || dataSave->id != id) {
        dataSave = CharacterDataManager::Instance().Get(id);
        if (!dataSave) dataSave = CharacterDataManager::Instance().Find(id);
    }
    // The listener has to come off while the old instance still exists, and data is cleared
    // because it pointed into that instance.
    if (instance_ && hpListener_) instance_->hp.RemoveListener(hpListener_);
    hpListener_ = 0;
    instance_.reset();
    data = nullptr;
    if (!dataSave) {
        engine::Log::Error("No unit definition for ", EnumUtil::ToString(id), "; the unit cannot fight");
        return true;
    }
    // The instance is made for the current characterSide, so the side must be set before this
    // runs.
    instance_ = dataSave->CreateInstance(characterSide, 0);
    data = instance_.get();
    hpListener_ = data->hp.AddListener([this](const int32_t& v) { OnHpChanged(v); });
    return true;
}

void MainCharacter::Init() {
    // The smaller of the two counts keeps the index inside the list: a count of 8 with 6 modules
    // visits 6.
    int n = std::min<int>(subMachineCount, static_cast<int>(subMachines.size()));
    for (int i = 0; i < n; ++i) {
        if (BaseCharacterModule* m = subMachines[i].Get()) {
            m->SetRoot(*this);
            m->BaseInit();
        }
    }
    // Looked up again from this unit's own modules; it becomes null when none of them is a
    // CharacterAnim.
    anim = engine::Ref<CharacterAnim>(GetModule<CharacterAnim>());
}

void MainCharacter::OnUpdate() {
    BaseCharacter::OnUpdate();
    int n = std::min<int>(subMachineCount, static_cast<int>(subMachines.size()));
    for (int i = 0; i < n; ++i)
        if (BaseCharacterModule* m = subMachines[i].Get()) m->OnUpdate();
}

// The sender passed in is ignored; modules are told that this unit is the sender.
void MainCharacter::ChangeState(State newState, State oldState, BaseCharacter* /*sender*/,
                                const StateTransferData* transferData) {
    // Modules hear the request even when the root has reached a final state: each module keeps
    // its own final states.
    ChangeStateSelf(newState, oldState, transferData);
    int n = std::min<int>(subMachineCount, static_cast<int>(subMachines.size()));
    for (int i = 0; i < n; ++i)
        if (BaseCharacterModule* m = subMachines[i].Get())
            m->ChangeState(newState, oldState, this, transferData);
}

// The damage methods never request Die themselves. A change that leaves the points at zero or
// below does it here.
void MainCharacter::OnHpChanged(const int32_t& value) {
    if (value <= 0) ChangeState(State::Die, State::None);
}

void MainCharacter::GetHit(MainCharacter* reason, int32_t dmg, AnimDirection attackDir, Item* hitFx,
                           engine::Vec3 hitPos) {
    // A unit without an instance or already at zero takes no further hits, so no number or effect
    // appears for it.
    if (!data || data->hp.Value() <= 0) return;
    data->hp -= dmg;
    if (reason) {
        // Points towards the attacker: one at x 3 hitting a unit at x 1 gives Right, and equal
        // positions give Left. Without an attacker, the side opposite to the unit's facing is
        // used.
        hitDirection =
            reason->transform().position().x > transform().position().x ? Direction::Right : Direction::Left;
    } else {
        CharacterAnim* a = anim.Get();
        hitDirection = DirectionUtil::Opposite(a ? a->direction() : Direction::Left);
    }
    attackDirection = attackDir;
    int n = std::min<int>(subMachineCount, static_cast<int>(subMachines.size()));
    // Modules receive no effect and a zero position, because the unit emits the effect itself
    // below.
    for (int i = 0; i < n; ++i)
        if (BaseCharacterModule* m = subMachines[i].Get()) m->GetHit(reason, dmg, attackDir, nullptr, {});
    ShowDamage(dmg);
    EmitHitFx(hitFx, hitPos);
}

void MainCharacter::GetHitBySkill(int32_t dmg, AnimDirection attackDir, Item* hitFx, engine::Vec3 hitPos) {
    if (!data || data->hp.Value() <= 0) return;
    data->hp -= dmg;
    hitDirection = Direction::Left;
    attackDirection = attackDir;
    int n = std::min<int>(subMachineCount, static_cast<int>(subMachines.size()));
    for (int i = 0; i < n; ++i)
        if (BaseCharacterModule* m = subMachines[i].Get()) m->GetHitBySkill(dmg, attackDir, nullptr, {});
    // Modules have already heard of the hit here, so a skill dealing 0 still reaches them but
    // shows no number or effect. GetHit has no such check.
    if (dmg <= 0) return;
    ShowDamage(dmg);
    EmitHitFx(hitFx, hitPos);
}

void MainCharacter::ShowDamage(int32_t dmg) {
    // The damage is negated for display, so a hit of 12 shows as -12. If no number object is
    // emitted, the hit still counts.
    if (DmgItem* number = AttackUtil::EmitAs<DmgItem>(ItemID::DmgItem, transform().position()))
        number->Show(*this, -dmg, hitDirection, false, false);
}

void MainCharacter::EmitHitFx(Item* hitFx, engine::Vec3 hitPos) {
    if (!hitFx) return;
    Item* fx = nullptr;
    // The damage has been applied by now, so a failed emission is logged and costs only the
    // picture.
    try {
        fx = Content::Emit<Item>(hitFx);
    } catch (const ContentError& e) {
        engine::Log::Error("Hit effect not shown: ", e.what());
    }
    if (!fx) return;
    // One factor for all three axes keeps the proportions. An FxItem takes this scale as its base:
    // 1.5 here with growTo 2 ends at 3.
    float s = engine::Random::Range(1.0f, 2.0f);
    fx->transform().SetLocalScale({s, s, s});
    // hitPos is an offset from the unit's position, not a world position.
    fx->transform().SetPosition(transform().position() + hitPos);
}

void MainCharacter::OnDie() {
    // A dead unit no longer takes part in trigger contacts; OnEnable switches the box on again for
    // its next life.
    if (engine::BoxCollider2D* c = collider2D.Get()) c->SetEnabled(false);
    GameEvent::OnCharacterDie.Invoke(characterSide);
    GameEvent::OnKillICE.Invoke(*this);
}

void MainCharacter::OnEnable() {
    // Removing before adding keeps a single registration even if OnEnable runs twice in a row.
    GameEvent::OnStartGame.RemoveListener(this, &MainCharacter::OnStartGame);
    GameEvent::OnStartGame.AddListener(this, &MainCharacter::OnStartGame);
    GameEvent::OnEndGame.RemoveListener(this, &MainCharacter::OnEndGame);
    GameEvent::OnEndGame.AddListener(this, &MainCharacter::OnEndGame);
    if (!collider2D)
        collider2D = engine::Ref<engine::BoxCollider2D>(gameObject().GetComponent<engine::BoxCollider2D>());
    if (engine::BoxCollider2D* c = collider2D.Get()) c->SetEnabled(true);
}

void MainCharacter::OnDisable() {
    // A pooled unit must not hear the next battle's events.
    GameEvent::OnStartGame.RemoveListener(this, &MainCharacter::OnStartGame);
    GameEvent::OnEndGame.RemoveListener(this, &MainCharacter::OnEndGame);
}

void MainCharacter::OnStartGame() {
    ChangeState(State::Start, State::None);
}

void MainCharacter::OnEndGame(bool isWin) {
    // isWin is seen from the player's side, and only the winning side changes state: player units
    // enter Win on true, enemy units enter Lose on false.
    if (isWin && characterSide == CharacterSide::Player) ChangeState(State::Win, State::None);
    if (!isWin && characterSide == CharacterSide::Enemy) ChangeState(State::Lose, State::None);
}

}  // namespace game
