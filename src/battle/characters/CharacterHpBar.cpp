/*
 * Keeps a pooled health bar attached to a unit and its fill in step with the unit's hp. Init()
 * drops what an earlier set-up left, emits and places a hidden bar, then subscribes to hp changes,
 * merges and the battle start. From then on hp changes drive the fill, while OnUpdate() refits
 * height and size. Merge, death and disabling all end through StopListening() and ReleaseBar().
 */
#include "battle/characters/CharacterHpBar.h"

#include <algorithm>

#include "battle/attacks/AttackUtil.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "board/GameEvent.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

// ---- bar item ----

void CharacterHpBarItem::SetData(CharacterSide side) {
    if (engine::SpriteRenderer* s = slider.Get()) s->color = side == CharacterSide::Player ? playerColor : enemyColor;
}

// Scaling shrinks the fill around its centre, so it is shifted left by the half width it lost.
// With fillHalfWidth 0.5 and share 0.25 the centre moves to -0.375 and the half width is 0.125,
// which leaves the left edge at -0.5.
void CharacterHpBarItem::SetFill(float share) {
    engine::SpriteRenderer* s = slider.Get();
    if (!s) return;
    engine::Transform& t = s->transform();
    engine::Vec3 p = t.localPosition();
    t.SetLocalScale({share, 1, t.localScale().z});
    t.SetLocalPosition({-fillHalfWidth * (1 - share), p.y, p.z});
}

void CharacterHpBarItem::SetVisible(bool visible) {
    for (engine::SpriteRenderer* r : gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
        r->SetEnabled(visible);
}

void CharacterHpBarItem::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(slider);
}

// ---- module ----

void CharacterHpBar::RemapRefs(const engine::RefRemap& remap) {
    BaseCharacterModule::RemapRefs(remap);
    barItem.Reset();
    slider.Reset();
}

void CharacterHpBar::Init() {
    // Init() can run again on a reused unit, so the old subscriptions and bar go before new ones
    // replace their handles.
    StopListening();
    ReleaseBar();
    MainCharacter* unit = root.Get();
    if (!unit || !unit->data) return;
    // Full health is the hp at set-up. It is not updated later, so hp raised above it still shows
    // a full bar.
    maxHP = unit->data->hp.Value();
    CharacterAnim* a = unit->anim.Get();
    artTop_ = a ? a->ArtTop() : std::nullopt;
    // Cleared before the bar is emitted: if none comes, TopWorld() gives null and not a point from
    // an earlier set-up.
    top_.reset();
    CharacterHpBarItem* bar = AttackUtil::EmitAs<CharacterHpBarItem>(ItemID::HpBar, transform().position());
    if (!bar) return;
    bar->transform().SetParent(&transform(), false);
    Place(*bar, *unit);
    bar->SetVisible(false);
    barItem = engine::Ref<CharacterHpBarItem>(bar);
    slider = bar->slider;
    bar->SetData(unit->characterSide);
    // Resets the fill to full, whatever width the pooled item had.
    ShowValue(maxHP);

    listenedData_ = unit->data;
    hpListener_ = unit->data->hp.AddListener([this](const int32_t& v) { ShowValue(v); });
    GameEvent::OnMerge.RemoveListener(this, &CharacterHpBar::OnMerge);
    GameEvent::OnMerge.AddListener(this, &CharacterHpBar::OnMerge);
    GameEvent::OnStartGame.RemoveListener(this, &CharacterHpBar::OnStartGame);
    GameEvent::OnStartGame.AddListener(this, &CharacterHpBar::OnStartGame);
}

float CharacterHpBar::fill() const {
    engine::SpriteRenderer* s = slider.Get();
    return s && barItem ? s->transform().localScale().x : 0;
}

void CharacterHpBar::ShowValue(int32_t hp) {
    CharacterHpBarItem* bar = barItem.Get();
    if (!bar || maxHP <= 0) return;
    // An overkill leaves an empty bar, not a mirrored one.
    bar->SetFill(std::clamp(static_cast<float>(hp) / static_cast<float>(maxHP), 0.0f, 1.0f));
}

void CharacterHpBar::OnStartGame() {
    if (CharacterHpBarItem* bar = barItem.Get()) bar->SetVisible(true);
}

void CharacterHpBar::OnMerge(MainCharacter& unit) {
    // The event reports merges of any unit, so others are ignored here.
    if (&unit != root.Get()) return;
    StopListening();
    ReleaseBar();
}

void CharacterHpBar::OnUpdate() {
    BaseCharacterModule::OnUpdate();
    if (!IsInit || GetState() == State::Die) return;
    CharacterHpBarItem* bar = barItem.Get();
    MainCharacter* unit = root.Get();
    if (!bar || !unit) return;
    Place(*bar, *unit);
}

// Works in local units. With artTop_ 1.0 and the default sizes, a normal unit's bar sits at
// max(1.05, 1.0 + 0.12 + 0.05) = 1.17 with its top at 1.22; an enlarged one sits at 1.185, as its
// half height grows to 0.065.
void CharacterHpBar::Place(CharacterHpBarItem& bar, const MainCharacter& unit) {
    const bool enlarged = unit.transform().localScale().x >= 1.1f;
    // An enlarged unit starts from the standard height; either way the bar clears the head.
    engine::Vec3 at = enlarged ? kStandardOffset : offset;
    const engine::Vec3 scale = enlarged ? kEnlargedBarScale : engine::Vec3{1, 1, 1};
    if (artTop_) at.y = std::max(at.y, *artTop_ + kAboveArt + bar.halfHeight * scale.y);
    // Moving a transform costs its subtree a fresh world matrix: only when it changes.
    engine::Transform& t = bar.transform();
    if (t.localPosition() != at) t.SetLocalPosition(at);
    if (t.localScale() != scale) t.SetLocalScale(scale);
    top_ = at + engine::Vec3{0, bar.halfHeight * scale.y, 0};
}

// ReleaseBar() leaves top_ in place, and it is stored in local space, so the point keeps following
// this transform after the bar is gone.
std::optional<engine::Vec3> CharacterHpBar::TopWorld() const {
    if (!top_) return std::nullopt;
    return transform().TransformPoint(*top_);
}

void CharacterHpBar::OnDie() {
    StopListening();
    ReleaseBar();
}

void CharacterHpBar::OnDisable() {
    // A pooled unit neither hears the next battle nor keeps a bar.
    StopListening();
    ReleaseBar();
}

// listenedData_ is only compared, never dereferenced, because the data it points to may already be
// destroyed.
void CharacterHpBar::StopListening() {
    MainCharacter* unit = root.Get();
    // The unit's previous instance is gone after a new set-up: only the live one is unsubscribed.
    if (unit && unit->data && unit->data == listenedData_ && hpListener_) unit->data->hp.RemoveListener(hpListener_);
    listenedData_ = nullptr;
    hpListener_ = 0;
    GameEvent::OnMerge.RemoveListener(this, &CharacterHpBar::OnMerge);
    GameEvent::OnStartGame.RemoveListener(this, &CharacterHpBar::OnStartGame);
}

void CharacterHpBar::ReleaseBar() {
    CharacterHpBarItem* bar = barItem.Get();
    // The refs are cleared before Kill(), so nothing that runs during it can reach the bar through
    // this module. An item that is no longer registered is not killed again.
    barItem.Reset();
    slider.Reset();
    if (bar && bar->isRegistered()) bar->Kill();
}

}  // namespace game
