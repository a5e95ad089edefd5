/*
 * Shared base behaviour for a unit's tasks: cooldown and timed waits, a chance roll, target search
 * and the choice of attack animation. A task works through refs to its unit, set by SetRoot() or
 * Setup(), and the searches return nothing while the unit ref is empty. Target searches come in
 * two kinds: GetTarget() measures full distance over the live list, while the range queries
 * compare x alone.
 */
#include "battle/characters/CharacterTask.h"

#include <string>

#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace game {

// Members are copied by name, so a new field must be added here to reach a copy. The target is
// left out, and the copied refs still point to the source's objects until RemapRefs() runs.
CharacterTask::CharacterTask(const CharacterTask& other)
    : ILiveContentPoolable(other),
      root(other.root),
      rootTf(other.rootTf),
      anim(other.anim),
      priority(other.priority),
      coolDown(other.coolDown),
      loop(other.loop),
      rate(other.rate),
      animAttackIndex(other.animAttackIndex),
      enemyAttackDirection_(other.enemyAttackDirection_) {}

void CharacterTask::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(root);
    remap.Remap(rootTf);
    remap.Remap(anim);
    target.Reset();
}

void CharacterTask::SetRoot(MainCharacter& owner) {
    root = engine::Ref<MainCharacter>(&owner);
    rootTf = engine::Ref<engine::SceneObject>(&owner.gameObject());
}

// Unlike SetRoot(), this also takes the unit's anim, which GetAllTargetsInRange() needs to know
// the facing.
void CharacterTask::Setup(MainCharacter& owner) {
    root = engine::Ref<MainCharacter>(&owner);
    anim = owner.anim;
    rootTf = engine::Ref<engine::SceneObject>(&owner.gameObject());
}

void CharacterTask::Run() {
    gameObject().SetName(gameObject().name() + "+++++");
}

// Removes every '+' in the name, not just the five Run() appended, so several runs are undone at
// once; a task's own name should not contain one.
void CharacterTask::Done() {
    std::string n = gameObject().name();
    std::erase(n, '+');
    gameObject().SetName(std::move(n));
}

// The frame time is added after resuming, and the test includes equality, so a cooldown of 0 still
// waits one frame. With 0.1 and frames of 0.04 the sum goes 0.04, 0.08, 0.12 and the wait ends
// after three yields. The task must outlive the generator, which reads coolDown on each pass.
engine::Generator<TaskYield> CharacterTask::Doing() {
    float sum = 0;
    while (sum <= coolDown) {
        co_yield std::nullopt;
        sum += engine::Time::deltaTime();
    }
}

bool CharacterTask::CheckRate() {
    return engine::Random::Value() <= rate;
}

// Nearest living, active unit of another side, with no range limit, measured from the task's own
// object. Squared distances are enough for comparing (4 beats 9), and on a tie the earlier unit in
// the list stays.
MainCharacter* CharacterTask::GetTarget() {
    MainCharacter* self = root.Get();
    if (!self) return nullptr;
    const CharacterSide side = self->characterSide;
    const engine::Vec3 p = gameObject().transform().position();
    MainCharacter* best = nullptr;
    float bestD = 0;
    // Walks the live list in place (same order as GetAll, without its two vectors): nothing
    // here changes the list.
    ILiveContent::all().ForEach([&](ILiveContent* live) {
        if (!live->IsAlive()) return;
        MainCharacter* u = engine::CachedCast<MainCharacter>(live);
        if (!u || u == self || u->characterSide == side || u->hp() <= 0 || !u->gameObject().activeInHierarchy())
            return;
        engine::Vec3 d = u->transform().position() - p;
        float dist = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!best || dist < bestD) {
            best = u;
            bestD = dist;
        }
    });
    return best;
}

std::vector<MainCharacter*> CharacterTask::GetAllTargetsInRange(float range) {
    std::vector<MainCharacter*> out;
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self) return out;
    const float x = self->transform().position().x;
    // Without an anim the unit counts as facing left.
    const bool right = a && a->direction() == Direction::Right;
    for (MainCharacter* u : ILiveContentPoolable::GetAll<MainCharacter>(QueryID::AllEnemy)) {
        if (u->GetState() == BaseCharacter::State::Die) continue;
        float ux = u->transform().position().x;
        if (std::abs(ux - x) > range) continue;
        // A unit at exactly the same x is on neither side and is left out. At x 2, facing right
        // with range 1.5, this takes units above 2 up to and including 3.5.
        if (right ? ux > x : ux < x) out.push_back(u);
    }
    return out;
}

// Returns the first match in query order, which need not be the nearest, and ignores facing.
MainCharacter* CharacterTask::GetFirstTargetInRange(float attackRange) {
    MainCharacter* self = root.Get();
    if (!self) return nullptr;
    const float x = self->transform().position().x;
    for (MainCharacter* u : ILiveContentPoolable::GetAll<MainCharacter>(QueryID::AllEnemy)) {
        if (u->GetState() == BaseCharacter::State::Die) continue;
        if (std::abs(u->transform().position().x - x) <= attackRange) return u;
    }
    return nullptr;
}

// True as soon as either side of the fight is missing or has no hp left.
bool CharacterTask::CheckStop() {
    MainCharacter* t = target.Get();
    MainCharacter* self = root.Get();
    return !t || !self || t->hp() <= 0 || self->hp() <= 0;
}

// The pointer leads into characterData's own list, so it must not be kept once that list changes
// or is destroyed.
const AnimData* CharacterTask::GetAttackAnim(const CharacterData& characterData) const {
    const AnimInfo* info = characterData.GetAnimInfo(AnimID::Attack);
    if (!info || animAttackIndex < 0 || animAttackIndex >= static_cast<int32_t>(info->animDatas.size()))
        return nullptr;
    return &info->animDatas[animAttackIndex];
}

// While either unit is missing, the last direction worked out is returned. Equal x counts as left.
Direction CharacterTask::enemyAttackDirection() {
    MainCharacter* p = player.Get();
    MainCharacter* self = root.Get();
    if (p && self)
        enemyAttackDirection_ =
            p->transform().position().x > self->transform().position().x ? Direction::Right : Direction::Left;
    return enemyAttackDirection_;
}

// Stores a deadline, not a countdown: 0.5 asked at time 10 ends at 10.5, however often it is
// polled. Zero or negative seconds end at the first check. Double keeps short waits exact when the
// clock is large.
CharacterTask::GameWait CharacterTask::WaitFor(float seconds) {
    return GameWait{engine::Time::timeAsDouble() + static_cast<double>(seconds)};
}

bool CharacterTask::GameWait::KeepWaiting() const {
    return engine::Time::timeAsDouble() < until;
}

}  // namespace game
