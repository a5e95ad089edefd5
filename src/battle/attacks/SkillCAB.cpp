/*
 * Drives one run of the vehicle as a timed routine, while damage comes separately from trigger
 * contacts along the way. SetData must come after the vehicle is placed, because Run takes its
 * drawing order from the current y. The damage is stored before the routine starts, ready for the
 * first contact.
 */
#include "battle/attacks/SkillCAB.h"

#include "audio/AudioAssistant.h"
#include "battle/attacks/SkillUtil.h"
#include "battle/characters/MainCharacter.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/tween/Tweens.h"

namespace game {

void SkillCAB::SetData(int32_t damage, float& duration) {
    dmg = damage;
    duration = animDuration;
    StartRoutine(Run());
}

engine::Routine SkillCAB::Run() {
    if (engine::SkeletonAnimation* a = anim.Get()) {
        SkillUtil::SortInFront(*a, transform().position().y);
        a->ClearTracks();
        if (engine::AnimationState* state = a->state()) state->SetAnimation(0, "animation", true);
    }
    // The roll-in takes half of the one-second wait, so it is over before the second MoveX starts
    // and the two tweens do not compete for x.
    engine::Tweens::MoveX(transform(), stopX, 0.5f);
    AudioAssistant::PlaySound("CAB_Beep");
    co_await engine::WaitSeconds(1);
    engine::Tweens::MoveX(transform(), exitX, animDuration);
    AudioAssistant::PlaySound("CAB_Run");
    co_await engine::WaitSeconds(animDuration);
    Kill();
}

void SkillCAB::OnTriggerEnter2D(engine::Collider2D& other) {
    // Contacts reported after the vehicle has left the board are ignored, and so are units already
    // at 0 hp, which would otherwise be struck while falling.
    if (!isRegistered()) return;
    MainCharacter* unit = SkillUtil::EnemyOf(other);
    if (!unit || unit->hp() <= 0) return;
    unit->GetHitBySkill(dmg, AnimDirection::Len, nullptr, {});
    SkillUtil::HitFx(*unit);
}

void SkillCAB::OnDespawn() {
    // Pooling does not stop tweens: a reused vehicle must not keep the last run's moves.
    engine::Tweens::Kill(gameObject());
    Item::OnDespawn();
}

void SkillCAB::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(anim);
}

}  // namespace game
