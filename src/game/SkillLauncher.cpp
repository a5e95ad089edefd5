/*
 * Chooses targets and places the skill objects at the start of a battle. LaunchSkills refits the
 * placement to the board, then makes the CAB, GUN and BALL launches within the same call, while
 * the ICE routine carries on over later frames. Each skill asks Damage for its amount, and no
 * amount means no launch. The three direct launches hand waitDuration to their skill object
 * through SetData; the ICE routine does not receive it.
 */
#include "game/SkillLauncher.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/attacks/AttackUtil.h"
#include "battle/attacks/SkillCAB.h"
#include "battle/attacks/SkillGUN.h"
#include "battle/attacks/SkillICE.h"
#include "battle/attacks/SkillUtil.h"
#include "battle/attacks/Skill_BALL.h"
#include "battle/characters/BaseCharacterController.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/MainCharacter.h"
#include "board/Slot.h"
#include "platform/Random.h"
#include "profile/User.h"

namespace game {

namespace {

// Empty when the unit has no slot or the slot has no position. Such a unit neither has mates nor
// counts as one, though RandomOf can still draw it.
std::optional<int2> Cell(const MainCharacter& unit) {
    const Slot* s = unit.slot.Get();
    return s ? s->position() : std::nullopt;
}

// Every enemy standing with a mate (same row, or same column), once per mate, in list order.
std::vector<std::pair<MainCharacter*, int2>> Mates(const std::vector<MainCharacter*>& enemies, bool row) {
    std::vector<std::pair<MainCharacter*, int2>> out;
    for (MainCharacter* e : enemies) {
        auto ce = Cell(*e);
        if (!ce) continue;
        // The mate f is stored, not e, so each member of a pair enters through the other. With
        // A(2,5), B(4,5) and C(4,7), rows give B, A and columns give C, B. In a row of three each
        // unit appears twice.
        for (MainCharacter* f : enemies) {
            if (f == e) continue;
            auto cf = Cell(*f);
            if (cf && (row ? cf->y == ce->y : cf->x == ce->x)) out.emplace_back(f, *cf);
        }
    }
    return out;
}

MainCharacter* Lowest(const std::vector<std::pair<MainCharacter*, int2>>& candidates, bool byColumn) {
    MainCharacter* best = nullptr;
    int bestValue = 0;
    for (const auto& [unit, cell] : candidates) {
        int v = byColumn ? cell.x : cell.y;
        // The strict comparison keeps the earliest candidate on a tie, so repeated entries from
        // Mates change nothing. An empty list leaves best null, which sends the caller to a random
        // enemy.
        if (!best || v < bestValue) {
            best = unit;
            bestValue = v;
        }
    }
    return best;
}

MainCharacter* RandomOf(const std::vector<MainCharacter*>& enemies) {
    if (enemies.empty()) return nullptr;
    // Relies on the integer Range leaving out its upper bound: three enemies give an index of 0 to
    // 2.
    return enemies[engine::Random::Range(0, static_cast<int>(enemies.size()))];
}

// The bone's position when the unit has one, else the unit's own origin, so callers get a usable
// point either way.
engine::Vec3 Belly(const MainCharacter& unit) {
    const engine::SceneObject* b = unit.boneBung.Get();
    return b ? b->transform().position() : unit.transform().position();
}

}  // namespace

SkillLauncher::Placement SkillLauncher::Placement::ForBattlefield(float minX, float maxX, float minY, float maxY) {
    // The source values come from a fresh default, not from the current placement, so refitting
    // for every battle does not scale them twice.
    const Placement ref;
    constexpr float refMinX = -0.6f, refMaxX = 7, refMinY = 0, refMaxY = 9;
    // A linear map that also carries points outside the board. On a board x -0.6 .. 14.6, sx is
    // 15.2 / 7.6 = 2, so cabStopX -1.2, which is 0.6 left of the edge, becomes -0.6 - 1.2 = -1.8.
    // Depth is left as it is.
    const float sx = (maxX - minX) / (refMaxX - refMinX);
    const float sy = (maxY - minY) / (refMaxY - refMinY);
    auto X = [&](float x) { return minX + (x - refMinX) * sx; };
    auto Y = [&](float y) { return minY + (y - refMinY) * sy; };
    auto P = [&](engine::Vec3 p) { return engine::Vec3{X(p.x), Y(p.y), p.z}; };
    // Each field has to be copied below; a new one left out would keep its reference value on
    // every board.
    Placement out;
    out.cabStartX = X(ref.cabStartX);
    out.cabStopX = X(ref.cabStopX);
    out.exitX = X(ref.exitX);
    out.gunStart = P(ref.gunStart);
    out.ballFromLeft = P(ref.ballFromLeft);
    out.ballFromRight = P(ref.ballFromRight);
    out.ballRightX = X(ref.ballRightX);
    out.ballLeftX = X(ref.ballLeftX);
    out.ballAimMinY = Y(ref.ballAimMinY);
    out.ballAimMaxY = Y(ref.ballAimMaxY);
    out.iceBlast = P(ref.iceBlast);
    return out;
}

MainCharacter* SkillLauncher::RowTarget(const std::vector<MainCharacter*>& enemies) {
    return Lowest(Mates(enemies, true), true);
}

MainCharacter* SkillLauncher::ColumnTarget(const std::vector<MainCharacter*>& enemies) {
    return Lowest(Mates(enemies, false), false);
}

// When set, skillDamage replaces the profile entirely, the unlocked check included. Callers test
// whether a value is present, not its size, so a damage of 0 still launches.
std::optional<int32_t> SkillLauncher::Damage(ItemID id) const {
    if (skillDamage) return skillDamage(id);
    const UserSkill* s = User::Instance().GetSkill(id);
    if (!s || !s->unlocked) return std::nullopt;
    return User::GetSkillDmg(*s);
}

void SkillLauncher::LaunchSkills(float& waitDuration) {
    // Overwrites the whole placement, so values set by hand before this call are lost.
    // BattleContext must already hold the bounds of the new battlefield.
    placement = Placement::ForBattlefield(BattleContext::minX, BattleContext::maxX, BattleContext::minY,
                                          BattleContext::maxY);
    if (Damage(ItemID::CAB)) PlaySkillCAB(ItemID::CAB, waitDuration);
    if (Damage(ItemID::GUN)) PlaySkillGUN(ItemID::GUN, waitDuration);
    // Started without a check, because the routine asks for the ICE damage itself once the second
    // has passed.
    StartRoutine(WaitForStart(1.0f));
    if (Damage(ItemID::BALL)) PlaySkillBALL(ItemID::BALL, waitDuration);
}

bool SkillLauncher::PlaySkillCAB(ItemID skillID, float& waitDuration) {
    auto dmg = Damage(skillID);
    auto enemies = SkillUtil::LiveEnemies();
    MainCharacter* target = RowTarget(enemies);
    if (!target) target = RandomOf(enemies);
    // Both checks come before Emit, so a refused launch leaves no skill object behind.
    if (!target || !dmg) return false;
    auto* cab = AttackUtil::Take<SkillCAB>(SkillUtil::Emit(skillID));
    if (!cab) return false;
    // Only the target's height is used: the vehicle starts off the board's left side on that row.
    cab->transform().SetPosition({placement.cabStartX, target->transform().position().y, 0});
    cab->stopX = placement.cabStopX;
    cab->exitX = placement.exitX;
    cab->SetData(*dmg, waitDuration);
    return true;
}

bool SkillLauncher::PlaySkillGUN(ItemID skillID, float& waitDuration) {
    auto dmg = Damage(skillID);
    auto enemies = SkillUtil::LiveEnemies();
    MainCharacter* target = ColumnTarget(enemies);
    if (!target) target = RandomOf(enemies);
    if (!target || !dmg) return false;
    auto* gun = AttackUtil::Take<SkillGUN>(SkillUtil::Emit(skillID));
    if (!gun) return false;
    gun->transform().SetPosition(placement.gunStart);
    gun->exitX = placement.exitX;
    // The aim is a point taken at launch, not a reference to the unit.
    gun->SetData(*dmg, Belly(*target), waitDuration);
    return true;
}

bool SkillLauncher::PlaySkillBALL(ItemID skillID, float& waitDuration) {
    auto dmg = Damage(skillID);
    // Enemies are not consulted here, so the ball launches even when none stand.
    if (!dmg) return false;
    const Placement& at = placement;
    int a = engine::Random::Range(0, 100);
    float y = engine::Random::Range(at.ballAimMinY, at.ballAimMaxY);
    // An existing arena is kept with its own walls. On the reference board a new one starts at
    // (-1, -1), is 7.8 + 1 = 8.8 wide and reaches up to max(10, 6.5) = 10, so it is 11 high.
    if (!SkillArena::Find()) {
        const float bottom = BattleContext::minY - 1;
        const float top = std::max(BattleContext::maxY + 1, at.ballAimMaxY + 0.5f);
        SkillArena::Create({at.ballLeftX, bottom, at.ballRightX - at.ballLeftX, top - bottom});
    }
    auto* ball = AttackUtil::Take<Skill_BALL>(SkillUtil::Emit(skillID));
    if (!ball) return false;
    // The draw gives 0 to 99, and 51 of those values start the ball on the left.
    const bool fromLeft = a <= 50;
    ball->transform().SetPosition(fromLeft ? at.ballFromLeft : at.ballFromRight);
    ball->SetData(*dmg, fromLeft ? engine::Vec3{at.ballRightX, y, 0} : engine::Vec3{at.ballLeftX, y, 0}, waitDuration);
    return true;
}

engine::Routine SkillLauncher::WaitForStart(float duration) {
    co_await engine::WaitSeconds(duration);
    // Read after the wait, so the state at that moment decides; the amount then stays fixed for
    // all the hits.
    auto dmg = Damage(ItemID::ICE);
    if (!dmg) co_return;
    AudioAssistant::PlaySound("Wind");
    // The list is taken now: units that die during the waits below stay in it.
    std::vector<engine::Ref<MainCharacter>> struck;
    // Inverted infinite bounds let the first enemy set both corners. Bellies at (2,5) and (6,8)
    // give the centre (4, 6.5). With no enemies the bounds stay infinite, so the empty case must
    // use placement.iceBlast instead.
    engine::Vec3 lo{INFINITY, INFINITY, 0}, hi{-INFINITY, -INFINITY, 0};
    for (MainCharacter* e : SkillUtil::LiveEnemies()) {
        struck.emplace_back(e);
        engine::Vec3 p = Belly(*e);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
    }
    if (Item* item = SkillUtil::Emit(ItemID::Skill_ICE_Hit)) {
        // The blast art is centred on its object: it goes over the middle of the enemies.
        item->transform().SetPosition(struck.empty() ? placement.iceBlast
                                                     : engine::Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0});
        if (auto* blast = item->gameObject().GetComponent<SKill_Ice_Hit>()) blast->Play();
    }
    co_await engine::WaitSeconds(0.25f);

