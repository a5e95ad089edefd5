/*
 * Runs the attack loops of several units as generators that yield while they wait and release a
 * projectile, beam, bolt or direct strike at the hit moment. Each Doing picks its target once
 * through TakeTarget, then repeats rounds until a stop, a lost unit or a target out of range ends
 * it. Projectiles deal damage later through Handler, which leads back to OnHit and reads the
 * task's current dmg. Units and modules can vanish during a wait, so references are resolved again
 * afterwards. Tasks that hold an emitted item across a wait also release it in Done.
 */
#include "battle/attacks/HeroAttackTasks.h"

#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/attacks/AttackUtil.h"
#include "battle/attacks/Bullet.h"
#include "battle/attacks/I_Bullet.h"
#include "battle/attacks/LaserLineRender.h"
#include "battle/attacks/ThorBullet.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "board/ItemType.h"

namespace game {

namespace {
using State = BaseCharacter::State;
constexpr float kDegToRad = 0.017453292f;

// Plays a variant once with effects, or nothing without the module.
void PlayOnce(CharacterAnim* a, AnimData* v, float timeScale) {
    if (a && v) a->PlayAnim(*v, false, timeScale, true);
}
}  // namespace

// ---- shared ----

engine::Generator<TaskYield> HeroAttackTask::RestThenIdle(float rest, AnimData* idle, float idleTimeScale) {
    if (rest > 0)
        for (auto w = WaitFor(rest); w.KeepWaiting();) co_yield std::nullopt;
    if (idle) {
        PlayOnce(anim.Get(), idle, idleTimeScale);
        for (auto w = WaitFor(idle->duration); w.KeepWaiting();) co_yield std::nullopt;
    }
}

void HeroAttackTask::OnHit(MainCharacter& unit) {
    if (unit.GetState() == State::Die) return;
    unit.GetHit(root.Get(), dmg, AnimDirection::Xuong, nullptr, {});
}

// On true, root, anim and target all resolve at that moment, which is why the Doing methods use
// anim right afterwards without a test. Equal x positions face right.
bool HeroAttackTask::TakeTarget() {
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self || !a || !self->data) return false;
    SetTarget(GetTarget());
    MainCharacter* t = target.Get();
    if (!t) return false;
    a->SetDirection(self->transform().position().x > t->transform().position().x ? Direction::Left : Direction::Right);
    return true;
}

// A lost unit counts as out of range, so this one test ends the loop in both cases. A target
// exactly at attackRange is still in range.
bool HeroAttackTask::OutOfRange(const AnimData& variant) const {
    MainCharacter* self = root.Get();
    MainCharacter* t = target.Get();
    return !self || !t || AttackUtil::Distance(self->transform().position(), t->transform().position()) > variant.attackRange;
}

// Callers compare the returned pointer with the variant they play, so it has to point into the
// unit's own list and not at a copy.
const AnimData* HeroAttackTask::FirstAttackVariant() const {
    MainCharacter* self = root.Get();
    const AnimInfo* info = self && self->data ? self->data->GetAnimInfo(AnimID::Attack) : nullptr;
    return info && !info->animDatas.empty() ? &info->animDatas.front() : nullptr;
}

// An empty bone name also falls back to the unit's position, and without a unit the result is the
// origin.
engine::Vec3 HeroAttackTask::BonePos(const std::string& bone) const {
    if (CharacterAnim* a = anim.Get(); a && !bone.empty()) return a->GetBonePos(bone);
    MainCharacter* self = root.Get();
    return self ? self->transform().position() : engine::Vec3{};
}

// The shot may outlive the task, so the lambda holds a Ref and does nothing once the task is gone.
// OnHit is virtual, so a subclass's damage rule applies, and dmg is read at contact, not at
// firing.
std::function<void(MainCharacter&)> HeroAttackTask::Handler() {
    engine::Ref<HeroAttackTask> task(this);
    return [task](MainCharacter& unit) {
        if (HeroAttackTask* owner = task.Get()) owner->OnHit(unit);
    };
}

