#pragma once
// A unit on the board and battlefield: a pooled live object placed in a slot, the root of the
// unit's modules (task scheduler, animation, ...). It owns the unit's definition instance (hit
// points), takes damage, raises the death events and starts its battle with the game's.
//
//     MainCharacter* unit = Content::Emit<MainCharacter>(tmpl);
//     slot->SetContent(unit);     // sets slot and characterSide
//     unit->Setup(id);            // instance, machine, modules, initState
//
// Lifecycle: Setup -> (OnStartGame) Start -> fights -> Die (death task, back to the pool) or, for
// the surviving side, Win/Lose (victory task). Die, Win and Lose are final until the next Setup.

#include <memory>
#include <string>
#include <vector>

#include "battle/characters/AnimID.h"
#include "battle/characters/BaseCharacter.h"
#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "core/Direction.h"
#include "platform/scene/Ref.h"

namespace engine {
class BoxCollider2D;
}

namespace game {

class Slot;
class CharacterAnim;

class MainCharacter : public engine::ComponentT<MainCharacter, BaseCharacter> {
public:
    // The slot that holds the unit; set by the slot together with characterSide.
    engine::Ref<game::Slot> slot;  // (qualified: the pool base has a private Slot of its own)
    CharacterSide characterSide = CharacterSide::Enemy;
    ItemID id = ItemID::None;
    // Every unit's scene object, added at set-up (each object once).
    static inline std::vector<engine::Ref<engine::SceneObject>> characterList;
    // The unit's modules in tree order (gathered by Validate).
    std::vector<engine::Ref<BaseCharacterModule>> subMachines;
    int subMachineCount = 0;
    engine::Ref<CharacterAnim> anim;
    // The belly bone: where projectiles and skills aim.
    engine::Ref<engine::SceneObject> boneBung;
    engine::Ref<engine::BoxCollider2D> collider2D;
    AnimID appearAnim = AnimID::Idle;
    bool ignoreHit = false;
    Direction hitDirection = Direction::Left;
    AnimDirection attackDirection = AnimDirection::Len;

    MainCharacter();
    MainCharacter(const MainCharacter& other);
    ~MainCharacter() override;

    // Called by whoever places a new unit, after its slot has taken it: stores the identifier
    // and the appearing animation, makes the unit's instance of its definition, its state
    // machine and modules, and enters initState.
    virtual void Setup(ItemID unitID, AnimID animID = AnimID::Idle);

    bool IgnoreHit() const { return ignoreHit; }
    void SetIgnoreHit(bool v) { ignoreHit = v; }

    // The first module that is a T, or null.
    template <class T>
    T* GetModule() const {
        for (const auto& m : subMachines)
            if (T* t = dynamic_cast<T*>(m.Get())) return t;
        return nullptr;
    }

    // The authoring step of a unit template: gathers the modules, finds the trigger box, takes the
    // definition of id and gives every module its root. Logs what is missing.
    void Validate();

    // The first registered unit template of that identifier, or null.
    static MainCharacter* FindTemplate(ItemID unitID);

    // Hit points of the unit's instance (0 before set-up).
    int32_t hp() const;

    // ---- BaseCharacter ----
    bool LoadConfigData() override;
    void Init() override;
    void OnUpdate() override;
    void ChangeState(State newState, State oldState = State::None, BaseCharacter* sender = nullptr,
                     const StateTransferData* transferData = nullptr) override;
    void GetHit(MainCharacter* reason, int32_t dmg, AnimDirection attackDirection, Item* hitFx,
                engine::Vec3 hitPos) override;
    void GetHitBySkill(int32_t dmg, AnimDirection attackDirection, Item* hitFx, engine::Vec3 hitPos) override;
    void OnDie() override;

    // Each life starts outside any slot (pooled copies are reused).
    void Initialize() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { OnUpdate(); }
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void OnStartGame();
    void OnEndGame(bool isWin);
    void OnHpChanged(const int32_t& value);
    void EmitHitFx(Item* hitFx, engine::Vec3 hitPos);
    // The damage number over the unit (-dmg).
    void ShowDamage(int32_t dmg);

    std::unique_ptr<CharacterData> instance_;
    int hpListener_ = 0;
};

}  // namespace game
