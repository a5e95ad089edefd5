#pragma once
// CharacterAnim: the unit's animation module. Plays the variants of the unit's animation table on
// its skeleton, flips the skeleton to face left or right, scales the timing of a variant to the
// speed it is played at and spawns the variant's effects and sounds at skeleton bones. Tasks ask
// it for a variant, play it and wait its animEvent (hit moment) and duration.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/characters/AnimID.h"
#include "battle/characters/BaseCharacter.h"
#include "battle/characters/CharacterDataModule.h"
#include "core/Direction.h"
#include "core/Event.h"
#include "core/ILiveContent.h"
#include "platform/Routine.h"

namespace engine {
class SkeletonAnimation;
}

namespace game {

class CharacterAnim : public engine::ComponentT<CharacterAnim, BaseCharacterModule> {
public:
    engine::Ref<engine::SkeletonAnimation> anim;
    // Raised with the name of each skeleton event.
    Event<std::string> OnHandleEvent;
    AnimID curAnimID = AnimID::None;
    // The scene's theme picks the festive skin of three-skin skeletons.
    static inline bool noelTheme = false;
    // The skin index of a unit's own hero record (its evolutions), or -1 without one; the profile
    // above fills it. A player unit takes it when any hero evolves.
    static inline std::function<int(ItemID)> heroSkinIndex;

    CharacterAnim() = default;
    CharacterAnim(const CharacterAnim& other);

    Direction direction() const { return direction_; }
    // Stores the facing and mirrors the skeleton: x scale 1 facing Right, -1 otherwise.
    void SetDirection(Direction d);
    // The skeleton's playback speed.
    void SetTimeScale(float timeScale);
    float timeScale() const { return timeScale_; }

    // The unit's info for id (logged when missing) with timeScale set on every variant.
    AnimInfo* GetAnimInfo(AnimID id, float timeScale);
    // A random variant of that direction, or a random one of all when none matches; null without
    // the info.
    AnimData* GetAnimData(AnimID id, AnimDirection attackDirection, float timeScale);
    AnimData* PlayAnim(AnimData& animData, bool loop, float timeScale, bool playEffect);
    // Variant animIdx (modulo the count) of id, or of Idle when the unit has no id.
    AnimData* PlayAnim(AnimID id, bool loop, float timeScale, int animIdx, bool playEffect);
    AnimData* PlayAnimNoSetToSetupPose(AnimData& animData, bool loop, float timeScale, bool playEffect);
    // Set-up pose, every track cleared.
    void ClearTracks();
    void PlayEffect(AnimID id, bool playEffect, const AnimEffect& effect);
    engine::Vec3 GetBonePos(std::string_view boneName) const;
    // The bone named by the definition's BoneData of that id; the unit's position without one.
    engine::Vec3 GetBonePos(BoneID boneID) const;
    // The top of the unit's drawn art in its set-up pose with its current skin, as a height above
    // the unit's origin in the unit's own (unscaled) space. Null when the skeleton or its sprites
    // are not loaded (a battle without a screen).
    std::optional<float> ArtTop() const;
    // Sorting layer "Character" at the given order.
    void SetSortingOrder(int order);

    // Finds the skeleton in the unit's tree and prepares it (the template's authoring step).
    void Validate();

    void Init() override;
    // A hero evolved: a player unit wears its own hero's skin index.
    void OnUpStar(ItemID id);
    void OnStart() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    AnimData* Play(AnimData& animData, bool loop, float timeScale, bool playEffect, bool resetPose);
    engine::Routine EffectRoutine(AnimID id, AnimEffect effect);
    engine::Routine IdleVariety();
    void StopIdleVariety();

    Direction direction_ = Direction::Right;
    float timeScale_ = 1;
    engine::RoutineHandle idleRoutine_;
    int eventListener_ = 0;
    // Effects riding a bone of this unit go back to their pools with it: a hidden parent would
    // stop their own clocks and leave them out of their pools.
    std::vector<engine::Ref<ILiveContent>> boneEffects_;
};

}  // namespace game
