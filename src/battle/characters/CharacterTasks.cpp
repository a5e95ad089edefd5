/*
 * Runs a unit's behaviours as generators that do a little work, yield a frame and go on. Rotation
 * tasks look up a target, walk to it, strike, hop or idle, while triggered ones play out a hit, a
 * stun, a death or a victory. After a yield the unit, its animator and its target are fetched
 * again from their Refs, since they may be gone by then. Walking units also share state: the spot
 * a move task holds is read by allies choosing theirs. Whatever must be undone on pre-emption
 * belongs in Done, because a generator that is cut short does not reach its last lines.
 */
#include "battle/characters/CharacterTasks.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/attacks/AttackUtil.h"
#include "battle/attacks/Bullet.h"
#include "battle/attacks/SkillICE.h"
#include "battle/attacks/StraightShot.h"
#include "battle/characters/BaseCharacterController.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "board/ItemType.h"
#include "core/Content.h"
#include "platform/Random.h"
#include "platform/scene/CachedCast.h"
#include "platform/Time.h"

namespace game {

namespace {

using State = BaseCharacter::State;

// A live copy of the effect template with that id, or null when the content has none (an effect
// that is not authored shows nothing).
Item* EmitEffect(ItemID id) {
    if (id == ItemID::None) return nullptr;
    Item* tmpl = Content::GetPrefab<Item>([id](Item& i) { return i.id == id; });
    if (!tmpl) return nullptr;
    // A template that fails to emit counts as a missing effect, so callers need just one null
    // test.
    try {
        return Content::Emit<Item>(tmpl);
    } catch (const ContentError&) {
        return nullptr;
    }
}

float Dist3(engine::Vec3 a, engine::Vec3 b) {
    engine::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Limits x and y only; z passes through unchanged.
engine::Vec3 ClampToBattlefield(engine::Vec3 p) {
    p.x = std::clamp(p.x, BattleContext::minX, BattleContext::maxX);
    p.y = std::clamp(p.y, BattleContext::minY, BattleContext::maxY);
    return p;
}

// The lower a unit stands, the higher its order: y = 2 gives 180, y = 1.5 gives 185. The cast
// drops fractions, so units less than 0.1 apart in height can share an order.
int SortingOrderAt(float y) {
    return static_cast<int>((20 - y) * 10);
}

}  // namespace

// ---- wait for start ----

engine::Generator<TaskYield> CharacterWaitForStart::Doing() {
    if (!BattleContext::skillsShown) co_return;
    // The wait is one second longer when there is no skill other than ice.
    float w = BattleContext::hasNonIceSkill ? BattleContext::waitDuration : BattleContext::waitDuration + 1;
    // The time left is tested only between idles, so the wait is rounded up to whole ones: with w
    // = 2 and an idle of 0.8 s, three rounds run and the task ends after about 2.4 s.
    while (w >= 0) {
        CharacterAnim* a = anim.Get();
        AnimData* idle = a ? a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1) : nullptr;
        if (!idle) co_return;
        a->PlayAnim(*idle, false, 1, true);
        // At least one frame per round, so an idle of no length cannot spin.
        auto wait = WaitFor(idle->duration);
        do {
            co_yield std::nullopt;
            w -= engine::Time::deltaTime();
        } while (wait.KeepWaiting());
    }
}

// ---- idle ----

engine::Generator<TaskYield> CharacterIdleTask::Doing() {
    // Yielding first makes the task last a frame even when one of the exits below is taken.
    co_yield std::nullopt;
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self || !a || target) co_return;
    if (self->GetState() == State::Win || self->GetState() == State::Lose) co_return;
    Direction facing = a->direction();
    if (facing == Direction::Len || facing == Direction::Xuong) {
        AnimDirection d = facing == Direction::Len ? AnimDirection::Len : AnimDirection::Xuong;
        if (AnimData* idle = a->GetAnimData(AnimID::Idle, d, 1)) a->PlayAnim(*idle, true, 1, true);
    } else if (a->curAnimID != AnimID::Idle) {
        // Units face left or right: they show the up-facing idle, left running once started.
        if (AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1))
            a->PlayAnim(*idle, true, 1, true);
    }
}

// ---- move ----

