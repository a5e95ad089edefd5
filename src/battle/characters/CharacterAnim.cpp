/*
 * Plays the unit's skeleton clips together with their effects and sounds. The play calls pick an
 * AnimData and end in Play, which puts the clip on track 0 and starts one routine for each effect
 * that may show. Init prepares the skeleton for a new life: listeners, skin, draw order and idle;
 * OnStart ends the idle when the battle begins, and OnDisable removes the effects still riding on
 * bones. Clips come from the unit's own data, while skins, bones and the authored starting clip
 * are read from the shared dataSave.
 */
#include "battle/characters/CharacterAnim.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "board/GameEvent.h"
#include "board/ItemType.h"
#include "core/Content.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/BoneFollower.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace game {

namespace {
// A track that never ends by itself.
constexpr double kTrackNeverEnds = 2147483648.0;
}  // namespace

// Only the skeleton reference and the facing are copied. Effects, the idle routine and the event
// listener belong to the unit they were started on.
CharacterAnim::CharacterAnim(const CharacterAnim& other)
    : engine::ComponentT<CharacterAnim, BaseCharacterModule>(other),
      anim(other.anim),
      direction_(other.direction_) {}

void CharacterAnim::RemapRefs(const engine::RefRemap& remap) {
    BaseCharacterModule::RemapRefs(remap);
    remap.Remap(anim);
}

void CharacterAnim::Validate() {
    anim = engine::Ref<engine::SkeletonAnimation>(
        (rootTf ? *rootTf.Get() : gameObject()).GetComponentInChildren<engine::SkeletonAnimation>(true));
    engine::SkeletonAnimation* s = anim.Get();
    if (!s) return;
    s->startingLoop = false;
    // The skeleton starts on the first idle clip, once and without looping; Init chooses the idle
    // that is really shown.
    if (dataSave)
        if (const AnimInfo* idle = dataSave->GetAnimInfo(AnimID::Idle); idle && !idle->animDatas.empty())
            s->startingAnimation = idle->animDatas.front().anim.name;
    s->sortingLayerName = "Character";
    s->sortingOrder = 10;
}

void CharacterAnim::SetDirection(Direction d) {
    direction_ = d;
    if (engine::SkeletonAnimation* s = anim.Get()) {
        engine::Transform& t = s->transform();
        engine::Vec3 sc = t.localScale();
        // Taking the absolute value first makes repeated calls harmless: a scale of -1.2 becomes
        // 1.2 for Right and -1.2 otherwise, however often it is set.
        sc.x = (d == Direction::Right ? 1.0f : -1.0f) * std::fabs(sc.x);
        t.SetLocalScale(sc);
    }
}

void CharacterAnim::SetTimeScale(float timeScale) {
    timeScale_ = timeScale;
    if (engine::SkeletonAnimation* s = anim.Get()) s->timeScale = timeScale;
}

AnimInfo* CharacterAnim::GetAnimInfo(AnimID id, float timeScale) {
    if (!data) return nullptr;
    AnimInfo* info = data->GetAnimInfo(id);
    if (!info) return nullptr;
    // The scale is written to every variant of the clip in the unit's own data, not to the shared
    // definition. Before set-up there is no such data and the result is null.
    for (AnimData& d : info->animDatas) d.SetTimeScale(timeScale);
    return info;
}

AnimData* CharacterAnim::GetAnimData(AnimID id, AnimDirection attackDirection, float timeScale) {
    AnimInfo* info = GetAnimInfo(id, timeScale);
    if (!info || info->animDatas.empty()) return nullptr;
    std::vector<AnimData*> matching;
    for (AnimData& d : info->animDatas)
        if (d.direction == attackDirection) matching.push_back(&d);
    // With no variant for this direction, any variant will do. The pointer returned leads into
    // animDatas, so it holds only while that list is left unchanged.
    if (matching.empty())
        return &info->animDatas[engine::Random::Range(0, static_cast<int>(info->animDatas.size()))];
    return matching[engine::Random::Range(0, static_cast<int>(matching.size()))];
}

AnimData* CharacterAnim::PlayAnim(AnimData& animData, bool loop, float timeScale, bool playEffect) {
    return Play(animData, loop, timeScale, playEffect, true);
}

