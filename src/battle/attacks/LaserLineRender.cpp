/*
 * Runs one beam as a routine that Fire starts and End or a despawn cleans up. Fire stores the
 * shot's data and resets the rotation; Beam then repeats a cast, draw, turn or strike step once a
 * frame until the time is used up or the shooter falls. The aim is held in two parts, the fixed
 * unit vector dir and the object's rotation, and WorldDirection joins them. Beam steers by
 * changing the rotation alone, so dir stays as it was fired.
 */
#include "battle/attacks/LaserLineRender.h"

#include <cmath>

#include "battle/attacks/AttackUtil.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "platform/Time.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Layers.h"

namespace game {

namespace {
constexpr float kLaserDegToRad = 0.017453292f;
constexpr float kLaserRadToDeg = 57.29578f;

// The signed angle from a to b in degrees, in (-180, 180].
float DeltaAngle(float a, float b) {
    // fmod keeps the sign of its first argument, so d starts between -360 and 360 and one
    // correction is enough. From 170 to -170 the raw difference is -340, which becomes 20: the
    // short way round across the 180 line.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
}  // namespace

// The line renderer is translated through the remap, while the shooter and the charge effect
// belong to a single shot and are dropped.
void LaserLineRender::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(lineRenderer);
    root.Reset();
    charge_.Reset();
}

void LaserLineRender::Fire(MainCharacter& shooter, std::string hand, engine::Vec3 direction, int32_t damage,
                           float lifetime) {
    root = engine::Ref<MainCharacter>(&shooter);
    boneTay = std::move(hand);
    float len = direction.Length();
    // A direction of almost no length becomes the zero vector instead of being divided by nearly
    // zero.
    dir = len < 0.00001f ? engine::Vec3{} : direction / len;
    dmg = damage;
    duration = lifetime;
    shooterSide_ = shooter.characterSide;
    shooterImpact_ = shooter.dataSave ? shooter.dataSave->bulletDestroy : ItemID::None;
    // WorldDirection adds the rotation to dir, so a turn left over from an earlier shot would bend
    // this one. The old routine is stopped before the new one starts, or two beams would count
    // down the same duration.
    transform().SetRotation(0);
    StopRoutine(beam_);
    beam_ = StartRoutine(Beam());
}

// A plain rotation about z: dir (1, 0) with the object at 90 degrees gives (0, 1). The result is
// flat, whatever z dir has.
engine::Vec3 LaserLineRender::WorldDirection() const {
    const float r = transform().rotation() * kLaserDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {dir.x * c - dir.y * s, dir.x * s + dir.y * c, 0};
}

engine::Routine LaserLineRender::Beam() {
    if (MainCharacter* shooter = root.Get()) {
        const engine::Vec3 hand =
            shooter->anim ? shooter->anim->GetBonePos(boneTay) : shooter->transform().position();
        // The hand's position is read once here; the effect is remembered in charge_ so that End
        // or OnDespawn can remove it with the beam.
        charge_ = engine::Ref<Item>(
            AttackUtil::EmitItem(shooter->dataSave ? shooter->dataSave->tu_skill_fx : ItemID::None, hand));
    }
    // Must be taken before the loop, which counts duration down. With a lifetime of 3 s the
    // cooldown is 1 s, and as tick starts at 0, a beam resting on one sturdy unit strikes at about
    // 0, 1 and 2 s.
    hitCoolDown = duration / 3;
    float tick = 0;
    const uint32_t mask = engine::Layers::Mask(AttackUtil::UnitLayer(AttackUtil::Opponent(shooterSide_)));
    engine::LineRenderer* line = lineRenderer.Get();
    if (line) {
        line->SetEnabled(true);
        line->SetPositionCount(2);
    }
    while (duration > 0) {
        MainCharacter* shooter = root.Get();
        // The shooter is looked up again after each wait, since it may have died or gone in
        // between; the beam does not outlive it.
        if (!shooter || shooter->hp() <= 0) {
            End();
            co_return;
        }
        const engine::Vec3 from = transform().position();
        const engine::Vec3 d = WorldDirection();
        engine::RaycastHit2D hit = engine::Physics2D::Raycast({from.x, from.y}, {d.x, d.y}, 100, mask);
        // A collider without a MainCharacter on its own object counts as a miss, so the beam keeps
        // turning.
        MainCharacter* hitUnit = hit ? hit.collider->gameObject().GetComponent<MainCharacter>() : nullptr;

        if (!hitUnit) {
            if (line) {
                line->SetPosition(0, from);
                line->SetPosition(1, from + d * 20);
            }
            // The beam's own target: the nearest living opponent (only needed while it misses).
            MainCharacter* aim = AttackUtil::NearestLiving(AttackUtil::Opponent(shooterSide_), from);
            if (aim) {
                // Turn so that the beam's direction swings towards the target's belly.
                const engine::Vec3 to = AttackUtil::Belly(*aim) - from;
                const float goal = std::atan2(to.y, to.x) * kLaserRadToDeg;
                const float now = std::atan2(d.y, d.x) * kLaserRadToDeg;
                const float delta = DeltaAngle(now, goal);
                const float maxStep = turnSpeed * engine::Time::deltaTime();
                // The step is capped by frame time: at turnSpeed 10 and a frame of 0.02 s it is at
                // most 0.2 degrees. A smaller gap is closed exactly, which keeps the beam from
                // swinging back and forth over its goal.
                const float step = std::fabs(delta) <= maxStep ? delta : (delta > 0 ? maxStep : -maxStep);
                transform().SetRotation(transform().rotation() + step);
            }
        } else {
            const engine::Vec3 belly = AttackUtil::Belly(*hitUnit);
            if (line) {
                line->SetPosition(0, from);
                // The line keeps to the beam's direction and takes just its length from the belly,
                // so its end may lie beside the belly when the ray meets the unit off centre.
                line->SetPosition(1, from + d * AttackUtil::Distance(belly, from));
            }
            if (tick <= 0) {
                hitUnit->GetHit(shooter, dmg, AnimDirection::Xuong, nullptr, {});
                AttackUtil::EmitItem(shooterImpact_, belly);
                if (hitUnit->hp() <= 0) {
                    // Neither duration nor tick runs down during this pause, so a kill stretches
                    // the beam's real time by 0.15 s. The line keeps its last shape meanwhile.
                    const double until = engine::Time::timeAsDouble() + 0.15;
                    while (engine::Time::timeAsDouble() < until) co_await engine::NextFrame();
                    tick = 0;
                } else {
                    tick = hitCoolDown;
                }
            }
        }
        const float dt = engine::Time::deltaTime();
        duration -= dt;
        tick -= dt;
        co_await engine::NextFrame();
    }
    End();
}

// Shared ending for a spent beam and a fallen shooter. The registration checks keep an item that
// has already left the board from being killed a second time.
void LaserLineRender::End() {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->SetEnabled(false);
    if (Item* c = charge_.Get(); c && c->isRegistered()) c->Kill();
    charge_.Reset();
    if (isRegistered()) Kill();
}

void LaserLineRender::OnDespawn() {
    // Covers a beam that is removed without passing through End; after End, charge_ is already
    // empty and this does nothing.
    if (Item* c = charge_.Get(); c && c->isRegistered()) c->Kill();
    charge_.Reset();
    root.Reset();
    Item::OnDespawn();
}

}  // namespace game