engine::Generator<TaskYield> CharacterMoveTask::Doing() {
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self || !a || ItemType::IsRange(self->id)) co_return;
    AnimData* attack = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
    if (!attack) co_return;
    // The spot lies half a unit inside the attack range because the walk may stop up to 0.5 short
    // of it. With a range of 1.5 the spot is 1.0 from the target, so the unit stops at most 1.5
    // away on the plane, still in reach.
    const float standOff = attack->attackRange - 0.5f;
    SetTarget(GetTarget());
    if (!target) co_return;
    if (AnimData* run = a->GetAnimData(AnimID::Run, AnimDirection::Len, 1)) a->PlayAnim(*run, true, 1, true);
    // Drawn once per walk, so units stop at slightly different heights. Draws above 0.5 change
    // nothing, as the distance test already limits the height gap to 0.5.
    const float tolerance = engine::Random::Range(0.1f, 1.0f);
    // Chosen once and kept relative to the target, so the destination follows a target that moves.
    // Storing it in the field is what reserves it: allies read it in ChooseSpot.
    spot = ChooseSpot(*self, *target, standOff);
    bool first = true;
    for (;;) {
        self = root.Get();
        a = anim.Get();
        MainCharacter* t = target.Get();
        if (!self || !a || !t || t->hp() <= 0) co_return;
        engine::Transform& tf = self->transform();
        engine::Vec3 pos = tf.position();
        engine::Vec3 tp = t->transform().position();
        engine::Vec3 dest = ClampToBattlefield({tp.x + spot->x, tp.y + spot->y, pos.z});
        // The first round skips the arrival test, so a unit already in place still takes one step
        // and one frame.
        if (!first && Dist3(pos, dest) <= 0.5f && std::fabs(pos.y - dest.y) <= tolerance) co_return;
        first = false;
        a->SetDirection(pos.x > tp.x ? Direction::Left : Direction::Right);
        float dist = Dist3(pos, dest);
        float step = moveSpeed * engine::Time::deltaTime();
        // Lands exactly on the destination once a step would reach it, which prevents overshoot
        // and a division by zero. At speed 3 and a frame of 0.02 s the step is 0.06, so from 0.6
        // away the unit covers a tenth of the way.
        engine::Vec3 next = dist <= step || dist <= 0 ? dest : pos + (dest - pos) * (step / dist);
        tf.SetPosition(ClampToBattlefield(next));
        a->SetSortingOrder(SortingOrderAt(next.y));
        co_yield std::nullopt;
    }
}

void CharacterMoveTask::Done() {
    CharacterTask::Done();
    // Frees the spot on a normal end and on pre-emption alike; from here on allies count the
    // ground this unit stands on.
    spot.reset();
}

engine::Vec3 CharacterMoveTask::ChooseSpot(const MainCharacter& self, const MainCharacter& t, float standOff) {
    const engine::Vec3 tp = t.transform().position();
    // A unit at the same x as the target counts as being on its left.
    const float nearSide = self.transform().position().x > tp.x ? 1.0f : -1.0f;
    std::vector<engine::Vec3> held;
    ILiveContent::all().ForEach([&](ILiveContent* live) {
        if (!live->IsAlive()) return;
        MainCharacter* u = engine::CachedCast<MainCharacter>(live);
        if (!u || u == &self || u->characterSide != self.characterSide || u->hp() <= 0 ||
            !u->gameObject().activeInHierarchy())
            return;
        engine::Vec3 p = u->transform().position();
        // A planned spot counts only while the ally's current task is a move towards the same
        // target. The spot is clamped like the real destination, so the gaps are measured from
        // where the ally will end up.
        if (const BaseCharacterController* c = u->GetModule<BaseCharacterController>())
            if (const auto* m = dynamic_cast<const CharacterMoveTask*>(c->curTask.Get());
                m && m->spot && m->target.Get() == &t)
                p = ClampToBattlefield(tp + *m->spot);
        held.push_back(p);
    });
    const engine::Vec3 level{nearSide * standOff, 0, 0};
    engine::Vec3 best = level;
    float bestGap = -1;
    // Tries all the angles on the unit's own side before crossing to the far side.
    for (float sideSign : {nearSide, -nearSide}) {
        for (float deg : kSpotAngles) {
            const float rad = deg * 3.14159265f / 180;
            // With a stand-off of 1, 40 degrees gives an offset of about 0.77 across and 0.64 up,
            // and -40 its mirror below.
            const engine::Vec3 off{sideSign * standOff * std::cos(rad), standOff * std::sin(rad), 0};
            const engine::Vec3 at = ClampToBattlefield(tp + off);
            // A spot past the battlefield's edge would be squeezed onto another one; the level
            // spot stays the fallback it always was.
            const bool isLevel = sideSign == nearSide && deg == 0;
            if (!isLevel && Dist3(at, tp + off) > 1e-3f) continue;
            // With no allies the gap stays infinite, so the level spot on the near side is
            // returned at once.
            float gap = INFINITY;
            for (const engine::Vec3& h : held) gap = std::min(gap, Dist3({at.x, at.y, 0}, {h.x, h.y, 0}));
            // At a stand-off of 1, an ally on the level spot is about 0.68 from the 40 degree
            // spot, which therefore still counts as free.
            if (gap >= kSpotSpacing) return off;
            // The strict comparison keeps the earlier spot on a tie; starting from -1 lets the
            // level spot, tried first, always set the fallback.
            if (gap > bestGap) {
                bestGap = gap;
                best = off;
            }
        }
    }
    return best;
}