    // The routine has been suspended since the list was taken, so each reference is resolved
    // again, and units that are gone or no longer registered are passed over.
    for (const auto& r : struck)
        if (MainCharacter* u = r.Get(); u && u->isRegistered()) u->GetHitBySkill(*dmg, AnimDirection::Len, nullptr, {});
    co_await engine::WaitSeconds(0.6f);

    const int a = static_cast<int>(struck.size());
    std::vector<int> picked;
    // Draws until enough different indices are found. At most half are wanted, so more than half
    // are still free at each draw and repeats stay few. Five struck units give two stuns; zero or
    // one gives none, and Range is not called.
    while (static_cast<int>(picked.size()) < StunCount(a)) {
        int i = engine::Random::Range(0, a);
        if (std::find(picked.begin(), picked.end(), i) == picked.end()) picked.push_back(i);
    }
    AudioAssistant::PlaySound("ICE");
    for (int i : picked) {
        MainCharacter* u = struck[i].Get();
        // A picked unit that has gone is skipped without a replacement, so fewer units than
        // StunCount may be stunned.
        if (!u || !u->isRegistered()) continue;
        auto* controller = u->GetModule<BaseCharacterController>();
        if (CharacterTask* stun = controller ? controller->stunTask.Get() : nullptr) controller->AddTriggerTask(*stun);
    }
}

}  // namespace game