Bullet* HeroAttackTask::EmitBullet(engine::Vec3 at) const {
    MainCharacter* self = root.Get();
    if (!self || !self->dataSave) return nullptr;
    return AttackUtil::EmitAs<Bullet>(self->dataSave->bulletID, at);
}

// ---- homing missile ----

engine::Generator<TaskYield> I_AttackTask::Doing() {
    if (!TakeTarget()) co_return;
    CharacterAnim* a = anim.Get();
    AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
    AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
    if (!attack) co_return;
    dmg = attack->dmg;
    for (;;) {
        if (CheckStop() || OutOfRange(*attack)) co_return;
        a = anim.Get();
        if (!a) co_return;
        PlayOnce(a, attack, 1);
        const float hitAt = attack->animEvent;
        // The clip is split at its hit moment: with a duration of 1.0 and animEvent of 0.4, the
        // release comes after 0.4 and the remaining 0.6 is waited out in RestThenIdle.
        const float rest = attack->duration - attack->animEvent;
        const AnimDirection strike = attack->direction;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        if (CheckStop()) co_return;
        MainCharacter* self = root.Get();
        MainCharacter* t = target.Get();
        if (!self || !t) co_return;
        // A ranged unit hands the damage to its missile, which calls Handler on contact; any other
        // unit strikes the target at once, with the damage and direction of the variant.
        if (ItemType::IsRange(self->id)) {
            I_Bullet* missile =
                self->dataSave ? AttackUtil::EmitAs<I_Bullet>(self->dataSave->bulletID, BonePos(boneTay)) : nullptr;
            if (missile) missile->Fire(*self, *t, Handler());
            AudioAssistant::PlaySound("Shoot");
        } else {
            t->GetHit(self, attack->dmg, strike, nullptr, {});
        }
        for (auto g = RestThenIdle(rest, idle, 2); g.Next();) co_yield g.Current();
    }
}

// ---- three-way spread ----

engine::Vec3 JokerAttackTask::Turn(engine::Vec3 dir, float deg) {
    const float r = deg * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {dir.x * c - dir.y * s, dir.x * s + dir.y * c, dir.z};
}

engine::Generator<TaskYield> JokerAttackTask::Doing() {
    if (!TakeTarget()) co_return;
    const AnimData* first = FirstAttackVariant();
    for (;;) {
        if (CheckStop()) co_return;
        CharacterAnim* a = anim.Get();
        if (!a) co_return;
        // The variant is fetched anew each round, so its damage, range and firing hand can differ
        // from one round to the next.
        AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
        AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
        if (!attack || OutOfRange(*attack)) co_return;
        dmg = attack->dmg;
        PlayOnce(a, attack, 0.5f);
        // The clip plays at a time scale of 0.5, so the hit moment comes twice as late: an
        // animEvent of 0.3 is waited for as 0.6. With a duration of 1.0 that leaves a rest of 0.4;
        // a negative rest is simply skipped by RestThenIdle.
        const float hitAt = 2 * attack->animEvent;
        const float rest = attack->duration - 2 * attack->animEvent;
        // Compared by address: only the first Attack variant fires from boneTayXuong.
        const bool lowHand = attack == first;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        if (CheckStop()) co_return;
        MainCharacter* self = root.Get();
        MainCharacter* t = target.Get();
        if (!self || !t) co_return;
        const engine::Vec3 from = BonePos(lowHand ? boneTayXuong : boneTay);
        const engine::Vec3 aim = AttackUtil::Belly(*t) - BonePos(boneTay);
        // All three shots turn the same aim, and each keeps its own hit state, so a unit touched
        // by two of them takes dmg twice.
        for (float deg : kSpread)
            if (Bullet* b = EmitBullet(from)) b->Fire(*self, Turn(aim, deg), Handler(), nullptr, nullptr);
        AudioAssistant::PlaySound("Shoot");
        for (auto g = RestThenIdle(rest, idle); g.Next();) co_yield g.Current();
    }
}

