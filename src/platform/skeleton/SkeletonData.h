#pragma once
// Skeleton data: the set-up pose of bones and slots, skins and clips of one skeleton file
// (content/skeletons/<Name>.skel.json, see content/skeletons/FORMAT.md). Immutable once loaded
// and shared by every Skeleton made from it.
//
// Units: bone and attachment coordinates are art pixels (y up, degrees counter-clockwise); a
// Skeleton converts them to world units with pixelsPerUnit.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/skeleton/Animation.h"

namespace engine {

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index of the parent bone, -1 for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    const std::string* attachment = nullptr;  // set-up attachment name (interned), nullptr for none
    Color color;
};

// A sprite placed in its bone's space; drawn with the sprite's pivot point at (x, y).
struct AttachmentData {
    const std::string* name = nullptr;  // interned
    std::string sprite;                 // path under content/art/ without ".svg"
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the sprite, from the bottom-left
    Mat3 local;              // bone space <- attachment space, in art pixels
};

struct SkinData {
    std::string name;
    int index = 0;  // position in SkeletonData::skins()
    // Per slot index: the attachments this skin gives that slot.
    std::vector<std::vector<AttachmentData>> slots;

    // The attachment of this skin for (slot, interned name), or nullptr.
    const AttachmentData* Find(int slot, const std::string* name) const;
};

class SkeletonData;

// Outcome of loading: the data, or one message "<file>: <field>: <reason>".
struct SkeletonLoadResult {
    std::shared_ptr<const SkeletonData> data;
    std::string error;
    explicit operator bool() const { return data != nullptr; }
};

class SkeletonData {
public:
    // Reads and checks a skeleton file.
    static SkeletonLoadResult LoadFile(const std::filesystem::path& path);
    // Parses skeleton JSON; `source` names the text in errors (normally its file path).
    static SkeletonLoadResult Parse(std::string_view json, std::string_view source);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    const std::vector<BoneData>& bones() const { return bones_; }
    const std::vector<SlotData>& slots() const { return slots_; }
    // Every skin in file order, "default" included when the file has it.
    const std::vector<SkinData>& skins() const { return skins_; }
    // Clips in file order.
    const std::vector<Animation>& animations() const { return animations_; }
    // Bone indices with every parent before its children.
    const std::vector<int>& updateOrder() const { return updateOrder_; }

    const BoneData* FindBone(std::string_view name) const;
    int FindBoneIndex(std::string_view name) const;
    const SlotData* FindSlot(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    const SkinData* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;

    // The skin named "default", or nullptr.
    const SkinData* defaultSkin() const { return defaultSkin_ >= 0 ? &skins_[defaultSkin_] : nullptr; }
    // The playable skins are all skins except "default", in file order; the game's skin index
    // counts these.
    int playableSkinCount() const { return static_cast<int>(playable_.size()); }
    const SkinData* PlayableSkin(int index) const;
    std::vector<std::string> PlayableSkinNames() const;

    // The interned copy of an attachment name used anywhere in the file, or nullptr.
    const std::string* FindName(std::string_view name) const;

private:
    friend class SkeletonLoader;
    const std::string* Intern(std::string_view name);

    std::string name_;
    std::string source_;
    float pixelsPerUnit_ = 100;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<SkinData> skins_;
    std::vector<Animation> animations_;
    std::vector<int> updateOrder_;
    std::vector<int> playable_;
    int defaultSkin_ = -1;
    std::map<std::string, int, std::less<>> boneIndex_, slotIndex_, skinIndex_, animationIndex_;
    std::set<std::string, std::less<>> names_;
};

}  // namespace engine
