/*
 * Implements two attack moves as generators that are resumed frame by frame. Both pick a target
 * once, find the animation variant, then repeat a round: play the clip, wait for its event moment,
 * launch a projectile, wait out the rest. Damage is not dealt by the round itself but by the
 * projectile's callback into OnHit, possibly after the task has moved on. For that reason objects
 * are looked up again after waits and the callback holds a Ref instead of a bare pointer.
 */
#include "battle/attacks/SkillTasks.h"

#include "battle/attacks/AttackUtil.h"
#include "battle/attacks/Bullet.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "platform/Random.h"

namespace game {

namespace {
using State = BaseCharacter::State;

// The nearest living opponent, faced; null when there is none.
MainCharacter* TakeTarget(CharacterTask& task) {
    MainCharacter* self = task.root.Get();
    CharacterAnim* a = task.anim.Get();
    if (!self || !a) return nullptr;
    // The choice is stored in the task first and read back from there, as the later rounds use
    // task.target too. With equal x the unit faces right.
    task.SetTarget(task.GetTarget());
    MainCharacter* t = task.target.Get();
    if (t)
        a->SetDirection(self->transform().position().x > t->transform().position().x ? Direction::Left
                                                                                     : Direction::Right);
    return t;
}

// The variant for the unit's facing: Xuong only when it faces Xuong.
AnimData* VariantFor(CharacterAnim& a, AnimID id) {
    AnimDirection d = a.direction() == Direction::Xuong ? AnimDirection::Xuong : AnimDirection::Len;
    return a.GetAnimData(id, d, 1);
}

Bullet* EmitShot(ItemID id, engine::Vec3 at) {
    return AttackUtil::EmitAs<Bullet>(id, at);
}

// Tested at the head of a round, so a round already begun is not cut short by a death. A unit that
// is gone counts as not standing.
bool BothStand(CharacterTask& task) {
    MainCharacter* self = task.root.Get();
    MainCharacter* t = task.target.Get();
    return self && t && self->hp() > 0 && t->hp() > 0;
}
}  // namespace

// ---- skill ----

void CharacterSkillTask::RemapRefs(const engine::RefRemap& remap) {
    CharacterTask::RemapRefs(remap);
    // A bare pointer that the remap does not translate; it is dropped here, and Doing finds the
    // variant again at its next start.
    animSkill = nullptr;
}

void CharacterSkillTask::OnHit(MainCharacter& unit) {
    // A projectile can land after the unit it touches has died, or when the variant has been
    // cleared; neither deals damage.
    if (unit.GetState() == State::Die || !animSkill) return;
    unit.GetHit(root.Get(), animSkill->dmg, animSkill->direction, nullptr, {});
}

engine::Generator<TaskYield> CharacterSkillTask::Doing() {
    if (!TakeTarget(*this)) co_return;
    CharacterAnim* a = anim.Get();
    animSkill = a ? VariantFor(*a, AnimID::Skill) : nullptr;
    if (!animSkill) co_return;
    // The upper bound is exclusive, so k is 1 or 2 throws.
    int k = engine::Random::Range(1, 3);
    // The projectile may outlive this task; the callback then gets null from the Ref and does
    // nothing.
    engine::Ref<CharacterSkillTask> self(this);
    while (BothStand(*this) && k > 0) {
        a = anim.Get();
        if (!a) co_return;
        a->PlayAnim(*animSkill, false, 1, true);
        // The clip is split at its event: with a duration of 1 s and an event at 0.4 s, the shot
        // leaves after 0.4 s and the round lasts 0.6 s more.
        const float hitAt = animSkill->animEvent;
        const float rest = animSkill->duration - animSkill->animEvent;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        MainCharacter* unit = root.Get();
        MainCharacter* t = target.Get();
        // Either unit may have gone during the wind-up. Only presence is checked, so a target that
        // died but is still there is shot at all the same.
        if (!unit || !t) co_return;
        // Read after the wait, so the shot starts from where the hand is at the moment of release.
        const engine::Vec3 at = anim ? anim->GetBonePos(boneTay) : unit->transform().position();
        if (Bullet* b = EmitShot(unit->dataSave ? unit->dataSave->bulletID : ItemID::None, at))
            b->Fire(*unit, AttackUtil::Belly(*t) - b->transform().position(),
                    [self](MainCharacter& hit) {
                        if (CharacterSkillTask* task = self.Get()) task->OnHit(hit);
                    },
                    nullptr, nullptr);
        if (rest > 0)
            for (auto w = WaitFor(rest); w.KeepWaiting();) co_yield std::nullopt;
        --k;
    }
}

// ---- ultimate ----

void CharacterUltimateSkill::RemapRefs(const engine::RefRemap& remap) {
    CharacterTask::RemapRefs(remap);
    animUltimate = nullptr;
}

void CharacterUltimateSkill::OnHit(MainCharacter& unit) {
    // Same guard as for the skill: a late projectile neither hits a dead unit nor reads a cleared
    // variant.
    if (unit.GetState() == State::Die || !animUltimate) return;
    unit.GetHit(root.Get(), animUltimate->dmg, animUltimate->direction, nullptr, {});
}

// Unlike the skill there is no count of rounds: it goes on against the one target chosen at the
// start until either side falls or goes.
engine::Generator<TaskYield> CharacterUltimateSkill::Doing() {
    if (!TakeTarget(*this)) co_return;
    CharacterAnim* a = anim.Get();
    animUltimate = a ? VariantFor(*a, AnimID::Ultimate) : nullptr;
    if (!animUltimate) co_return;
    engine::Ref<CharacterUltimateSkill> self(this);
    while (BothStand(*this)) {
        a = anim.Get();
        if (!a) co_return;
        a->PlayAnim(*animUltimate, false, 1, true);
        const float hitAt = animUltimate->animEvent;
        const float rest = animUltimate->duration - animUltimate->animEvent;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        MainCharacter* unit = root.Get();
        MainCharacter* t = target.Get();
        if (!unit || !t) co_return;
        // Uses the target's position after the wind-up, so a target that moved is still hit from
        // above: at (2, 1) the projectile appears at (2, 16) and is sent along (0, -15).
        const engine::Vec3 at = t->transform().position() + engine::Vec3{0, kDropHeight, 0};
        if (Bullet* b = EmitShot(unit->dataSave ? unit->dataSave->ultimateBullet : ItemID::None, at))
            b->Fire(*unit, t->transform().position() - at,
                    [self](MainCharacter& hit) {
                        if (CharacterUltimateSkill* task = self.Get()) task->OnHit(hit);
                    },
                    nullptr, t);
        // At least one frame per round, so a variant of no length cannot spin.
        if (rest > 0)
            for (auto w = WaitFor(rest); w.KeepWaiting();) co_yield std::nullopt;
        else
            co_yield std::nullopt;
    }
}

}  // namespace game
