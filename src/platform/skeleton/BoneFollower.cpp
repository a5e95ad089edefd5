/*
 * Moves the object to a skeleton's bone: SetBone stores the target and tries it at once through
 * Follow, which LateUpdate repeats with the bone index cached there.
 */
#include "platform/skeleton/BoneFollower.h"

#include "platform/Log.h"
#include "platform/scene/SceneObject.h"

namespace engine {

bool BoneFollower::SetBone(SkeletonAnimation& skeleton, std::string_view bone) {
    skeletonAnimation = Ref<SkeletonAnimation>(&skeleton);
    boneName = std::string(bone);
    resolvedData_ = nullptr;
    // The target stays stored on failure, so later LateUpdate calls keep trying it.
    if (!Follow()) {
        Log::Error("BoneFollower on ", gameObject().name(), ": no bone \"", bone, "\" to follow");
        return false;
    }
    return true;
}

bool BoneFollower::Follow() {
    SkeletonAnimation* anim = skeletonAnimation.Get();
    if (!anim || !anim->skeleton()) return false;
    const SkeletonData* data = &anim->skeleton()->data();
    // An unknown name caches a negative index, which BoneWorldPosition answers with nullopt, so
    // the failed search is not repeated every frame.
    if (data != resolvedData_ || boneName != resolvedName_) {
        resolvedData_ = data;
        resolvedName_ = boneName;
        boneIndex_ = data->FindBoneIndex(boneName);
    }
    auto p = anim->BoneWorldPosition(boneIndex_);
    if (!p) return false;
    Transform& t = transform();
    Vec3 now = t.position();
    t.SetPosition({p->x, p->y, now.z});
    return true;
}

void BoneFollower::RemapRefs(const RefRemap& remap) {
    remap.Remap(skeletonAnimation);
    // The remapped reference may lead to another skeleton, so the next Follow looks the bone up
    // again.
    resolvedData_ = nullptr;
}

}  // namespace engine
