#pragma once
// Skeleton: one posed instance of a SkeletonData (bones, slots, active skin).
//
// Skeleton space is the owner's local space in world units: bone positions are art pixels
// divided by pixelsPerUnit, mirrored by flipX / a negative scaleX. Typical frame:
//     state.Update(dt); state.Apply(skeleton); skeleton.UpdateWorldTransform();
//     skeleton.CollectDrawItems(items);

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // Local pose relative to the parent, in art pixels and degrees.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // Skeleton space <- bone space; valid after Skeleton::UpdateWorldTransform.
    Mat3 world;

    void SetToSetupPose();
    Vec2 WorldPosition() const { return {world.tx, world.ty}; }
    float WorldRotation() const { return world.RotationDeg(); }
};

struct Slot {
    const SlotData* data = nullptr;
    Color color;
    // The attachment name the slot shows (interned) and what the active skin resolves it to.
    const std::string* attachmentName = nullptr;
    const AttachmentData* attachment = nullptr;
};

// One sprite to draw, in draw order (back to front).
struct SkeletonDrawItem {
    std::string_view sprite;  // valid while the SkeletonData lives
    // Skeleton space <- sprite space: the sprite's pivot at the origin, art pixels, y up.
    Mat3 world;
    Vec2 pivot{0.5f, 0.5f};
    Color color;
    int slot = 0;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

    // Whole-skeleton mirror and scale (flipX mirrors on top of scaleX), and a tint for every slot.
    float scaleX = 1, scaleY = 1;
    bool flipX = false;
    Color color;

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    // Slots in draw order.
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }

    Bone* FindBone(std::string_view name);
    const Bone* FindBone(std::string_view name) const;
    Slot* FindSlot(std::string_view name);
    const Slot* FindSlot(std::string_view name) const;

    // Bones, then slots, back to the set-up pose.
    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Slot colours and set-up attachments (resolved through the active skin).
    void SetSlotsToSetupPose();

    // Switches the skin; every slot re-resolves its attachment name in the new skin, falling back
    // to "default". "default" itself means no skin of its own. False (skin unchanged, one log
    // line) for an unknown name or an index outside the playable skins.
    bool SetSkin(std::string_view name);
    bool SetSkin(int playableIndex);
    // The active skin, or nullptr when only the default skin applies.
    const SkinData* skin() const { return skin_; }
    // Index among the playable skins, or -1.
    int skinIndex() const;

    // Shows the named attachment in the slot (resolved through the skin); nullopt hides the slot.
    // False when the slot or attachment name is unknown.
    bool SetAttachment(std::string_view slot, std::optional<std::string_view> attachment);
    // The same by slot index and interned name (used by clips).
    void SetAttachment(int slot, const std::string* name);
    // The active skin's attachment for (slot, name), else the default skin's, else nullptr.
    const AttachmentData* ResolveAttachment(int slot, const std::string* name) const;

    // Recomputes every bone's world matrix, parents first.
    void UpdateWorldTransform();
    // The root of skeleton space: pixels to world units, with the whole-skeleton mirror/scale.
    Mat3 RootMatrix() const;

    // Position of the named bone in skeleton space, or nullopt for an unknown name.
    std::optional<Vec2> BoneWorldPosition(std::string_view name) const;

    // Visible slots (an attachment and a colour that is not fully transparent), back to front.
    std::vector<SkeletonDrawItem> CollectDrawItems() const;
    // The same into a reused buffer (cleared first).
    void CollectDrawItems(std::vector<SkeletonDrawItem>& out) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    const SkinData* skin_ = nullptr;
};

}  // namespace engine
