#pragma once
// A clip of a skeleton: bone timelines (rotate, translate, scale), slot timelines (attachment,
// colour) and named events. Immutable once loaded; owned by its SkeletonData.
//
// Timeline values are relative to the set-up pose: rotate and translate are added to it, scale
// multiplies it. Colour and attachment keys are absolute. A timeline holds its first key before
// that key's time and its last key after the last one. A key's curve shapes the segment that
// starts at that key.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace engine {

class Skeleton;

enum class CurveType : uint8_t { Linear, Stepped, Smooth };

enum class BoneProperty : uint8_t { Rotate, Translate, Scale };

struct BoneTimeline {
    int bone = -1;
    BoneProperty property = BoneProperty::Rotate;
    std::vector<float> times;
    std::vector<Vec2> values;  // rotate keeps its angle in x
    std::vector<CurveType> curves;

    // The timeline's value at a clip time.
    Vec2 Sample(float time) const;
};

struct SlotColorTimeline {
    int slot = -1;
    std::vector<float> times;
    std::vector<Color> colors;
    std::vector<CurveType> curves;

    Color Sample(float time) const;
};

struct SlotAttachmentTimeline {
    int slot = -1;
    std::vector<float> times;
    std::vector<const std::string*> names;  // interned in the SkeletonData; nullptr hides the slot

    const std::string* Sample(float time) const;
};

struct EventKey {
    float time = 0;
    std::string name;
};

// Where a partly weighted value blends from: the set-up pose, or whatever the skeleton holds now
// (the result of lower tracks, or of the clip being faded out).
enum class MixBase : uint8_t { Setup, Current };

struct MixBlend {
    float alpha = 1;
    MixBase base = MixBase::Setup;
};

// How one clip is laid over the skeleton. Properties that `other` also keys use `shared`, the
// rest use `own`; with no other clip every property is `own`.
struct MixParams {
    const class Animation* other = nullptr;
    MixBlend shared;
    MixBlend own;
};

class Animation {
public:
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> boneTimelines;
    std::vector<SlotColorTimeline> colorTimelines;
    std::vector<SlotAttachmentTimeline> attachmentTimelines;
    std::vector<EventKey> events;  // sorted by time (stable for equal times)

    // Poses the skeleton at a clip time. Attachments switch once their weight reaches one half.
    void Apply(Skeleton& skeleton, float time, const MixParams& mix = {}) const;

    // Whether this clip has a timeline for the property of that bone (or slot).
    bool KeysBone(int bone, BoneProperty property) const;
    bool KeysSlotColor(int slot) const;
    bool KeysSlotAttachment(int slot) const;

    // Fills the key masks; the loader calls it once the timelines are complete.
    void BuildKeyMasks(size_t boneCount, size_t slotCount);

private:
    std::vector<uint8_t> boneKeys_;  // bit per BoneProperty
    std::vector<uint8_t> slotKeys_;  // bit 0 attachment, bit 1 colour
};

// The curve's weight for a segment fraction u in 0..1.
float CurveWeight(CurveType curve, float u);

}  // namespace engine
