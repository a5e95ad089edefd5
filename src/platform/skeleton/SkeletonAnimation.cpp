/*
 * Ties a Skeleton and its AnimationState to a scene object. Advance moves the clips' clocks and
 * marks the pose dirty; the first reader afterwards runs Pose, which applies the state and then
 * updates the world matrices. Both objects are built and replaced together in SetSkeletonData.
 * Calls that can fire listeners hold a Busy guard, because a listener may replace the pair in the
 * middle of the call.
 */
#include "platform/skeleton/SkeletonAnimation.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonDataCache.h"

namespace engine {

SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : ComponentT(other),
      skeletonName(other.skeletonName),
      startingAnimation(other.startingAnimation),
      startingLoop(other.startingLoop),
      initialSkinName(other.initialSkinName),
      timeScale(other.timeScale),
      useRealTime(other.useRealTime),
      sortingLayerName(other.sortingLayerName),
      sortingOrder(other.sortingOrder) {
    // Runs after the settings above are copied, because SetSkeletonData reads the initial skin and
    // starting clip. The data itself is shared with the source.
    if (other.skeleton_) SetSkeletonData(other.skeleton_->dataPtr());
}

SkeletonAnimation::~SkeletonAnimation() = default;

struct SkeletonAnimation::Busy {
    SkeletonAnimation& a;
    explicit Busy(SkeletonAnimation& anim) : a(anim) { ++a.busy_; }
    ~Busy() {
        // Calls can nest, as when a listener fired by Advance calls ClearTracks: the count goes 1,
        // 2, 1, 0, and only the outermost guard frees the old pairs.
        if (--a.busy_ == 0) {
            a.oldStates_.clear();
            a.oldSkeletons_.clear();
        }
    }
};

bool SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
    // Destroying the state here would pull it from under its own running Update or ClearTracks, so
    // the pair is parked until the last Busy ends.
    if (busy_) {
        if (state_) oldStates_.push_back(std::move(state_));
        if (skeleton_) oldSkeletons_.push_back(std::move(skeleton_));
    }
    state_.reset();
    skeleton_.reset();
    if (!data) return false;
    skeleton_ = std::make_unique<Skeleton>(data);
    state_ = std::make_unique<AnimationState>(data);
    if (!initialSkinName.empty()) skeleton_->SetSkin(initialSkinName);
    if (!startingAnimation.empty()) state_->SetAnimation(0, startingAnimation, startingLoop);
    Refresh();
    return true;
}

bool SkeletonAnimation::SetSkeletonData(std::string_view name) {
    auto data = SkeletonDataCache::Get(name);
    if (!data) {
        // A failed lookup also removes the current skeleton, but skeletonName keeps its former
        // value.
        SetSkeletonData(std::shared_ptr<const SkeletonData>());
        return false;
    }
    skeletonName = std::string(name);
    return SetSkeletonData(std::move(data));
}

void SkeletonAnimation::Awake() {
    // Data set before waking, for instance by the copy constructor, is kept.
    if (!skeleton_ && !skeletonName.empty()) SetSkeletonData(std::string_view(skeletonName));
}

void SkeletonAnimation::Update() {
    Advance(useRealTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void SkeletonAnimation::Advance(float dt) {
    if (!state_) return;
    Busy busy(*this);
    // Speeds multiply: dt 0.02 with timeScale 2 passes 0.04, which the state scales again by its
    // own timeScale.
    state_->Update(dt * timeScale);
    // Set after the update, since a listener that reads skeleton() poses and clears the flag while
    // tracks are still advancing.
    dirty_ = true;
}

void SkeletonAnimation::Refresh() {
    dirty_ = true;
    Pose();
}

void SkeletonAnimation::Pose() const {
    if (!dirty_) return;
    dirty_ = false;
    if (!state_ || !skeleton_) return;
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

void SkeletonAnimation::ClearTracks() {
    if (!state_ || !skeleton_) return;
    Busy busy(*this);
    state_->ClearTracks();
    // An End listener may have removed the skeleton during the call above.
    if (!skeleton_) return;
    // Clearing tracks leaves the last pose in place, so the reset has to be done separately.
    skeleton_->SetToSetupPose();
    // World matrices wait for the next read like any pose: a new clip usually follows at once.
    dirty_ = true;
}

std::optional<Vec3> SkeletonAnimation::BoneWorldPosition(std::string_view bone) const {
    if (!skeleton_) return std::nullopt;
    return BoneWorldPosition(skeleton_->data().FindBoneIndex(bone));
}

std::optional<Vec3> SkeletonAnimation::BoneWorldPosition(int boneIndex) const {
    if (!skeleton_ || boneIndex < 0 || boneIndex >= static_cast<int>(skeleton_->bones().size()))
        return std::nullopt;
    // Bone matrices may be stale until this runs; it costs only a flag check when nothing changed.
    Pose();
    return transform().TransformPoint(Vec3(skeleton_->bones()[boneIndex].WorldPosition(), 0));
}

void SkeletonAnimation::CollectWorldDrawItems(std::vector<SkeletonDrawItem>& out) const {
    out.clear();
    if (!skeleton_) return;
    Pose();
    skeleton_->CollectDrawItems(out);
    const Mat3& world = transform().worldMatrix();
    // Items arrive in skeleton space, so the object's matrix goes on the left to apply last.
    for (SkeletonDrawItem& item : out) item.world = world * item.world;
}

}  // namespace engine
