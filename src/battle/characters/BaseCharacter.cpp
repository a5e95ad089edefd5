/*
 * Drives a unit through a state machine whose states carry lists of start, update and stop
 * actions. BaseInit builds the machine from stateInfos and enters the first state; until then
 * state changes and updates have no effect. ChangeState leads to ChangeStateSelf, which refuses to
 * leave a dead state, records the transfer data, runs the actions of unsupported states and then
 * calls SetState. A module sends its changes to its root character first and applies them itself
 * when the root is the sender.
 */
#include "battle/characters/BaseCharacter.h"

#include <algorithm>

#include "battle/characters/MainCharacter.h"

namespace game {

// Win and Lose block further changes just as Die does; SoloWin is not listed, so a unit can leave
// it.
const std::vector<BaseCharacter::State> BaseCharacter::deadState = {State::Die, State::Win, State::Lose};

// The machine is not copied, as its actions are bound to the original object; a copy has to run
// BaseInit to get its own.
BaseCharacter::BaseCharacter(const BaseCharacter& other)
    : ILiveContentPoolable(other),
      dataSave(other.dataSave),
      initState(other.initState),
      setSameState(other.setSameState),
      stateInfos(other.stateInfos),
      notSupportStateInfos(other.notSupportStateInfos) {}

bool BaseCharacter::IsDeadState(State s) {
    return std::find(deadState.begin(), deadState.end(), s) != deadState.end();
}

const BaseCharacter::StateInfo* BaseCharacter::FindInfo(const std::vector<StateInfo>& list, State s) {
    for (const StateInfo& info : list)
        if (info.state == s) return &info;
    return nullptr;
}

void BaseCharacter::BaseInit() {
    // Keeps OnUpdate from driving the machine while it is being rebuilt.
    IsInit = false;
    LoadConfigData();
    mainMachine.emplace();

    // Old entries are erased first because a copied unit brings along actions that captured the
    // original's this, and a repeated BaseInit would otherwise stack reactions. Other actions
    // listed for these six states are dropped as well.
    auto replace = [this](State s, void (BaseCharacter::*reaction)()) {
        std::erase_if(stateInfos, [s](const StateInfo& i) { return i.state == s; });
        StateInfo info{s, {}, {}, {}};
        if (reaction) info.onStart.push_back([this, reaction] { (this->*reaction)(); });
        stateInfos.push_back(std::move(info));
    };
    replace(State::None, nullptr);
    replace(State::Start, &BaseCharacter::OnStart);
    replace(State::Die, &BaseCharacter::OnDie);
    replace(State::Win, &BaseCharacter::OnWin);
    replace(State::Lose, &BaseCharacter::OnLose);
    replace(State::SoloWin, &BaseCharacter::OnSoLoWin);
    for (const StateInfo& info : stateInfos) {
        auto run = [](const Actions& actions) -> StateMachine<State>::Action {
            if (actions.empty()) return {};
            // Captures the list by value, so later edits to stateInfos reach the machine only at
            // the next BaseInit.
            return [actions] {
                for (const auto& a : actions)
                    if (a) a();
            };
        };
        mainMachine->Add(info.state, run(info.onStart), run(info.onUpdate), run(info.onStop));
    }

    // Runs once the machine exists but before the first state is entered, so that state's start
    // actions find the unit initialised.
    Init();
    mainMachine->SetState(initState);
    IsInit = true;
}

void BaseCharacter::OnUpdate() {
    if (IsInit && mainMachine) mainMachine->Update();
}

BaseCharacter::State BaseCharacter::GetState() const {
    if (!mainMachine) return State::None;
    return mainMachine->current().value_or(State::None);
}

void BaseCharacter::SetState(State newState, const StateTransferData* /*transferData*/) {
    if (!mainMachine || !mainMachine->Has(newState)) return;
    // Asking for the current state again is ignored unless setSameState is on.
    if (setSameState || newState != GetState()) mainMachine->SetState(newState);
}

bool BaseCharacter::CheckNotSupportStart(State state, const StateTransferData*) {
    return FindInfo(notSupportStateInfos, state) != nullptr;
}

bool BaseCharacter::CheckNotSupportStop(State state, const StateTransferData*) {
    return FindInfo(notSupportStateInfos, state) != nullptr;
}

void BaseCharacter::ChangeStateSelf(State newState, State oldState, const StateTransferData* transferData) {
    if (IsDeadState(GetState())) return;
    // Stored before the transition so that actions run by it can look the data up by state. Only
    // the pointer is kept, so the caller's data must outlive its use.
    transferDataDic[newState] = transferData;
    if (CheckNotSupportStart(newState, transferData)) {
        OnNotSupportStart(newState, transferData);
        // Copied: an action may change this object's lists.
        Actions actions = FindInfo(notSupportStateInfos, newState)->onStart;
        for (const auto& a : actions)
            if (a) a();
    }
    if (CheckNotSupportStop(oldState, transferData)) {
        OnNotSupportStop(oldState);
        if (const StateInfo* info = FindInfo(notSupportStateInfos, oldState)) {
            Actions actions = info->onStop;
            for (const auto& a : actions)
                if (a) a();
        }
    }
    SetState(newState, transferData);
    // Cleared after the transition. If both states are the same, this drops the pointer stored
    // above, which is then available only during the change.
    transferDataDic[oldState] = nullptr;
}

void BaseCharacter::ChangeState(State newState, State oldState, BaseCharacter* /*sender*/,
                                const StateTransferData* transferData) {
    ChangeStateSelf(newState, oldState, transferData);
}

void BaseCharacter::GetHit(MainCharacter*, int32_t, AnimDirection, Item*, engine::Vec3) {}
void BaseCharacter::GetHitBySkill(int32_t, AnimDirection, Item*, engine::Vec3) {}

// ---------------------------------------------------------------------------------------------

void BaseCharacterModule::SetRoot(MainCharacter& owner) {
    root = engine::Ref<MainCharacter>(&owner);
    rootTf = engine::Ref<engine::SceneObject>(&owner.gameObject());
    // Taken over once: if the owner is later assigned other data, the module keeps the old until
    // SetRoot runs again.
    dataSave = owner.dataSave;
    data = owner.data;
}

void BaseCharacterModule::ChangeState(State newState, State oldState, BaseCharacter* sender,
                                      const StateTransferData* transferData) {
    // None stands for whatever state the module is in now.
    if (oldState == State::None) oldState = GetState();
    MainCharacter* r = root.Get();
    // The sender test stops the forwarding: without it, a change handed down by the root would be
    // sent straight back up. A module without a root applies the change itself.
    if (r && sender != r) {
        r->ChangeState(newState, oldState, sender, transferData);
        return;
    }
    ChangeStateSelf(newState, oldState, transferData);
}

void BaseCharacterModule::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(root);
    remap.Remap(rootTf);
}

}  // namespace game
