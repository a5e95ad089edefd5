/*
 * Links the sub-records of a unit definition to their owner and keeps animation timing in step
 * with playback speed. Validation passes the owner down from info to variant to effect, and from
 * skeleton to bone. Effects take their unscaled delay during validation, so it belongs before any
 * SetTimeScale(): an effect validated after its delay was stretched from 0.3 to 0.6 would keep 0.6
 * as its base.
 */
#include "battle/characters/CharacterDataModule.h"

#include "battle/characters/CharacterData.h"
#include "platform/Log.h"

namespace game {

const SkeletonSummary::Clip* SkeletonSummary::FindClip(const std::string& clip) const {
    for (const auto& c : clips)
        if (c.name == clip) return &c;
    return nullptr;
}

std::vector<std::string> CharacterDataModule::GetBoneNames() const {
    if (!root) return {};
    return root->spineData.AllBones;
}

void SpineData::Validate(const CharacterData* owner, const SkeletonSummary* skeleton) {
    root = owner;
    for (auto& b : boneDatas) b.CharacterDataModule::Validate(owner);
    // Without a skeleton summary the bone and skin names already held are kept.
    if (skeleton) {
        AllBones = skeleton->bones;
        skins = skeleton->skins;
    }
}

const BoneData* SpineData::GetBoneData(BoneID boneID) const {
    for (const auto& b : boneDatas)
        if (b.id == boneID) return &b;
    return nullptr;
}

void AnimData::SetTimeScale(float value) {
    // Written as a negated test so that NaN is refused too.
    if (!(value > 0)) {
        engine::Log::Error("AnimData ", name, ": time scale ", value, " refused (it must be above 0)");
        return;
    }
    timeScale_ = value;
    // Each value is derived from its unscaled base, so repeated calls do not compound: a hit at
    // 0.4 comes at 0.2 under scale 2, then at 0.8 under scale 0.5.
    duration = anim.duration / value;
    animEvent = animEventNormal / value;
    for (auto& e : effects) e.delay = e.delayNormal / value;
}

AnimData AnimData::Clone() const {
    AnimData copy = *this;
    copy.animEventNormal = animEvent;
    copy.timeScale_ = 1;
    return copy;
}

void AnimData::Validate(const CharacterData* owner) {
    root = owner;
    for (auto& e : effects) e.Validate(owner);
}

AnimInfo AnimInfo::Clone() const {
    AnimInfo copy;
    // The copy still points to the source's owner until Validate() gives it another.
    copy.root = root;
    copy.id = id;
    copy.animDatas.reserve(animDatas.size());
    for (const auto& d : animDatas) copy.animDatas.push_back(d.Clone());
    return copy;
}

void AnimInfo::Validate(const CharacterData* owner) {
    root = owner;
    for (auto& d : animDatas) {
        d.Validate(owner);
        d.id = id;
    }
}

}  // namespace game
