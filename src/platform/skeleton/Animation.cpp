/*
 * Samples a clip's keyed timelines and lays the values over a skeleton with given weights. Apply
 * handles bone timelines, then slot colours, then slot attachments; for each one it picks one of
 * two blends, depending on whether the other clip in the mix keys the same property, and writes
 * straight into the bones and slots. That choice reads the other clip's key masks, so
 * BuildKeyMasks has to run on a clip before it takes part in a mix. Properties without a timeline
 * are left as they are.
 */
#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/skeleton/Skeleton.h"

namespace engine {

float CurveWeight(CurveType curve, float u) {
    switch (curve) {
        case CurveType::Stepped:
            return 0;
        case CurveType::Smooth:
            return u * u * (3 - 2 * u);
        case CurveType::Linear:
            break;
    }
    return u;
}

namespace {

// Segment of `times` holding t: index i and the curve weight between key i and i + 1.
// i is -1 before the first key (weight 0 at key 0) and the last index after the last key.
struct Segment {
    size_t i = 0;
    size_t j = 0;
    float w = 0;
};

// Times must be sorted. The search finds the first key later than t, so a key takes effect exactly
// at its own time and the last of several equal keys wins. With times 0, 1, 2 and t = 1.5 the
// result is i = 1 and u = 0.5. Callers index with i unchecked, so a timeline needs at least one
// key.
Segment Find(const std::vector<float>& times, const std::vector<CurveType>* curves, float t) {
    size_t n = times.size();
    auto it = std::upper_bound(times.begin(), times.end(), t);
    if (it == times.begin()) return {0, 0, 0};
    size_t i = static_cast<size_t>(it - times.begin()) - 1;
    if (i + 1 >= n) return {i, i, 0};
    float span = times[i + 1] - times[i];
    float u = span > 0 ? (t - times[i]) / span : 1;
    CurveType c = curves ? (*curves)[i] : CurveType::Stepped;
    return {i, i + 1, CurveWeight(c, Clamp01(u))};
}

// Shortest signed turn from one angle to another, so a fade never spins the long way round.
float TurnBetween(float from, float to) {
    // From 350 to 10 the difference is -340, which remainder turns into +20; results stay within
    // -180..180.
    return std::remainder(to - from, 360.0f);
}

}  // namespace

Vec2 BoneTimeline::Sample(float time) const {
    Segment s = Find(times, &curves, time);
    return Lerp(values[s.i], values[s.j], s.w);
}

Color SlotColorTimeline::Sample(float time) const {
    Segment s = Find(times, &curves, time);
    return Lerp(colors[s.i], colors[s.j], s.w);
}

const std::string* SlotAttachmentTimeline::Sample(float time) const {
    return names[Find(times, nullptr, time).i];
}

// An index outside the mask answers false, and so does every index while the masks are still
// empty.
bool Animation::KeysBone(int bone, BoneProperty property) const {
    return bone >= 0 && bone < static_cast<int>(boneKeys_.size()) &&
           (boneKeys_[bone] & (1u << static_cast<unsigned>(property)));
}

bool Animation::KeysSlotColor(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slotKeys_.size()) && (slotKeys_[slot] & 2u);
}

bool Animation::KeysSlotAttachment(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slotKeys_.size()) && (slotKeys_[slot] & 1u);
}

// Starts again from empty masks on each call. Timeline indices are used unchecked, so they must
// lie below the given counts.
void Animation::BuildKeyMasks(size_t boneCount, size_t slotCount) {
    boneKeys_.assign(boneCount, 0);
    slotKeys_.assign(slotCount, 0);
    for (const BoneTimeline& t : boneTimelines)
        boneKeys_[t.bone] |= static_cast<uint8_t>(1u << static_cast<unsigned>(t.property));
    for (const SlotAttachmentTimeline& t : attachmentTimelines) slotKeys_[t.slot] |= 1u;
    for (const SlotColorTimeline& t : colorTimelines) slotKeys_[t.slot] |= 2u;
}

void Animation::Apply(Skeleton& skeleton, float time, const MixParams& mix) const {
    auto& bones = skeleton.bones();
    for (const BoneTimeline& tl : boneTimelines) {
        bool shared = mix.other && mix.other->KeysBone(tl.bone, tl.property);
        const MixBlend& b = shared ? mix.shared : mix.own;
        // Weight 0 over the set-up pose is not skipped: it writes the set-up value, which is how a
        // clip lets go of its properties at the end of a fade.
        if (b.alpha <= 0 && b.base == MixBase::Current) continue;
        Bone& bone = bones[tl.bone];
        const BoneData& setup = *bone.data;
        Vec2 v = tl.Sample(time);
        switch (tl.property) {
            case BoneProperty::Rotate: {
                float target = setup.rotation + v.x;
                // Over the set-up pose the keyed angle itself is scaled, so a key of 270 at weight
                // 0.5 turns by 135 and keeps its direction. Over the current pose only two
                // absolute angles are known, so the shorter turn is taken.
                if (b.alpha >= 1)
                    bone.rotation = target;
                else if (b.base == MixBase::Setup)
                    bone.rotation = setup.rotation + v.x * b.alpha;
                else
                    bone.rotation += TurnBetween(bone.rotation, target) * b.alpha;
                break;
            }
            case BoneProperty::Translate: {
                Vec2 target{setup.x + v.x, setup.y + v.y};
                Vec2 from = b.base == MixBase::Setup ? Vec2{setup.x, setup.y} : Vec2{bone.x, bone.y};
                Vec2 r = b.alpha >= 1 ? target : Lerp(from, target, b.alpha);
                bone.x = r.x;
                bone.y = r.y;
                break;
            }
            case BoneProperty::Scale: {
                Vec2 target{setup.scaleX * v.x, setup.scaleY * v.y};
                Vec2 from = b.base == MixBase::Setup ? Vec2{setup.scaleX, setup.scaleY}
                                                     : Vec2{bone.scaleX, bone.scaleY};
                Vec2 r = b.alpha >= 1 ? target : Lerp(from, target, b.alpha);
                bone.scaleX = r.x;
                bone.scaleY = r.y;
                break;
            }
        }
    }
    auto& slots = skeleton.slots();
    for (const SlotColorTimeline& tl : colorTimelines) {
        bool shared = mix.other && mix.other->KeysSlotColor(tl.slot);
        const MixBlend& b = shared ? mix.shared : mix.own;
        if (b.alpha <= 0 && b.base == MixBase::Current) continue;
        Slot& slot = slots[tl.slot];
        Color target = tl.Sample(time);
        Color from = b.base == MixBase::Setup ? slot.data->color : slot.color;
        slot.color = b.alpha >= 1 ? target : Lerp(from, target, b.alpha);
    }
    for (const SlotAttachmentTimeline& tl : attachmentTimelines) {
        bool shared = mix.other && mix.other->KeysSlotAttachment(tl.slot);
        const MixBlend& b = shared ? mix.shared : mix.own;
        // Below one half, a clip laid over the current pose leaves the slot alone, while one based
        // on the set-up pose puts the set-up attachment back.
        if (b.alpha >= 0.5f)
            skeleton.SetAttachment(tl.slot, tl.Sample(time));
        else if (b.base == MixBase::Setup)
            skeleton.SetAttachment(tl.slot, slots[tl.slot].data->attachment);
    }
}

}  // namespace engine