// Skips the ClearTracks that PlayAnim does, so the clip takes over from whatever is on track 0.
// IdleVariety uses this between its repeats.
AnimData* CharacterAnim::PlayAnimNoSetToSetupPose(AnimData& animData, bool loop, float timeScale,
                                                  bool playEffect) {
    return Play(animData, loop, timeScale, playEffect, false);
}

AnimData* CharacterAnim::PlayAnim(AnimID id, bool loop, float timeScale, int animIdx, bool playEffect) {
    if (!data) return nullptr;
    AnimInfo* info = data->GetAnimInfo(id);
    // An unknown clip falls back to Idle, and curAnimID then shows the id of the clip played, not
    // the one asked for.
    if (!info) info = data->GetAnimInfo(AnimID::Idle);
    if (!info || info->animDatas.empty()) return nullptr;
    for (AnimData& d : info->animDatas) d.SetTimeScale(1);
    int n = static_cast<int>(info->animDatas.size());
    // Wraps any index into the list, negative ones too: with 3 clips, 4 gives 1, and -1 gives (-1
    // + 3) % 3 = 2.
    int i = ((animIdx % n) + n) % n;
    return PlayAnim(info->animDatas[i], loop, timeScale, playEffect);
}

AnimData* CharacterAnim::Play(AnimData& animData, bool loop, float timeScale, bool playEffect,
                              bool resetPose) {
    curAnimID = animData.id;
    // Has to come before SetAnimation, or it would clear the clip just set.
    if (resetPose) ClearTracks();
    animData.SetTimeScale(timeScale);
    SetTimeScale(timeScale);
    // Without a usable skeleton the clip is skipped, but the effects still start and the data is
    // still returned, so callers can go on using its duration.
    if (engine::SkeletonAnimation* s = anim.Get(); s && s->valid()) {
        if (engine::TrackEntry* e = s->state()->SetAnimation(0, animData.anim.name, loop))
            e->trackEnd = kTrackNeverEnds;
    }
    for (const AnimEffect& effect : animData.effects) PlayEffect(animData.id, playEffect, effect);
    return &animData;
}

void CharacterAnim::ClearTracks() {
    if (engine::SkeletonAnimation* s = anim.Get(); s && s->valid()) s->ClearTracks();
}

void CharacterAnim::PlayEffect(AnimID id, bool playEffect, const AnimEffect& effect) {
    // alwayPlay overrides a caller that asked for no effects.
    if (!playEffect && !effect.alwayPlay) return;
    if (!isActiveAndEnabled()) return;
    StartRoutine(EffectRoutine(id, effect));
}

// The effect is taken by value because the routine outlives the call that started it.
engine::Routine CharacterAnim::EffectRoutine(AnimID id, AnimEffect effect) {
    if (effect.delay > 0) co_await engine::WaitSeconds(effect.delay);
    // The visual needs both an item and a bone; the sound below depends on neither.
    if (!effect.fxItems.empty() && !effect.bone.empty()) {
        const std::string& name =
            effect.fxItems[engine::Random::Range(0, static_cast<int>(effect.fxItems.size()))];
        // Effect templates come with the content; an unknown one shows nothing.
        if (Content::GetPrefab(name)) {
            // Read after the delay, so the effect appears where the bone is by then.
            engine::Vec3 pos = GetBonePos(effect.bone);
            ILiveContent* fx = nullptr;
            // A failed effect is logged and ends here, so the sound below still plays.
            try {
                fx = Content::Emit(name);
            } catch (const ContentError& e) {
                engine::Log::Error("Effect ", name, " not shown: ", e.what());
            }
            if (fx) {
                engine::SceneObject& o = fx->gameObject();
                // A reused effect may still carry a follower from its last showing, which would
                // tie it to the old bone.
                if (auto* old = o.GetComponent<engine::BoneFollower>()) engine::Destroy(old);
                engine::SkeletonAnimation* s = anim.Get();
                if (effect.followBone && s) {
                    o.transform().SetParent(&s->transform(), true);
                    o.AddComponent<engine::BoneFollower>()->SetBone(*s, effect.bone);
                    // Dropping dead references on each addition keeps the list from growing over a
                    // long battle.
                    std::erase_if(boneEffects_, [](const engine::Ref<ILiveContent>& r) { return !r.Get(); });
                    boneEffects_.emplace_back(fx);
                } else {
                    // Without a bone to follow, the effect is detached from the unit and OnDisable
                    // leaves it alone.
                    o.transform().SetParent(nullptr, true);
                }
                o.transform().SetPosition(pos);
                o.transform().SetLocalScale({direction_ == Direction::Right ? 1.0f : -1.0f, 1, 1});
                o.transform().SetRotation(0);
            }
        }
    }
    // Tested after the delay, so a battle that ends in the meantime silences the sound. The death
    // clip plays none from here.
    if (!BattleContext::BattleOver() && id != AnimID::Die && !effect.sounds.empty())
        AudioAssistant::PlaySound(
            effect.sounds[engine::Random::Range(0, static_cast<int>(effect.sounds.size()))]);
}