// ---- early-spawned shot ----

engine::Generator<TaskYield> LAttackTask::Doing() {
    if (!TakeTarget()) co_return;
    CharacterAnim* a = anim.Get();
    AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
    AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
    if (!attack) co_return;
    dmg = attack->dmg;
    for (;;) {
        if (CheckStop() || OutOfRange(*attack)) co_return;
        a = anim.Get();
        MainCharacter* self = root.Get();
        MainCharacter* t = target.Get();
        if (!a || !self || !t) co_return;
        PlayOnce(a, attack, 1);
        const float hitAt = attack->animEvent;
        const float rest = attack->duration - attack->animEvent;
        // The shot shows over the hand from the start; its aim is taken now.
        const engine::Vec3 at = BonePos(boneTay) + engine::Vec3{0, 1, 0};
        // The shot exists before it is fired and has no handler or flight until Fire, so it hangs
        // in place during the wait. It is null when the definition's item is not a Bullet; the
        // round then goes on without one.
        Bullet* shot = EmitBullet(at);
        const engine::Vec3 dir = AttackUtil::Belly(*t) - at;
        // Kept in a member and not just a local, so that Done can find the waiting shot if the
        // task ends during the wait.
        pending_ = engine::Ref<Bullet>(shot);
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        self = root.Get();
        // A shot that went back to its pool during the wait is no longer registered and must not
        // be fired.
        if (Bullet* b = pending_.Get(); b && self && b->isRegistered()) b->Fire(*self, dir, Handler(), nullptr, nullptr);
        // From here the shot belongs to its own flight; left in pending_, it would be killed in
        // the air by Done.
        pending_.Reset();
        AudioAssistant::PlaySound("Shoot");
        for (auto g = RestThenIdle(rest, idle, 2); g.Next();) co_yield g.Current();
    }
}

void LAttackTask::Done() {
    HeroAttackTask::Done();
    if (Bullet* b = pending_.Get(); b && b->isRegistered()) b->Kill();
    pending_.Reset();
}

// ---- laser beam ----

engine::Generator<TaskYield> V_AttackTask::Doing() {
    if (!TakeTarget()) co_return;
    CharacterAnim* a = anim.Get();
    AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
    AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
    if (!attack) co_return;
    dmg = attack->dmg;
    for (;;) {
        if (CheckStop() || OutOfRange(*attack)) co_return;
        a = anim.Get();
        if (!a) co_return;
        PlayOnce(a, attack, 1);
        if (CheckStop()) co_return;
        const float hitAt = attack->animEvent;
        // One value serves as the beam's time and as the rest before the idle, so both run equally
        // long: a duration of 1.0 and animEvent of 0.4 give 1.6.
        const float beamTime = 2 * attack->duration - attack->animEvent;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        MainCharacter* self = root.Get();
        MainCharacter* t = target.Get();
        if (!self || !t) co_return;
        const engine::Vec3 from = BonePos(boneTay);
        LaserLineRender* beam =
            self->dataSave ? AttackUtil::EmitAs<LaserLineRender>(self->dataSave->bulletID, from) : nullptr;
        // Integer division drops the remainder: a dmg of 10 passes 3 to the beam.
        if (beam) beam->Fire(*self, boneTay, AttackUtil::Belly(*t) - from, dmg / 3, beamTime);
        for (auto g = RestThenIdle(beamTime, idle, 0.5f); g.Next();) co_yield g.Current();
    }
}

// ---- piercing shot ----

void W_AttackTask::OnHit(MainCharacter& unit) {
    if (unit.GetState() == State::Die) return;
    unit.GetHit(root.Get(), dmg / 2, AnimDirection::Xuong, nullptr, {});
}