// ---- attack ----

engine::Generator<TaskYield> CharacterAttackTask::Doing() {
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self || !a || !self->data) co_return;
    // The target is picked once and kept for the whole run. The loop strikes it again and again
    // until CheckStop ends it or the target is gone or out of range.
    SetTarget(GetTarget());
    MainCharacter* t = target.Get();
    if (!t) co_return;
    a->SetDirection(self->transform().position().x > t->transform().position().x ? Direction::Left
                                                                                 : Direction::Right);
    const AnimInfo* info = self->data->GetAnimInfo(AnimID::Attack);
    const AnimData* firstVariant = info && !info->animDatas.empty() ? &info->animDatas.front() : nullptr;
    const bool ranged = ItemType::IsRange(self->id);
    for (;;) {
        if (CheckStop()) co_return;
        self = root.Get();
        a = anim.Get();
        if (!self || !a) co_return;
        AnimData* variant = a->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
        AnimData* idle = a->GetAnimData(AnimID::Idle, AnimDirection::Len, 1);
        if (!variant) co_return;
        // Kept in the field because a shot lands later: OnHit reads the value held at that moment.
        dmg = variant->dmg;
        t = target.Get();
        // The range is that of the variant just fetched, so it is tested anew before each strike.
        if (!t || Dist3(self->transform().position(), t->transform().position()) > variant->attackRange)
            co_return;
        a->PlayAnim(*variant, false, ranged ? 0.5f : 1.0f, true);
        Item* charge = EmitEffect(self->data->tu_skill_fx);
        // Held as a Ref, since the effect may go away by itself during the wind-up.
        engine::Ref<Item> chargeRef(charge);
        if (charge) charge->transform().SetPosition(a->GetBonePos(boneTu.empty() ? boneTay : boneTu));
        // Ranged units play the clip at half speed, so its event comes twice as late. With an
        // event at 0.3 s in a clip of 1 s, melee hits at 0.3 and rests 0.7, while a ranged unit
        // fires at 0.6 and rests 0.4.
        const float hitAt = ranged ? 2 * variant->animEvent : variant->animEvent;
        const float rest =
            ranged ? variant->duration - 2 * variant->animEvent : variant->duration - variant->animEvent;
        const bool fromLowHand = variant == firstVariant;
        const AnimDirection hitDirection = variant->direction;
        for (auto w = WaitFor(hitAt); w.KeepWaiting();) co_yield std::nullopt;
        // Removed before the stop test, so the charge also disappears when the strike is called
        // off.
        if (Item* c = chargeRef.Get()) c->Kill();
        if (CheckStop()) co_return;
        self = root.Get();
        a = anim.Get();
        t = target.Get();
        if (!self || !a || !t) co_return;
        if (!ranged) {
            t->GetHit(self, dmg, hitDirection, nullptr, {});
        } else {
            engine::Vec3 from = a->GetBonePos(fromLowHand ? boneTayXuong : boneTay);
            // The shot can outlive this task; the Ref turns a late hit into nothing instead of a
            // call on a dead object.
            engine::Ref<CharacterAttackTask> task(this);
            auto onHit = [task](MainCharacter& hit) {
                if (CharacterAttackTask* owner = task.Get()) owner->OnHit(hit);
            };
            ItemID shotID = self->dataSave ? self->dataSave->bulletID : ItemID::None;
            if (Bullet* shot = AttackUtil::EmitAs<Bullet>(shotID, from)) {
                shot->Fire(*self, AttackUtil::Belly(*t) - from, onHit, nullptr, t);
            } else {
                // A unit whose projectile is not authored still shoots: a plain homing shot.
                StraightShot::Fire(self->data->bulletID, from, *t, onHit);
            }
            AudioAssistant::PlaySound("Shoot");
        }
        // An event past the middle of a ranged clip makes the rest negative; there is then no
        // pause before the idle.
        if (rest > 0)
            for (auto w = WaitFor(rest); w.KeepWaiting();) co_yield std::nullopt;
        a = anim.Get();
        if (a && idle) {
            // One idle separates the strikes: a clip of 1 s and an idle of 0.8 s give a strike
            // about every 1.8 s.
            a->PlayAnim(*idle, false, 1, true);
            for (auto w = WaitFor(idle->duration); w.KeepWaiting();) co_yield std::nullopt;
        }
    }
}

