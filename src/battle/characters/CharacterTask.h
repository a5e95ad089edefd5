#pragma once
// CharacterTask: base of every unit behaviour the task scheduler (BaseCharacterController) runs.
// A task is a component on its own object in the unit's tree; its Doing() is a step-wise
// generator the scheduler advances once per frame, so a higher-priority trigger can cut it short
// at any frame. A task's waits are measured on the game clock from their start and tested every
// frame (WaitFor below).

#include <cstdint>
#include <vector>

#include "battle/characters/AnimID.h"
#include "battle/characters/TaskPriority.h"
#include "board/ContentPoolable.h"
#include "core/Direction.h"
#include "platform/Generator.h"
#include "platform/scene/Ref.h"

namespace game {

class MainCharacter;
class CharacterAnim;
class CharacterData;
class AnimData;

class CharacterTask : public ILiveContentPoolable {
public:
    engine::Ref<MainCharacter> root;
    engine::Ref<MainCharacter> target;
    engine::Ref<engine::SceneObject> rootTf;
    // One unit shared by every task; nothing sets it in this game (kept for hero attacks).
    static inline engine::Ref<MainCharacter> player;
    static inline engine::Ref<engine::SceneObject> playerTf;
    engine::Ref<CharacterAnim> anim;
    int32_t priority = TaskPriority::Idle;
    float coolDown = 0;
    // Back to the end of the rotation when finished; without it the task runs once per set-up.
    bool loop = true;
    // Chance in [0, 1] that the task is taken when its turn comes.
    float rate = 1;
    int32_t animAttackIndex = 0;

    virtual void SetRoot(MainCharacter& owner);
    virtual void Setup(MainCharacter& owner);
    // Marks the task as running ("+++++" on its object's name; a debugging aid).
    virtual void Run();
    // The task's work, one step per frame.
    virtual engine::Generator<TaskYield> Doing();
    // Ends the task (also when it is pre-empted).
    virtual void Done();
    // Whether triggerTask may pre-empt this task.
    virtual bool CanTrigger(const CharacterTask& triggerTask) const {
        return priority < triggerTask.priority;
    }
    virtual bool CheckRate();
    virtual std::vector<MainCharacter*> GetAllTargetsInRange(float range);
    virtual MainCharacter* GetFirstTargetInRange(float attackRange);
    // The nearest unit of the other side with hit points left, or null (ties: the first found).
    virtual MainCharacter* GetTarget();
    // True when the target or the unit has no hit points left.
    virtual bool CheckStop();

    void SetTarget(MainCharacter* t) { target = engine::Ref<MainCharacter>(t); }
    const AnimData* GetAttackAnim(const CharacterData& characterData) const;
    // Faces the task towards `player` (Right when it stands at a greater x) and returns it.
    Direction enemyAttackDirection();
    int32_t AnimAttackIndex() const { return animAttackIndex; }
    void SetAnimAttackIndex(int32_t v) { animAttackIndex = v; }

    void RemapRefs(const engine::RefRemap& remap) override;

protected:
    CharacterTask() = default;
    CharacterTask(const CharacterTask& other);

    // Game-time wait measured from now and tested every frame:
    //     for (auto w = WaitFor(d); w.KeepWaiting();) co_yield std::nullopt;
    struct GameWait {
        double until;
        bool KeepWaiting() const;
    };
    static GameWait WaitFor(float seconds);

    Direction enemyAttackDirection_ = Direction::Right;
};

}  // namespace game
