#pragma once
// BaseCharacter: the shared base of a unit's root (MainCharacter) and of each of its modules (the
// task scheduler, the animation module, ...). Each owns a labelled state machine over State.
// The root fans every state change, frame update and hit out to its modules, so each module
// reacts to the battle's start, death and victory in its own way.
//
// - Die, Win and Lose are final (deadState): once current, every later change is ignored until
//   the unit is set up again.
// - Changes are synchronous and re-entrant: a hit that drops hit points to 0 changes the unit to
//   Die inside the hit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/characters/AnimID.h"
#include "battle/characters/StateMachine.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace game {

class CharacterData;
class MainCharacter;

// Data a caller may hand along with a state change (none of the game's callers do).
struct StateTransferData {};

class BaseCharacter : public ILiveContentPoolable {
public:
    enum class State {
        None = 0,
        MainLoop = 100,
        Attack = 200,
        Move = 300,
        SoloWin = 301,
        Die = 400,
        AutoTarget = 700,
        FoundTarget = 701,
        NoTarget = 702,
        Start = 1100,
        EnemySetDestination = 1101,
        Animation = 1300,
        Animation_Appear = 1301,
        Animation_Appear_Done = 1302,
        Win = 1400,
        Lose = 1401,
    };
    using Actions = std::vector<std::function<void()>>;
    // One entry of a state list.
    struct StateInfo {
        State state = State::None;
        Actions onStart, onUpdate, onStop;
    };

    // The authored definition and this unit's own instance of it (owned by the root; modules share
    // the root's). Both null until set-up.
    const CharacterData* dataSave = nullptr;
    CharacterData* data = nullptr;
    // Kept inline (empty until set-up): the unit and each module read it every frame.
    std::optional<StateMachine<State>> mainMachine;
    State initState = State::None;
    bool setSameState = true;
    std::vector<StateInfo> stateInfos;
    // States announced to this object without becoming its current state.
    std::vector<StateInfo> notSupportStateInfos;
    static const std::vector<State> deadState;
    std::map<State, const StateTransferData*> transferDataDic;
    bool IsInit = false;

    // ---- set-up ----
    // LoadConfigData, a new machine with the authored states (built-in ones bound to this object),
    // Init, then initState.
    virtual void BaseInit();
    virtual void Init() {}
    virtual bool LoadConfigData() { return true; }

    // ---- built-in state reactions ----
    virtual void OnWin() {}
    virtual void OnLose() {}
    virtual void OnSoLoWin() {}
    virtual void OnStart() {}
    virtual void OnDie() {}

    // Runs the machine's update (after set-up only).
    virtual void OnUpdate();

    // Requests a change; oldState may be None. See the .cpp for the steps.
    virtual void ChangeState(State newState, State oldState = State::None, BaseCharacter* sender = nullptr,
                             const StateTransferData* transferData = nullptr);

    // Damage from another unit's attack (reason may be null) and from a player battle skill.
    // hitFx is an effect template or null; hitPos an offset from the unit's position.
    virtual void GetHit(MainCharacter* reason, int32_t dmg, AnimDirection attackDirection, Item* hitFx,
                        engine::Vec3 hitPos);
    virtual void GetHitBySkill(int32_t dmg, AnimDirection attackDirection, Item* hitFx, engine::Vec3 hitPos);

    virtual bool CheckNotSupportStart(State state, const StateTransferData* transferData);
    virtual void OnNotSupportStart(State /*state*/, const StateTransferData* /*transferData*/) {}
    virtual bool CheckNotSupportStop(State state, const StateTransferData* transferData);
    virtual void OnNotSupportStop(State /*state*/) {}

    // The machine's current state (None before set-up).
    State GetState() const;
    // Makes newState current when it is registered and setSameState allows it.
    void SetState(State newState, const StateTransferData* transferData = nullptr);

    static bool IsDeadState(State s);

protected:
    BaseCharacter() = default;
    // A copy keeps the authored settings and starts without machine, instance or set-up.
    BaseCharacter(const BaseCharacter& other);

    // The base steps of ChangeState on this object alone.
    void ChangeStateSelf(State newState, State oldState, const StateTransferData* transferData);

private:
    static const StateInfo* FindInfo(const std::vector<StateInfo>& list, State s);
};

// Base of the unit's modules: knows its root unit and shares the root's definition instance.
class BaseCharacterModule : public BaseCharacter {
public:
    engine::Ref<MainCharacter> root;
    engine::Ref<engine::SceneObject> rootTf;

    virtual void SetRoot(MainCharacter& owner);
    // With oldState None the module's own current state is used; a request not sent by the root
    // is forwarded to the root, so a module can change the state of the whole unit.
    void ChangeState(State newState, State oldState = State::None, BaseCharacter* sender = nullptr,
                     const StateTransferData* transferData = nullptr) override;

protected:
    BaseCharacterModule() = default;
    BaseCharacterModule(const BaseCharacterModule& other) = default;
    void RemapRefs(const engine::RefRemap& remap) override;
};

template <>
struct EnumTraits<BaseCharacter::State> {
    using S = BaseCharacter::State;
    static constexpr EnumEntry<S> entries[] = {{S::None, "None"},
                                               {S::MainLoop, "MainLoop"},
                                               {S::Attack, "Attack"},
                                               {S::Move, "Move"},
                                               {S::SoloWin, "SoloWin"},
                                               {S::Die, "Die"},
                                               {S::AutoTarget, "AutoTarget"},
                                               {S::FoundTarget, "FoundTarget"},
                                               {S::NoTarget, "NoTarget"},
                                               {S::Start, "Start"},
                                               {S::EnemySetDestination, "EnemySetDestination"},
                                               {S::Animation, "Animation"},
                                               {S::Animation_Appear, "Animation_Appear"},
                                               {S::Animation_Appear_Done, "Animation_Appear_Done"},
                                               {S::Win, "Win"},
                                               {S::Lose, "Lose"}};
};

}  // namespace game
