#pragma once
// SkeletonAnimation: an animated skeleton in the world. Holds a Skeleton and its AnimationState;
// each Update advances the clips by the frame's game time (or real time) and fires the state's
// listeners.
//
// - Posing is lazy: the skeleton is posed and its world transforms computed the first time it is
//   read after a change (skeleton(), bone positions, draw items), so a headless battle that never
//   draws pays only for the clocks. Reading the state through state() counts as a change.
// - Data comes from SetSkeletonData, or from `skeletonName` (SkeletonDataCache) when it wakes.
// - The RenderSystem draws it from CollectWorldDrawItems on sortingLayerName / sortingOrder, its
//   parts kept together; the object's transform applies, so a negative x scale on the object, a
//   negative skeleton scaleX or skeleton flipX mirror it.
// - Copies (templates, pools) copy the settings and build a fresh skeleton and state in the
//   set-up pose; listeners added to the state are not copied.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {

class SkeletonAnimation : public ComponentT<SkeletonAnimation> {
public:
    SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation& other);
    SkeletonAnimation& operator=(const SkeletonAnimation&) = delete;
    ~SkeletonAnimation() override;

    // ---- settings (copied with the object) ----
    std::string skeletonName;       // loaded from SkeletonDataCache on Awake when no data is set
    std::string startingAnimation;  // played on track 0 once the data is set ("" for none)
    bool startingLoop = true;
    std::string initialSkinName;  // "" keeps the default skin
    float timeScale = 1;          // playback speed on top of the state's own timeScale
    bool useRealTime = false;     // advance on real time (ignores the game's time scale)
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // Replaces the data: a fresh skeleton and state, initial skin and starting clip applied and
    // posed. nullptr removes the skeleton. False for nullptr.
    bool SetSkeletonData(std::shared_ptr<const SkeletonData> data);
    // The same through SkeletonDataCache; false (and the cache's error line) when it fails.
    bool SetSkeletonData(std::string_view name);

    bool valid() const { return skeleton_ != nullptr; }
    // nullptr until data is set.
    // The posed skeleton (see lazy posing above); nullptr until data is set.
    Skeleton* skeleton() {
        Pose();
        return skeleton_.get();
    }
    const Skeleton* skeleton() const {
        Pose();
        return skeleton_.get();
    }
    AnimationState* state() {
        dirty_ = true;
        return state_.get();
    }
    const AnimationState* state() const { return state_.get(); }

    // Advances the clips by dt seconds (before timeScale).
    void Advance(float dt);
    // Poses now from the current state and updates world transforms.
    void Refresh();
    // Clears every track and puts the skeleton back in its set-up pose.
    void ClearTracks();

    // World position of a bone: its skeleton-space x, y (z 0) through the object's transform.
    std::optional<Vec3> BoneWorldPosition(std::string_view bone) const;
    std::optional<Vec3> BoneWorldPosition(int boneIndex) const;

    // Draw items with world matrices (object transform applied), back to front.
    void CollectWorldDrawItems(std::vector<SkeletonDrawItem>& out) const;

    void Awake() override;
    void Update() override;

private:
    struct Busy;
    void Pose() const;

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    mutable bool dirty_ = false;
    // A listener may replace the data while the state is running it: the old pair lives on
    // until the state's call returns.
    int busy_ = 0;
    std::vector<std::unique_ptr<Skeleton>> oldSkeletons_;
    std::vector<std::unique_ptr<AnimationState>> oldStates_;
};

}  // namespace engine