engine::Vec3 CharacterAnim::GetBonePos(std::string_view boneName) const {
    const engine::SkeletonAnimation* s = anim.Get();
    if (s)
        if (auto p = s->BoneWorldPosition(boneName)) return *p;
    // Without a skeleton or a bone of that name, the unit's own position stands in, so callers
    // always get a usable point.
    return rootTf ? rootTf->transform().position() : gameObject().transform().position();
}

engine::Vec3 CharacterAnim::GetBonePos(BoneID boneID) const {
    if (dataSave)
        if (const BoneData* b = dataSave->GetBoneData(boneID)) return GetBonePos(b->name);
    return rootTf ? rootTf->transform().position() : gameObject().transform().position();
}

std::optional<float> CharacterAnim::ArtTop() const {
    const engine::SkeletonAnimation* s = anim.Get();
    const engine::Skeleton* live = s ? s->skeleton() : nullptr;
    MainCharacter* unit = root.Get();
    if (!live || !unit) return std::nullopt;
    // A pose of its own: the live skeleton may be mid-clip.
    engine::Skeleton pose(live->dataPtr());
    pose.SetToSetupPose();
    // The skin decides which sprites are drawn, so it is applied before the draw items are
    // collected; a negative index means none is set.
    if (int skin = live->skinIndex(); skin >= 0) pose.SetSkin(skin);
    pose.UpdateWorldTransform();
    std::optional<float> top;
    for (const engine::SkeletonDrawItem& item : pose.CollectDrawItems()) {
        engine::SpritePtr sprite = engine::Sprites::TryFind(item.sprite);
        if (!sprite) continue;
        const engine::Vec2 size = sprite->pixelSize;
        // The pivot is a fraction of the sprite's size: a 100 by 200 sprite with pivot 0.5, 0.5
        // has corners at -50 and 50 across, -100 and 100 up.
        const float x0 = -item.pivot.x * size.x, y0 = -item.pivot.y * size.y;
        // All four corners are tested, since on a rotated sprite any of them can be the highest.
        for (engine::Vec2 corner : {engine::Vec2{x0, y0}, engine::Vec2{x0 + size.x, y0},
                                    engine::Vec2{x0, y0 + size.y}, engine::Vec2{x0 + size.x, y0 + size.y}}) {
            engine::Vec2 p = item.world.Apply(corner);
            engine::Vec3 world = s->transform().TransformPoint({p.x, p.y, 0});
            // Goes from skeleton to world to the unit's local space, so the height is measured
            // from the unit's origin. With no known sprite the result stays empty.
            float y = unit->transform().InverseTransformPoint(world).y;
            if (!top || y > *top) top = y;
        }
    }
    return top;
}

void CharacterAnim::SetSortingOrder(int order) {
    if (engine::SkeletonAnimation* s = anim.Get()) {
        s->sortingLayerName = "Character";
        s->sortingOrder = order;
    }
}

