/*
 * Times the two ice effects by routines that play a clip, wait and return the item to its pool.
 * The blast looks up its victims at the strike moment, not at its start, so units that appear or
 * die in between are judged as they are then. The block can also end early through the OnKillICE
 * event, so its listener has to be added and removed in step with its use.
 */
#include "battle/attacks/SkillICE.h"

#include "battle/attacks/SkillUtil.h"
#include "battle/characters/MainCharacter.h"
#include "board/GameEvent.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace game {

// ---- blast ----

void SKill_Ice_Hit::SetData(int32_t damage) {
    dmg = damage;
    StartRoutine(Blast(true));
}

void SKill_Ice_Hit::Play() {
    // The flag passed below skips the strike altogether, so units receive no hit at all rather
    // than one of 0 damage.
    dmg = 0;
    StartRoutine(Blast(false));
}

engine::Routine SKill_Ice_Hit::Blast(bool strike) {
    if (engine::SkeletonAnimation* a = anim.Get()) {
        a->ClearTracks();
        if (engine::AnimationState* state = a->state()) state->SetAnimation(0, "Hit_skill", false);
    }
    co_await engine::WaitSeconds(kStrikeMoment);
    if (strike) {
        // Units at exactly 0 are included as written; their hit is ignored by the unit itself.
        for (MainCharacter* unit : ILiveContent::GetAll<MainCharacter>([](MainCharacter& u) {
                 return u.characterSide == CharacterSide::Enemy && u.hp() >= 0;
             }))
            unit->GetHitBySkill(dmg, AnimDirection::Len, nullptr, {});
    }
    // duration covers the whole blast: with 1 s, 0.4 s remain after the strike. One shorter than
    // the strike moment still strikes at 0.6 s and then ends at once.
    if (duration > kStrikeMoment) co_await engine::WaitSeconds(duration - kStrikeMoment);
    Kill();
}

void SKill_Ice_Hit::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(anim);
}

// ---- ice block ----

void Skill_ICE::SetData(MainCharacter& frozen, float stunDuration) {
    // Removing first keeps a block that is set up twice from being registered twice.
    GameEvent::OnKillICE.RemoveListener(this, &Skill_ICE::OnKillIce);
    GameEvent::OnKillICE.AddListener(this, &Skill_ICE::OnKillIce);
    root = engine::Ref<MainCharacter>(&frozen);
    duration = stunDuration;
    StartRoutine(Hold());
}

// Queues both clips up front and then just waits. For a stun of 2 s, Freeze_End is due 1.2 s after
// Freeze_Start begins, which leaves 0.8 s for the break.
engine::Routine Skill_ICE::Hold() {
    if (engine::SkeletonAnimation* a = anim.Get()) {
        SkillUtil::SortInFront(*a, transform().position().y);
        a->ClearTracks();
        if (engine::AnimationState* state = a->state()) {
            state->SetAnimation(0, "Freeze_Start", false);
            // A stun shorter than the break still shows the break, right after forming.
            state->AddAnimation(0, "Freeze_End", false, duration - kBreakLead);
        }
    }
    co_await engine::WaitSeconds(duration);
    Kill();
}

void Skill_ICE::OnKillIce(MainCharacter& unit) {
    // The event reports any unit's death to every listening block, so a block reacts just to its
    // own unit.
    if (isRegistered() && &unit == root.Get()) Kill();
}

void Skill_ICE::OnDespawn() {
    // Without this a pooled block would go on receiving deaths while unused.
    GameEvent::OnKillICE.RemoveListener(this, &Skill_ICE::OnKillIce);
    root.Reset();
    Item::OnDespawn();
}

void Skill_ICE::OnDestroy() {
    GameEvent::OnKillICE.RemoveListener(this, &Skill_ICE::OnKillIce);
}

void Skill_ICE::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(anim);
}

}  // namespace game