engine::Generator<TaskYield> W_AttackTask::Doing() {
    if (!TakeTarget()) co_return;
    const AnimData* first = FirstAttackVariant();
    for (;;) {
        if (CheckStop()) co_return;
        CharacterAnim* a = anim.Get();
        if (!a) co_return;
        AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
        AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
        if (!attack || OutOfRange(*attack)) co_return;
        dmg = attack->dmg;
        PlayOnce(a, attack, 1);
        const float hitAt = attack->animEvent;
        const float rest = attack->duration - attack->animEvent;
        const bool lowHand = attack == first;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        if (CheckStop()) co_return;
        MainCharacter* self = root.Get();
        MainCharacter* t = target.Get();
        if (!self || !t) co_return;
        const engine::Vec3 from = BonePos(lowHand ? boneTayXuong : boneTay);
        // The shot is fired through the Bullet interface; whether it pierces depends on the
        // component of the item behind bulletID, not on this task.
        if (Bullet* b = EmitBullet(from)) b->Fire(*self, AttackUtil::Belly(*t) - from, Handler(), nullptr, nullptr);
        AudioAssistant::PlaySound("Shoot");
        for (auto g = RestThenIdle(rest, idle); g.Next();) co_yield g.Current();
    }
}

// ---- lightning ----

engine::Generator<TaskYield> ThorAttackTask::Doing() {
    if (!TakeTarget()) co_return;
    CharacterAnim* a = anim.Get();
    AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
    AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
    if (!attack) co_return;
    for (;;) {
        if (CheckStop() || OutOfRange(*attack)) co_return;
        MainCharacter* self = root.Get();
        a = anim.Get();
        if (!self || !a) co_return;
        // Clears any charge-up of the round before; overwriting the reference would leave that
        // effect without an owner to remove it.
        RemoveCharge();
        // The effect shows at boneVk, or at boneTay when no weapon bone is set. A None id emits
        // nothing and leaves charge_ empty.
        charge_ = engine::Ref<Item>(AttackUtil::EmitItem(self->dataSave ? self->dataSave->tu_skill_fx : ItemID::None,
                                                         BonePos(boneVk.empty() ? boneTay : boneVk)));
        PlayOnce(a, attack, 1);
        // The hit moment is three times animEvent, and the rest shrinks to match: 0.2 in a clip of
        // 1.0 gives a wait of 0.6 and a rest of 0.4.
        const float hitAt = 3 * attack->animEvent;
        const float rest = attack->duration - 3 * attack->animEvent;
        // A stop is checked at each step of this wait, so the charge-up disappears as soon as the
        // attack is called off and not at the hit moment.
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) {
            if (CheckStop()) {
                RemoveCharge();
                co_return;
            }
            co_yield std::nullopt;
        }
        if (CheckStop()) {
            RemoveCharge();
            co_return;
        }
        self = root.Get();
        MainCharacter* t = target.Get();
        if (!self || !t) co_return;
        // The bolt is placed at the target's position, not its belly, and gets the whole variant
        // through SetRoot, which is why this task never sets dmg.
        if (Item* item = AttackUtil::EmitItem(ItemID::ThorBullet, t->transform().position())) {
            if (ThorBullet* bolt = item->GetComponent<ThorBullet>())
                bolt->SetRoot(*self, *attack);
            else
                item->Kill();
        }
        AudioAssistant::PlaySound("Lightning");
        RemoveCharge();
        for (auto g = RestThenIdle(rest, idle); g.Next();) co_yield g.Current();
    }
}

void ThorAttackTask::Done() {
    HeroAttackTask::Done();
    RemoveCharge();
}

// Can be called repeatedly: an effect that already went back to its pool is no longer registered
// and is not killed again, and the reference is emptied either way.
void ThorAttackTask::RemoveCharge() {
    if (Item* c = charge_.Get(); c && c->isRegistered()) c->Kill();
    charge_.Reset();
}

}  // namespace game