void CharacterAnim::Init() {
    // Removing first keeps a repeated Init from registering the listener twice; the skeleton's
    // event listener below is handled the same way.
    GameEvent::OnUpStarHero.RemoveListener(this, &CharacterAnim::OnUpStar);
    GameEvent::OnUpStarHero.AddListener(this, &CharacterAnim::OnUpStar);
    curAnimID = AnimID::None;
    engine::SkeletonAnimation* s = anim.Get();
    if (s && s->valid()) {
        if (eventListener_) s->state()->RemoveListener(eventListener_);
        eventListener_ = s->state()->OnEvent(
            [this](const engine::TrackEntry&, const engine::EventKey& e) { OnHandleEvent.Invoke(e.name); });
        // Three skins: the festive third one in the Noel theme, else the second; other
        // counts use the second too, or the last one a skeleton has when it has fewer.
        const int count = dataSave ? static_cast<int>(dataSave->spineData.skins.size()) : 0;
        const int wanted = count == 3 && noelTheme ? 2 : 1;
        // The clamp covers short lists: with one skin, min(1, 0) picks index 0. With no skins the
        // skeleton is left as it is.
        if (count > 0) s->skeleton()->SetSkin(std::min(wanted, count - 1));
    }
    float y = rootTf ? rootTf->transform().position().y : gameObject().transform().position().y;
    // Lower units are drawn in front: y = 5 gives (20 - 5) * 10 = 150, while y = 9 gives 110.
    SetSortingOrder(static_cast<int>((20 - y) * 10));
    StopIdleVariety();
    // Ranged units alternate between idle clips in a routine; the others loop a single one.
    if (root && ItemType::IsRange(root->id)) {
        if (isActiveAndEnabled()) idleRoutine_ = StartRoutine(IdleVariety());
    } else if (AnimData* idle = GetAnimData(AnimID::Idle, AnimDirection::Len, 1)) {
        PlayAnim(*idle, true, 1, true);
    }
}

void CharacterAnim::OnStart() {
    // The routine is stopped before the tracks are cleared, or its next repeat would put an idle
    // clip back.
    StopIdleVariety();
    ClearTracks();
}

void CharacterAnim::OnDisable() {
    idleRoutine_ = {};
    // The list is moved out first, so a change to boneEffects_ during Kill cannot disturb the
    // loop.
    std::vector<engine::Ref<ILiveContent>> riding = std::move(boneEffects_);
    boneEffects_.clear();
    engine::SkeletonAnimation* s = anim.Get();
    for (auto& ref : riding)
        if (ILiveContent* fx = ref.Get(); fx && fx->IsAlive() && s && fx->transform().IsChildOf(s->transform()))
            fx->Kill();
    GameEvent::OnUpStarHero.RemoveListener(this, &CharacterAnim::OnUpStar);
}

// The item passed in is ignored: any hero's star-up makes each listening player unit look up the
// skin for its own id.
void CharacterAnim::OnUpStar(ItemID) {
    MainCharacter* unit = root.Get();
    engine::SkeletonAnimation* s = anim.Get();
    if (!unit || unit->characterSide != CharacterSide::Player || !heroSkinIndex || !s || !s->valid()) return;
    int skin = heroSkinIndex(unit->id);
    const int count = dataSave ? static_cast<int>(dataSave->spineData.skins.size()) : 0;
    if (skin < 0 || count <= 0) return;
    // Skin 4 on a skeleton with 3 skins becomes 2; a negative skin was turned away above and
    // changes nothing.
    s->skeleton()->SetSkin(std::min(skin, count - 1));
}

void CharacterAnim::StopIdleVariety() {
    if (idleRoutine_) StopRoutine(idleRoutine_);
    idleRoutine_ = {};
}

engine::Routine CharacterAnim::IdleVariety() {
    AnimInfo* info = GetAnimInfo(AnimID::Idle, 1);
    if (!info || info->animDatas.empty()) co_return;
    // A single idle has no special one: it simply loops.
    if (info->animDatas.size() == 1) {
        PlayAnim(info->animDatas[0], true, 1, true);
        co_return;
    }
    // The clip at index 1 is the special one and plays once per turn; the others repeat 3 to 6
    // times, as the upper bound is excluded.
    auto repeatsFor = [](size_t index) { return index == 1 ? 1 : engine::Random::Range(3, 7); };
    size_t current = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(info->animDatas.size())));
    int repeats = repeatsFor(current);
    for (;;) {
        // The data is looked up afresh for each play, and the routine ends when it is gone or has
        // too few clips.
        AnimInfo* now = data ? data->GetAnimInfo(AnimID::Idle) : nullptr;
        if (!now || now->animDatas.size() <= current) co_return;
        AnimData* played = PlayAnimNoSetToSetupPose(now->animDatas[current], false, 1, true);
        co_await engine::WaitSeconds(played->duration);
        if (--repeats <= 0) {
            // Takes the first index other than the current one: 0 leads to 1, 1 to 0, and 2 to 0.
            for (size_t i = 0; i < now->animDatas.size(); ++i)
                if (i != current) {
                    current = i;
                    break;
                }
            repeats = repeatsFor(current);
        }
    }
}

}  // namespace game
