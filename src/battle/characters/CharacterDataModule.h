#pragma once
// The sub-records of a unit definition: its skeletons (SpineData, BoneData) and its animation
// table (AnimInfo -> AnimData variants -> AnimEffect). Each knows its owning definition (`root`),
// set when the definition is validated or loaded.
//
// Timing: an AnimData's `animEventNormal` and its effects' `delayNormal` are seconds at time
// scale 1; setting `timeScale` recomputes `duration`, `animEvent` and every effect `delay` from
// them, so a caller playing at 0.5 waits twice as long.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/characters/AnimID.h"

namespace game {

class CharacterData;

// What validation reads from a skeleton file: bone names, playable skin names, clip names and
// lengths. Filled by the content loader from content/skeletons/<name>.skel.json.
struct SkeletonSummary {
    struct Clip {
        std::string name;
        float duration = 0;
        std::optional<float> hit;  // time of the "hit" event, when the clip has one
    };
    std::string name;
    std::vector<std::string> bones;
    std::vector<std::string> skins;  // playable skins in file order ("default" excluded)
    std::vector<Clip> clips;

    const Clip* FindClip(const std::string& clip) const;
};

class CharacterDataModule {
public:
    // The owning definition; null until Validate.
    const CharacterData* root = nullptr;

    void Validate(const CharacterData* owner) { root = owner; }
    // Every bone name of the owner's battlefield skeleton; empty without an owner.
    std::vector<std::string> GetBoneNames() const;
};

struct BoneData : CharacterDataModule {
    BoneID id = BoneID::TayTrai;
    std::string name;  // the skeleton's bone name
};

struct SpineData : CharacterDataModule {
    std::string dataAsset;           // skeleton name: content/skeletons/<dataAsset>.skel.json
    std::string skeletonMaterial;    // drawing material; empty for the default
    std::vector<std::string> skins;  // skin names in the skeleton's order
    std::vector<std::string> AllBones;
    std::vector<BoneData> boneDatas;

    // Sets the owner, validates the bone records and, when the skeleton is known, refills
    // AllBones and skins from it.
    void Validate(const CharacterData* owner, const SkeletonSummary* skeleton);
    // The first BoneData with that id, or null.
    const BoneData* GetBoneData(BoneID boneID) const;
};

struct AnimEffect : CharacterDataModule {
    bool skin0 = true, skin1 = true, skin2 = true, skin3 = true, skin4 = true;
    bool alwayPlay = true;    // play even when the animation is played without effects
    bool followBone = false;  // keep following the bone after it is placed
    std::string bone;
    float delayNormal = 0;             // seconds at time scale 1
    float delay = 0;                   // seconds at the current time scale
    std::vector<std::string> fxItems;  // effect template names; one is chosen at random
    std::vector<std::string> sounds;   // sound names; one is chosen at random

    // Takes the authored delay as the time-scale-1 delay.
    void Validate(const CharacterData* owner) {
        root = owner;
        delayNormal = delay;
    }
    AnimEffect Clone() const { return *this; }
};

// A clip of the unit's skeleton by name, with its length in seconds at playback speed 1.
struct AnimClip {
    std::string name;
    float duration = 0;
    bool operator==(const AnimClip&) const = default;
};

class AnimData : public CharacterDataModule {
public:
    bool ignoreHit = false;
    // Whether the variant exists 0, 1 and >= 2 star grades above its definition (skin3 and skin4
    // are carried only).
    bool skin0 = true, skin1 = true, skin2 = true, skin3 = true, skin4 = true;
    AnimID id = AnimID::None;
    AnimDirection direction = AnimDirection::Len;
    std::string name;
    std::vector<std::string> icon;  // sprite names
    AnimClip anim;
    float animEventNormal = 0;  // hit moment at time scale 1
    float animEvent = 0;        // hit moment at the current time scale
    float attackRange = 1;      // world units
    float dmgPercent = 1;
    int32_t dmg = 0;
    float duration = 0;  // seconds the clip lasts at the current time scale
    // Each variant owns its effect records, so one unit's playback speed never changes the
    // timing of another unit's effects.
    std::vector<AnimEffect> effects;

    float timeScale() const { return timeScale_; }
    // Stores the scale and recomputes duration, animEvent and every effect delay. A scale that
    // is not above zero would stretch the waits to forever: it is refused (logged) and ignored.
    void SetTimeScale(float value);

    // A copy that takes this variant's current timing as its time-scale-1 timing: the copy's
    // animEventNormal is this animEvent and its timeScale is 1.
    AnimData Clone() const;
    void Validate(const CharacterData* owner);

private:
    float timeScale_ = 1;
};

class AnimInfo : public CharacterDataModule {
public:
    AnimID id = AnimID::None;
    std::vector<AnimData> animDatas;

    // Same id, a new list of clones of every variant.
    AnimInfo Clone() const;
    // Validates every variant and gives it this info's id.
    void Validate(const CharacterData* owner);
};

}  // namespace game