void CharacterAttackTask::OnHit(MainCharacter& hitCharacter) {
    // A unit that is already dying takes no further hit from a shot still in flight.
    if (hitCharacter.GetState() == State::Die) return;
    hitCharacter.GetHit(root.Get(), dmg, AnimDirection::Xuong, nullptr, {});
}

// ---- hit ----

engine::Generator<TaskYield> CharacterHitTask::Doing() {
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self || !a) co_return;
    a->SetDirection(self->hitDirection);
    AnimData* hit = a->PlayAnim(AnimID::Hit, false, 1, 0, true);
    if (!hit) co_return;
    for (auto w = WaitFor(hit->duration); w.KeepWaiting();) co_yield std::nullopt;
}

// ---- stun ----

engine::Generator<TaskYield> CharacterStunTask::Doing() {
    MainCharacter* self = root.Get();
    CharacterAnim* a = anim.Get();
    if (!self || !a) co_return;
    // The ice block keeps its own time and goes back by itself (at once when the unit dies).
    if (Item* i = EmitEffect(ItemID::ICE)) {
        // As a child of the unit, the block moves along with it; scale and position are then set
        // afresh because the effect is a reused object.
        i->transform().SetParent(&self->transform(), false);
        i->transform().SetLocalScale({1, 1, 1});
        i->transform().SetPosition(self->transform().position());
        if (auto* ice = i->gameObject().GetComponent<Skill_ICE>()) ice->SetData(*self, stunDuration);
    }
    // Only the animation slows to a tenth; the wait below runs on game time and keeps its full
    // length.
    a->SetTimeScale(0.1f);
    for (auto w = WaitFor(stunDuration); w.KeepWaiting();) co_yield std::nullopt;
    if (CharacterAnim* now = anim.Get()) now->SetTimeScale(1);
}

void CharacterStunTask::Done() {
    CharacterTask::Done();
    if (CharacterAnim* a = anim.Get()) a->SetTimeScale(1);
}

// ---- die ----

void CharacterDieTask::Setup(MainCharacter& owner) {
    CharacterTask::Setup(owner);
    // The unit is pooled, so each new life must be allowed its own return.
    returned_ = false;
}

engine::Generator<TaskYield> CharacterDieTask::Doing() {
    CharacterAnim* a = anim.Get();
    float duration = 0;
    if (a) {
        if (AnimData* d = a->GetAnimData(AnimID::Die, AnimDirection::Len, 1)) {
            a->PlayAnim(*d, false, 1, true);
            animData = d;
            duration = d->duration;
        }
        // Puts the body below living units, whose order is above 0 while they stand well under y =
        // 20.
        a->SetSortingOrder(0);
    }
    AudioAssistant::PlaySound("Death");
    for (auto w = WaitFor(duration); w.KeepWaiting();) co_yield std::nullopt;
}

void CharacterDieTask::Done() {
    CharacterTask::Done();
    if (returned_) return;
    // Set before Kill, so a second Done, even one reached from within Kill, returns without
    // releasing the unit again.
    returned_ = true;
    if (MainCharacter* self = root.Get()) self->Kill();
}

// ---- end game ----

engine::Generator<TaskYield> CharacterEndGameTask::Doing() {
    CharacterAnim* a = anim.Get();
    AnimInfo* info = a ? a->GetAnimInfo(AnimID::Victory, 1) : nullptr;
    // Also protects the random pick below, which needs at least one variant.
    if (!info || info->animDatas.empty()) co_return;
    AnimData& v = info->animDatas[engine::Random::Range(0, static_cast<int>(info->animDatas.size()))];
    a->PlayAnim(v, true, 1, true);
    for (auto w = WaitFor(v.duration); w.KeepWaiting();) co_yield std::nullopt;
}

// ---- blink and return ----

engine::Generator<TaskYield> CharacterTocBienTask::Doing() {
    co_yield std::nullopt;
    MainCharacter* self = root.Get();
    // With nobody left to fight the unit holds its ground: hop after hop would wander it off.
    if (!self || !GetTarget()) co_return;
    int n = engine::Random::Range(0, 100);
    float r = engine::Random::Range(0.1f, 0.5f);
    float dx = engine::Random::Range(-0.5f, 0.5f);
    engine::Vec3 p = self->transform().position();
    // The hop is y plus 0.1 to 0.5, so 0.4 to 0.8 with the default. From p.y = 1 and r = 0.2 the
    // unit lands at 1.5 or 0.5.
    float ny = n <= 50 ? p.y + y + r : p.y - y - r;
    // A hop never leaves the battlefield.
    self->transform().SetPosition(ClampToBattlefield({p.x + dx, ny, 0}));
}

// Moves nothing; it just takes up one frame of the rotation.
engine::Generator<TaskYield> CharacterReturnTask::Doing() {
    co_yield std::nullopt;
}

}  // namespace game
