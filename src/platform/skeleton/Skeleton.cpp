/*
 * Holds the changeable pose of one skeleton on top of shared, constant data. Local bone values and
 * slot attachments are set first, by the set-up pose, by clips or by callers; UpdateWorldTransform
 * then turns the local values into matrices, and CollectDrawItems combines those with the slots.
 * Changing a bone therefore shows only after the next UpdateWorldTransform, while slot colours and
 * attachments are read directly. Attachments are resolved when a name or the skin changes, not
 * while drawing.
 */
#include "platform/skeleton/Skeleton.h"

#include <cassert>

#include "platform/Log.h"

namespace engine {

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    assert(data_);
    bones_.resize(data_->bones().size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        // Bones and slots point into the vectors of the SkeletonData, which data_ keeps alive for
        // as long as this skeleton exists.
        bones_[i].data = &data_->bones()[i];
        bones_[i].parent = bones_[i].data->parent;
    }
    slots_.resize(data_->slots().size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots()[i];
    // skin_ is still null here, so the set-up attachments come from the default skin.
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    int i = data_->FindBoneIndex(name);
    return i < 0 ? nullptr : &bones_[i];
}

const Bone* Skeleton::FindBone(std::string_view name) const {
    int i = data_->FindBoneIndex(name);
    return i < 0 ? nullptr : &bones_[i];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int i = data_->FindSlotIndex(name);
    return i < 0 ? nullptr : &slots_[i];
}

const Slot* Skeleton::FindSlot(std::string_view name) const {
    int i = data_->FindSlotIndex(name);
    return i < 0 ? nullptr : &slots_[i];
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones_) b.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        s.color = s.data->color;
        s.attachmentName = s.data->attachment;
        s.attachment = ResolveAttachment(static_cast<int>(i), s.attachmentName);
    }
}

bool Skeleton::SetSkin(std::string_view name) {
    const SkinData* skin = data_->FindSkin(name);
    if (!skin) {
        Log::Error("skeleton ", data_->name(), ": unknown skin \"", name, "\"");
        return false;
    }
    // The default skin is stored as null because ResolveAttachment falls back to it anyway;
    // skinIndex then gives -1.
    skin_ = skin == data_->defaultSkin() ? nullptr : skin;
    // Slots keep their attachment name even when a skin has nothing for it, so a later skin that
    // does have it shows it again.
    for (Slot& s : slots_) s.attachment = ResolveAttachment(s.data->index, s.attachmentName);
    return true;
}

bool Skeleton::SetSkin(int playableIndex) {
    const SkinData* skin = data_->PlayableSkin(playableIndex);
    if (!skin) {
        Log::Error("skeleton ", data_->name(), ": no skin number ", playableIndex, " (it has ",
                   data_->playableSkinCount(), ")");
        return false;
    }
    return SetSkin(skin->name);
}

int Skeleton::skinIndex() const {
    if (!skin_) return -1;
    for (int i = 0; i < data_->playableSkinCount(); ++i)
        if (data_->PlayableSkin(i) == skin_) return i;
    return -1;
}

const AttachmentData* Skeleton::ResolveAttachment(int slot, const std::string* name) const {
    if (!name) return nullptr;
    if (skin_)
        if (const AttachmentData* a = skin_->Find(slot, name)) return a;
    // Reached when the active skin lacks this slot and name, so a skin needs to hold only what
    // differs from the default.
    if (const SkinData* def = data_->defaultSkin()) return def->Find(slot, name);
    return nullptr;
}

void Skeleton::SetAttachment(int slot, const std::string* name) {
    Slot& s = slots_[slot];
    // Names are interned, so comparing pointers is enough. A slot whose name is set but resolved
    // to nothing is looked up again instead of returning early.
    if (s.attachmentName == name && (s.attachment || !name)) return;
    s.attachmentName = name;
    s.attachment = ResolveAttachment(slot, name);
}

bool Skeleton::SetAttachment(std::string_view slot, std::optional<std::string_view> attachment) {
    int index = data_->FindSlotIndex(slot);
    if (index < 0) {
        Log::Error("skeleton ", data_->name(), ": unknown slot \"", slot, "\"");
        return false;
    }
    if (!attachment) {
        SetAttachment(index, nullptr);
        return true;
    }
    // Swaps the caller's text for the interned pointer the slots store. A name that is known but
    // that no applicable skin has for this slot still returns true, and the slot shows nothing.
    const std::string* name = data_->FindName(*attachment);
    if (!name) {
        Log::Error("skeleton ", data_->name(), ": unknown attachment \"", *attachment, "\" for slot \"", slot,
                   "\"");
        return false;
    }
    SetAttachment(index, name);
    return true;
}

Mat3 Skeleton::RootMatrix() const {
    float k = 1.0f / data_->pixelsPerUnit();
    // With 100 pixels per unit, scaleX 2 and flipX set, sx is -0.02, so a root-level bone at x =
    // 50 pixels lands at -1 unit. A negative scaleX together with flipX cancels out.
    float sx = (flipX ? -scaleX : scaleX) * k;
    return Mat3{sx, 0, 0, scaleY * k, 0, 0};
}

void Skeleton::UpdateWorldTransform() {
    const Mat3 root = RootMatrix();
    // The order must list parents before children, since each bone multiplies by its parent's
    // world matrix from this same pass. Bones without a parent start from the root matrix.
    for (int i : data_->updateOrder()) {
        Bone& b = bones_[i];
        Mat3 local = Mat3::TRS({b.x, b.y}, b.rotation, {b.scaleX, b.scaleY});
        b.world = (b.parent < 0 ? root : bones_[b.parent].world) * local;
    }
}

std::optional<Vec2> Skeleton::BoneWorldPosition(std::string_view name) const {
    const Bone* b = FindBone(name);
    if (!b) return std::nullopt;
    return b->WorldPosition();
}

std::vector<SkeletonDrawItem> Skeleton::CollectDrawItems() const {
    std::vector<SkeletonDrawItem> out;
    CollectDrawItems(out);
    return out;
}

void Skeleton::CollectDrawItems(std::vector<SkeletonDrawItem>& out) const {
    out.clear();
    for (const Slot& s : slots_) {
        if (!s.attachment) continue;
        Color c = color * s.color;
        // The alpha tested is the product of skeleton and slot colour, so a skeleton tint with
        // alpha 0 yields no items at all.
        if (c.a <= 0) continue;
        const AttachmentData& a = *s.attachment;
        out.push_back({a.sprite, bones_[s.data->bone].world * a.local, a.pivot, c, s.data->index});
    }
}

}  // namespace engine
