#pragma once
// BoneFollower: keeps its object at a bone's world x and y (not z, rotation, flip or scale).
// Follows in LateUpdate, after skeletons have posed; does nothing while the skeleton is gone or
// the bone unknown.
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace engine {

class BoneFollower : public ComponentT<BoneFollower> {
public:
    Ref<SkeletonAnimation> skeletonAnimation;
    std::string boneName;

    // Points the follower at a skeleton's bone and moves there now; false for an unknown bone.
    bool SetBone(SkeletonAnimation& skeleton, std::string_view bone);
    // Moves to the bone now; false when there is nothing to follow.
    bool Follow();

    void LateUpdate() override { Follow(); }
    void RemapRefs(const RefRemap& remap) override;

private:
    // Bone index cached for (skeleton data, name); re-resolved when either changes.
    const SkeletonData* resolvedData_ = nullptr;
    std::string resolvedName_;
    int boneIndex_ = -1;
};

}  // namespace engine
