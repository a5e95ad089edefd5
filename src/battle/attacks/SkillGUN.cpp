/*
 * Carries a shot through three stages: the gun drives up and fires, the shell climbs until it
 * meets an enemy, and its burst sends out smaller shots. Damage is handed down by SetData and the
 * two Shoot methods, and divided once, in Burst. An item must be in position before its data is
 * set where a heading or drawing order is worked out from that position, as with the gun and the
 * shell. The burst_ and spent_ flags limit a projectile to one strike per launch.
 */
#include "battle/attacks/SkillGUN.h"

#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/attacks/SkillUtil.h"
#include "battle/characters/MainCharacter.h"
#include "platform/Time.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/tween/Tweens.h"

namespace game {

namespace {

// Turns v about the z axis, counter-clockwise for positive degrees: (0, 1) turned by 90 becomes
// (-1, 0). z is kept.
engine::Vec3 Turn(engine::Vec3 v, float degrees) {
    float r = degrees * 3.14159265f / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

// ---- gun ----

void SkillGUN::SetData(int32_t damage, engine::Vec3 target, float& duration) {
    dmg = damage;
    firePos = target;
    duration = animDuration;
    StartRoutine(Run());
}

// Falls back to the gun's own position when there is no skeleton or the bone is not found, so the
// shell still has a starting point.
engine::Vec3 SkillGUN::Muzzle() const {
    if (const engine::SkeletonAnimation* a = anim.Get())
        if (auto p = a->BoneWorldPosition(boneSung)) return *p;
    return transform().position();
}

engine::Routine SkillGUN::Run() {
    // Both lengths stay 0 without a skeleton; the gun then skips the waits for its clips but still
    // fires.
    float moveTime = 0, shotTime = 0;
    if (engine::SkeletonAnimation* a = anim.Get()) {
        SkillUtil::SortInFront(*a, transform().position().y);
        moveTime = SkillUtil::ClipLength(*a, "1");
        shotTime = SkillUtil::ClipLength(*a, "2");
        if (engine::AnimationState* state = a->state()) state->SetAnimation(0, "1", true);
    }
    // The drive lasts as long as clip "1", so the gun reaches the aimed column as the clip
    // completes its first loop.
    engine::Tweens::MoveX(transform(), firePos.x, moveTime);
    co_await engine::WaitSeconds(moveTime);

    if (engine::SkeletonAnimation* a = anim.Get())
        if (engine::AnimationState* state = a->state()) state->SetAnimation(0, "2", false);
    co_await engine::WaitSeconds(kShotMoment);

    AudioAssistant::PlaySound("GUN_Shoot");
    if (Item* item = SkillUtil::Emit(ItemID::GUN_Bullet)) {
        // The shell is moved to the muzzle first because Shoot works out dir from the shell's
        // current position.
        item->transform().SetPosition(Muzzle());
        if (auto* shell = item->gameObject().GetComponent<GUN_Bullet>()) shell->Shoot(dmg, firePos);
    }
    // Waits out what is left of clip "2": a clip of 1.2 s leaves 0.475 s after the shot. A clip
    // shorter than the shot moment adds no wait.
    if (shotTime > kShotMoment) co_await engine::WaitSeconds(shotTime - kShotMoment);

    engine::Tweens::MoveX(transform(), exitX, animDuration);
    if (engine::SkeletonAnimation* a = anim.Get())
        if (engine::AnimationState* state = a->state()) state->SetAnimation(0, "1", true);
    co_await engine::WaitSeconds(moveTime);
    Kill();
}

void SkillGUN::OnDespawn() {
    // The exit tween lasts animDuration but Run returns the gun after moveTime, so a tween may
    // still be active here. It must not go on moving a gun that is used again.
    engine::Tweens::Kill(gameObject());
    Item::OnDespawn();
}

void SkillGUN::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(anim);
}

// ---- shell ----

std::vector<float> GUN_Bullet::SpreadAngles(int n) {
    std::vector<float> out;
    if (n <= 0) return out;
    // The positive side gets h shots and the rest, starting with 0, go to the other side, n in
    // total. For n = 4, h is 2 and s is 45, giving +45, +90, 0, -45. For n = 1, h is 0, so s is
    // set to 0 rather than divided by zero, and one straight shot remains.
    int h = n / 2;
    float s = h == 0 ? 0 : 90.0f / static_cast<float>(h);
    if (n > 1)
        for (int i = 1; i <= h; ++i) out.push_back(s * static_cast<float>(i));
    for (int i = 0; i < n - h; ++i) out.push_back(-s * static_cast<float>(i));
    return out;
}

void GUN_Bullet::Shoot(int32_t damage, engine::Vec3 target) {
    dmg = damage;
    // Cleared on launch, since a shell used before still has the flag set from its last strike.
    burst_ = false;
    engine::Vec3 p = transform().position();
    // Kept at full length as the heading for Burst; the tween below moves y alone, and the spread
    // shots normalise their own direction.
    dir = target - p;
    engine::Tweens::MoveY(transform(), target.y + 20, 2).OnComplete([self = engine::Ref<GUN_Bullet>(this)] {
        // Nothing in the column: the shell leaves the screen and goes back unspent.
        if (GUN_Bullet* b = self.Get(); b && b->isRegistered() && !b->burst_) b->Kill();
    });
}

void GUN_Bullet::OnTriggerEnter2D(engine::Collider2D& other) {
    if (burst_ || !isRegistered()) return;
    MainCharacter* unit = SkillUtil::EnemyOf(other);
    if (!unit || unit->hp() <= 0) return;
    // Set before the damage is dealt, so another contact during this strike cannot spend the shell
    // twice. Burst comes before Kill because it reads the shell's position, dir and dmg.
    burst_ = true;
    unit->GetHitBySkill(dmg, AnimDirection::Len, nullptr, {});
    AudioAssistant::PlaySound("GUN_Hit");
    SkillUtil::HitFx(*unit);
    Burst(*unit);
    Kill();
}

void GUN_Bullet::Burst(MainCharacter& hit) {
    if (bulletNumbers <= 0) return;
    // Whole-number division drops the remainder: 103 damage over 5 shots gives 20 each and 3 are
    // lost. The check above keeps the divisor positive.
    const int32_t share = dmg / bulletNumbers;
    const engine::Vec3 from = transform().position();
    for (float angle : SpreadAngles(bulletNumbers)) {
        Item* item = SkillUtil::Emit(ItemID::GUN_Spread_Bullet);
        // If an item cannot be emitted, the burst ends with the shots already sent.
        if (!item) return;
        item->transform().SetPosition(from);
        if (auto* shot = item->gameObject().GetComponent<GUN_Spread_Bullet>())
            shot->Shoot(share, Turn(dir, angle), &hit);
    }
}

void GUN_Bullet::OnDespawn() {
    engine::Tweens::Kill(gameObject());
    Item::OnDespawn();
}

// ---- spread shot ----

void GUN_Spread_Bullet::Shoot(int32_t damage, engine::Vec3 direction, MainCharacter* skip) {
    dmg = damage;
    spent_ = false;
    float len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Normalised so that speed means units per second whatever the length of the heading passed
    // in. A near-zero heading gives no movement.
    dir = len < 0.00001f ? engine::Vec3{} : engine::Vec3{direction.x / len, direction.y / len, direction.z / len};
    // The shots start where the shell struck, usually still touching that unit; remembering it
    // keeps them from hitting it at once.
    hitTarget = engine::Ref<MainCharacter>(skip);
    transform().SetRotation(std::atan2(dir.y, dir.x) * 180.0f / 3.14159265f);
}

void GUN_Spread_Bullet::Update() {
    if (!isRegistered()) return;
    // Scaled by frame time: at speed 20, a frame of 0.02 s moves the shot 0.4 units.
    float step = static_cast<float>(speed) * engine::Time::deltaTime();
    transform().SetPosition(transform().position() + engine::Vec3{dir.x * step, dir.y * step, dir.z * step});
}

void GUN_Spread_Bullet::OnTriggerEnter2D(engine::Collider2D& other) {
    if (spent_ || !isRegistered()) return;
    MainCharacter* unit = SkillUtil::EnemyOf(other);
    if (!unit || unit == hitTarget.Get() || unit->hp() <= 0) return;
    spent_ = true;
    unit->GetHitBySkill(dmg, AnimDirection::Len, nullptr, {});
    AudioAssistant::PlaySound("GUN_Hit");
    SkillUtil::HitFx(*unit);
    Kill();
}

void GUN_Spread_Bullet::OnDespawn() {
    // Forgets the excluded unit, so a pooled shot does not hold on to it between launches.
    hitTarget.Reset();
    Item::OnDespawn();
}

}  // namespace game
