/*
 * Turns skeleton JSON into a checked SkeletonData and answers name lookups on the result. LoadFile
 * reads the text and passes it to Parse, which hands the JSON tree to SkeletonLoader; that fills
 * the private fields in a fixed order, since slots refer to bones, skins to slots, and clips to
 * all three. Small helpers read single values while carrying a path such as "bones[2].name", so
 * the first problem ends the load with a LoadError that Parse turns into a message. Attachment
 * names are interned in names_, which lets later code compare them by address.
 */
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Files.h"

namespace engine {

namespace {

// File order matters: a skeleton's "first clip" is the first one written.
using Json = nlohmann::ordered_json;

// Thrown by Fail and caught in Parse, which joins source, field and reason into one line. It does
// not derive from std::exception, so a handler for that type would miss it.
struct LoadError {
    std::string field;
    std::string reason;
};

// Never returns, so code after a check can rely on the check having passed, and ParseCurve can end
// without a return statement.
[[noreturn]] void Fail(const std::string& field, std::string reason) {
    throw LoadError{field, std::move(reason)};
}

std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}
std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}
// An empty path stands for the top level and adds no leading dot: "" with "pixelsPerUnit" gives
// "pixelsPerUnit", while "bones[2]" with "name" gives "bones[2].name".
std::string Member(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

const Json& RequireObject(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected an object");
    return j;
}

// Null means the key is absent; a key written as JSON null still gives a pointer, and each caller
// decides whether null is allowed. The pointer leads into the JSON tree, so it is good only while
// that tree lives.
const Json* Optional(const Json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The fallback covers an absent key only. A key that is present with null or text is an error, so
// a mistyped value does not quietly become the default.
float Number(const Json& obj, std::string_view key, const std::string& path, float fallback) {
    const Json* v = Optional(obj, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(Member(path, key), "expected a number");
    double d = v->get<double>();
    if (!std::isfinite(d)) Fail(Member(path, key), "expected a finite number");
    return static_cast<float>(d);
}

// Rejects the empty string as well as a missing key. LoadBones depends on this: it uses an empty
// parent name to mean "root", which no bone can then be called.
std::string String(const Json& obj, std::string_view key, const std::string& path) {
    const Json* v = Optional(obj, key);
    if (!v) Fail(Member(path, key), "missing");
    if (!v->is_string()) Fail(Member(path, key), "expected a string");
    std::string s = v->get<std::string>();
    if (s.empty()) Fail(Member(path, key), "must not be empty");
    return s;
}

// Gives -1 for a character that is not a hex digit; ParseColor tests both digits for it before
// combining them.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" or "RRGGBB".
Color ParseColor(const Json& v, const std::string& path) {
    if (!v.is_string()) Fail(path, "expected a colour string \"RRGGBBAA\"");
    std::string s = v.get<std::string>();
    if (s.size() != 8 && s.size() != 6) Fail(path, "expected \"RRGGBBAA\" or \"RRGGBB\", got " + Quote(s));
    // Alpha starts at 255, so six digits give an opaque colour: "FF8000" becomes 255, 128, 0, 255.
    // The length check above leaves only even lengths, which keeps s[i + 1] inside the string.
    uint8_t bytes[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) Fail(path, "not a hexadecimal colour: " + Quote(s));
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// An absent or null curve means linear; an unknown word is an error instead of falling back to
// linear.
CurveType ParseCurve(const Json& key, const std::string& path) {
    const Json* v = Optional(key, "curve");
    if (!v || v->is_null()) return CurveType::Linear;
    if (!v->is_string()) Fail(Member(path, "curve"), "expected \"linear\", \"stepped\" or \"smooth\"");
    std::string s = v->get<std::string>();
    if (s == "linear") return CurveType::Linear;
    if (s == "stepped") return CurveType::Stepped;
    if (s == "smooth") return CurveType::Smooth;
    Fail(Member(path, "curve"), "unknown curve " + Quote(s) + " (use linear, stepped or smooth)");
}

// Reads the time of a key and checks the keys run forwards in time.
float KeyTime(const Json& key, const std::string& path, float previous) {
    // A key without a time counts as 0, so it is accepted at the start but fails after a key at
    // 0.5. Equal times pass, which allows two keys at the same moment.
    float t = Number(key, "time", path, 0);
    if (t < 0) Fail(Member(path, "time"), "must not be negative");
    if (t < previous) Fail(Member(path, "time"), "keys must be in time order");
    return t;
}

}  // namespace

// Builds a SkeletonData from parsed JSON; every failure throws a LoadError naming the field.
class SkeletonLoader {
public:
    explicit SkeletonLoader(SkeletonData& d) : d_(d) {}

    // The order of the steps matters. Slots look up bone indices, skins size their tables by the
    // slot count, the attachment check needs every skin, and clips look up bones, slots and skin
    // attachments. Moving a step earlier would make valid names look unknown.
    void Load(const Json& root) {
        RequireObject(root, "(top level)");
        if (const Json* n = Optional(root, "name")) {
            if (!n->is_string()) Fail("name", "expected a string");
            d_.name_ = n->get<std::string>();
        }
        d_.pixelsPerUnit_ = Number(root, "pixelsPerUnit", "", 100);
        if (!(d_.pixelsPerUnit_ > 0)) Fail("pixelsPerUnit", "must be greater than 0");
        LoadBones(root);
        LoadSlots(root);
        LoadSkins(root);
        CheckSlotAttachments();
        LoadAnimations(root);
    }

private:
    void LoadBones(const Json& root) {
        const Json* bones = Optional(root, "bones");
        if (!bones) Fail("bones", "missing");
        if (!bones->is_array() || bones->empty()) Fail("bones", "expected a non-empty array");
        // Parent names are kept aside and resolved in a second pass, because a bone may be listed
        // before its parent and boneIndex_ is complete only after the first pass.
        std::vector<std::string> parents;
        for (size_t i = 0; i < bones->size(); ++i) {
            std::string path = Index("bones", i);
            const Json& b = RequireObject((*bones)[i], path);
            BoneData bone;
            bone.name = String(b, "name", path);
            bone.index = static_cast<int>(i);
            bone.x = Number(b, "x", path, 0);
            bone.y = Number(b, "y", path, 0);
            bone.rotation = Number(b, "rotation", path, 0);
            bone.scaleX = Number(b, "scaleX", path, 1);
            bone.scaleY = Number(b, "scaleY", path, 1);
            // The emplace does the duplicate check and the insertion in one go: second is false
            // when the name is already taken. It must come before the bone is moved into bones_,
            // as it reads bone.name.
            if (!d_.boneIndex_.emplace(bone.name, bone.index).second)
                Fail(Member(path, "name"), "duplicate bone " + Quote(bone.name));
            const Json* p = Optional(b, "parent");
            if (p && !p->is_null() && !p->is_string()) Fail(Member(path, "parent"), "expected a bone name");
            // One entry is pushed for each bone, root or not, so that parents[i] belongs to
            // bones_[i]. An absent, null or empty parent leaves the bone's parent at -1.
            parents.push_back(p && p->is_string() ? p->get<std::string>() : std::string());
            d_.bones_.push_back(std::move(bone));
        }
        for (size_t i = 0; i < parents.size(); ++i) {
            if (parents[i].empty()) continue;
            int parent = d_.FindBoneIndex(parents[i]);
            if (parent < 0) Fail(Member(Index("bones", i), "parent"), "unknown bone " + Quote(parents[i]));
            d_.bones_[i].parent = parent;
        }
        // Parents first, whatever order the file lists them in; a cycle is an error.
        std::vector<int> state(d_.bones_.size(), 0);  // 0 new, 1 visiting, 2 placed
        for (size_t i = 0; i < d_.bones_.size(); ++i) Place(static_cast<int>(i), state);
    }

    // Climbs from the bone to its root or to the first ancestor already placed, then appends that
    // chain in reverse so parents come first. With bone 0 under bone 2, bone 1 under bone 0, and
    // bone 2 a root, Place(0) collects 0, 2 and appends 2, 0; Place(1) stops at the placed bone 0
    // and appends 1, giving the order 2, 0, 1.
    void Place(int bone, std::vector<int>& state) {
        if (state[bone] == 2) return;
        std::vector<int> chain;
        for (int b = bone; b >= 0 && state[b] != 2; b = d_.bones_[b].parent) {
            // A finished call leaves its whole chain in state 2, so meeting state 1 means this
            // same climb has come back to a bone it already passed. Without the test a cycle would
            // loop forever; a bone that names itself as parent is caught here too.
            if (state[b] == 1)
                Fail(Member(Index("bones", b), "parent"),
                     "bone " + Quote(d_.bones_[b].name) + " is its own ancestor");
            state[b] = 1;
            chain.push_back(b);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            state[*it] = 2;
            d_.updateOrder_.push_back(*it);
        }
    }

    // Slots are optional, and their place in the array becomes their index, which skins and
    // timelines use to refer to them.
    void LoadSlots(const Json& root) {
        const Json* slots = Optional(root, "slots");
        if (!slots) return;
        if (!slots->is_array()) Fail("slots", "expected an array");
        for (size_t i = 0; i < slots->size(); ++i) {
            std::string path = Index("slots", i);
            const Json& s = RequireObject((*slots)[i], path);
            SlotData slot;
            slot.name = String(s, "name", path);
            slot.index = static_cast<int>(i);
            std::string bone = String(s, "bone", path);
            slot.bone = d_.FindBoneIndex(bone);
            if (slot.bone < 0) Fail(Member(path, "bone"), "unknown bone " + Quote(bone));
            if (const Json* a = Optional(s, "attachment"); a && !a->is_null()) {
                if (!a->is_string()) Fail(Member(path, "attachment"), "expected an attachment name or null");
                // Interned so that CheckSlotAttachments and SkinData::Find can match it by address
                // against the names the skins intern later.
                slot.attachment = d_.Intern(a->get<std::string>());
            }
            if (const Json* c = Optional(s, "color")) slot.color = ParseColor(*c, Member(path, "color"));
            if (!d_.slotIndex_.emplace(slot.name, slot.index).second)
                Fail(Member(path, "name"), "duplicate slot " + Quote(slot.name));
            d_.slots_.push_back(std::move(slot));
        }
    }

    void LoadSkins(const Json& root) {
        const Json* skins = Optional(root, "skins");
        if (!skins) return;
        if (!skins->is_array()) Fail("skins", "expected an array");
        for (size_t i = 0; i < skins->size(); ++i) {
            std::string path = Index("skins", i);
            const Json& s = RequireObject((*skins)[i], path);
            SkinData skin;
            skin.name = String(s, "name", path);
            skin.index = static_cast<int>(i);
            // One list per slot, empty where the skin gives that slot nothing, so that any valid
            // slot index can be used on skin.slots. This is why LoadSlots has to run first.
            skin.slots.resize(d_.slots_.size());
            if (!d_.skinIndex_.emplace(skin.name, skin.index).second)
                Fail(Member(path, "name"), "duplicate skin " + Quote(skin.name));
            if (const Json* atts = Optional(s, "attachments")) {
                std::string apath = Member(path, "attachments");
                RequireObject(*atts, apath);
                for (auto& [slotName, perSlot] : atts->items()) {
                    std::string spath = Member(apath, slotName);
                    int slot = d_.FindSlotIndex(slotName);
                    if (slot < 0) Fail(spath, "unknown slot " + Quote(slotName));
                    RequireObject(perSlot, spath);
                    for (auto& [attName, a] : perSlot.items()) {
                        std::string path2 = Member(spath, attName);
                        skin.slots[slot].push_back(ReadAttachment(a, path2, attName));
                    }
                }
            }
            // Records positions in skins_, not copies. For skins "red", "default", "blue" the
            // default index is 1 and playable_ is 0, 2, so playable skin 1 is "blue" although it
            // is third in the file. The comparison is exact, so "Default" would count as playable.
            if (skin.name == "default")
                d_.defaultSkin_ = skin.index;
            else
                d_.playable_.push_back(skin.index);
            d_.skins_.push_back(std::move(skin));
        }
    }

    // Scale defaults to 1 and the pivot to the sprite's centre; other numbers default to 0. The
    // name comes from the JSON key, while the sprite must be given.
    AttachmentData ReadAttachment(const Json& a, const std::string& path, const std::string& name) {
        RequireObject(a, path);
        AttachmentData att;
        att.name = d_.Intern(name);
        att.sprite = String(a, "sprite", path);
        att.x = Number(a, "x", path, 0);
        att.y = Number(a, "y", path, 0);
        att.rotation = Number(a, "rotation", path, 0);
        att.scaleX = Number(a, "scaleX", path, 1);
        att.scaleY = Number(a, "scaleY", path, 1);
        att.pivot = {Number(a, "pivotX", path, 0.5f), Number(a, "pivotY", path, 0.5f)};
        // Built once here from position, rotation and scale, so it must be rebuilt if those fields
        // are ever changed. The pivot is not part of it and is kept separately.
        att.local = Mat3::TRS({att.x, att.y}, att.rotation, {att.scaleX, att.scaleY});
        return att;
    }

    // The name must be interned in this same data, because Find compares addresses and would miss
    // an equal text stored elsewhere.
    bool AnySkinHas(int slot, const std::string* name) const {
        return std::any_of(d_.skins_.begin(), d_.skins_.end(),
                           [&](const SkinData& s) { return s.Find(slot, name) != nullptr; });
    }

    // A set-up attachment no skin defines would never show: most likely a typo.
    void CheckSlotAttachments() const {
        for (const SlotData& slot : d_.slots_)
            if (slot.attachment && !AnySkinHas(slot.index, slot.attachment))
                Fail(Member(Index("slots", slot.index), "attachment"),
                     "no skin has attachment " + Quote(*slot.attachment) + " for slot " + Quote(slot.name));
    }

    void LoadAnimations(const Json& root) {
        const Json* anims = Optional(root, "animations");
        if (!anims) return;
        RequireObject(*anims, "animations");
        d_.animations_.reserve(anims->size());
        for (auto& [name, clip] : anims->items()) {
            std::string path = Member("animations", name);
            RequireObject(clip, path);
            Animation anim;
            anim.name = name;
            // Passed by reference through the three loaders below, each of which raises it to its
            // latest key time. It becomes the duration when the clip gives none.
            float lastTime = 0;
            if (const Json* bones = Optional(clip, "bones"))
                LoadBoneTimelines(anim, *bones, Member(path, "bones"), lastTime);
            if (const Json* slots = Optional(clip, "slots"))
                LoadSlotTimelines(anim, *slots, Member(path, "slots"), lastTime);
            if (const Json* events = Optional(clip, "events"))
                LoadEvents(anim, *events, Member(path, "events"), lastTime);
            // A written duration wins over the latest key, and an event exactly at the end still
            // passes: with duration 1, an event at 1 is fine and one at 1.5 fails. Without it,
            // rotate keys up to 0.8 and an event at 1.2 give a duration of 1.2, and a clip without
            // keys gets 0.
            if (Optional(clip, "duration")) {
                anim.duration = Number(clip, "duration", path, 0);
                if (anim.duration < 0) Fail(Member(path, "duration"), "must not be negative");
                for (size_t i = 0; i < anim.events.size(); ++i)
                    if (anim.events[i].time > anim.duration)
                        Fail(Member(path, "events"), "event " + Quote(anim.events[i].name) + " at " +
                                                         std::to_string(anim.events[i].time) +
                                                         " s is past the clip's duration");
            } else {
                anim.duration = lastTime;
            }
            anim.BuildKeyMasks(d_.bones_.size(), d_.slots_.size());
            // Must run before the push_back: the current size is the index the clip is about to
            // get, and anim.name is still intact until the move.
            d_.animationIndex_.emplace(anim.name, static_cast<int>(d_.animations_.size()));
            d_.animations_.push_back(std::move(anim));
        }
    }

    // Each bone maps timeline types to key arrays, and each non-empty array becomes one
    // BoneTimeline. Its times, curves and values grow together, so the same index in all three
    // describes one key.
    void LoadBoneTimelines(Animation& anim, const Json& bones, const std::string& path, float& lastTime) {
        RequireObject(bones, path);
        for (auto& [boneName, timelines] : bones.items()) {
            std::string bpath = Member(path, boneName);
            int bone = d_.FindBoneIndex(boneName);
            if (bone < 0) Fail(bpath, "unknown bone " + Quote(boneName));
            RequireObject(timelines, bpath);
            for (auto& [type, keys] : timelines.items()) {
                std::string tpath = Member(bpath, type);
                BoneTimeline tl;
                tl.bone = bone;
                if (type == "rotate")
                    tl.property = BoneProperty::Rotate;
                else if (type == "translate")
                    tl.property = BoneProperty::Translate;
                else if (type == "scale")
                    tl.property = BoneProperty::Scale;
                else
                    Fail(tpath, "unknown bone timeline " + Quote(type) + " (use rotate, translate or scale)");
                if (!keys.is_array()) Fail(tpath, "expected an array of keys");
                float prev = 0;
                for (size_t i = 0; i < keys.size(); ++i) {
                    std::string kpath = Index(tpath, i);
                    const Json& k = RequireObject(keys[i], kpath);
                    float t = KeyTime(k, kpath, prev);
                    prev = t;
                    tl.times.push_back(t);
                    tl.curves.push_back(ParseCurve(k, kpath));
                    // A rotation uses only the first of the two value components; the second stays
                    // 0.
                    if (tl.property == BoneProperty::Rotate)
                        tl.values.push_back({Number(k, "angle", kpath, 0), 0});
                    else {
                        // A missing axis must leave the bone unchanged, which is 1 for scale and 0
                        // for translation. A scale key with only x = 2 is stored as (2, 1).
                        float def = tl.property == BoneProperty::Scale ? 1.0f : 0.0f;
                        tl.values.push_back({Number(k, "x", kpath, def), Number(k, "y", kpath, def)});
                    }
                }
                // Drops a timeline without keys, so that stored ones hold at least one and back()
                // below has an element to read.
                if (tl.times.empty()) continue;
                lastTime = std::max(lastTime, tl.times.back());
                anim.boneTimelines.push_back(std::move(tl));
            }
        }
    }

    // Works like LoadBoneTimelines for two kinds of slot timeline. Attachment keys carry no curve,
    // as a name cannot be blended; colour keys do.
    void LoadSlotTimelines(Animation& anim, const Json& slots, const std::string& path, float& lastTime) {
        RequireObject(slots, path);
        for (auto& [slotName, timelines] : slots.items()) {
            std::string spath = Member(path, slotName);
            int slot = d_.FindSlotIndex(slotName);
            if (slot < 0) Fail(spath, "unknown slot " + Quote(slotName));
            RequireObject(timelines, spath);
            for (auto& [type, keys] : timelines.items()) {
                std::string tpath = Member(spath, type);
                if (type != "attachment" && type != "color")
                    Fail(tpath, "unknown slot timeline " + Quote(type) + " (use attachment or color)");
                if (!keys.is_array()) Fail(tpath, "expected an array of keys");
                float prev = 0;
                if (type == "attachment") {
                    SlotAttachmentTimeline tl;
                    tl.slot = slot;
                    for (size_t i = 0; i < keys.size(); ++i) {
                        std::string kpath = Index(tpath, i);
                        const Json& k = RequireObject(keys[i], kpath);
                        prev = KeyTime(k, kpath, prev);
                        const Json* n = Optional(k, "name");
                        // Absent and null are kept apart: null is stored as a null name, while a
                        // forgotten name is an error instead of a hidden slot.
                        if (!n) Fail(Member(kpath, "name"), "missing (null hides the slot)");
                        const std::string* name = nullptr;
                        if (!n->is_null()) {
                            if (!n->is_string())
                                Fail(Member(kpath, "name"), "expected an attachment name or null");
                            name = d_.Intern(n->get<std::string>());
                            // Interning comes first because AnySkinHas needs the address. One skin
                            // with this attachment on this slot is enough; the others may lack it.
                            if (!AnySkinHas(slot, name))
                                Fail(Member(kpath, "name"), "no skin has attachment " + Quote(*name) +
                                                                " for slot " + Quote(slotName));
                        }
                        tl.times.push_back(prev);
                        tl.names.push_back(name);
                    }
                    if (tl.times.empty()) continue;
                    lastTime = std::max(lastTime, tl.times.back());
                    anim.attachmentTimelines.push_back(std::move(tl));
                } else {
                    SlotColorTimeline tl;
                    tl.slot = slot;
                    for (size_t i = 0; i < keys.size(); ++i) {
                        std::string kpath = Index(tpath, i);
                        const Json& k = RequireObject(keys[i], kpath);
                        prev = KeyTime(k, kpath, prev);
                        const Json* c = Optional(k, "color");
                        if (!c) Fail(Member(kpath, "color"), "missing");
                        tl.times.push_back(prev);
                        tl.colors.push_back(ParseColor(*c, Member(kpath, "color")));
                        tl.curves.push_back(ParseCurve(k, kpath));
                    }
                    if (tl.times.empty()) continue;
                    lastTime = std::max(lastTime, tl.times.back());
                    anim.colorTimelines.push_back(std::move(tl));
                }
            }
        }
    }

    // Unlike timeline keys, events may be listed in any order, so times are only checked for being
    // negative and the list is sorted at the end.
    void LoadEvents(Animation& anim, const Json& events, const std::string& path, float& lastTime) {
        if (!events.is_array()) Fail(path, "expected an array");
        for (size_t i = 0; i < events.size(); ++i) {
            std::string epath = Index(path, i);
            const Json& e = RequireObject(events[i], epath);
            EventKey key;
            key.time = Number(e, "time", epath, 0);
            if (key.time < 0) Fail(Member(epath, "time"), "must not be negative");
            key.name = String(e, "name", epath);
            lastTime = std::max(lastTime, key.time);
            anim.events.push_back(std::move(key));
        }
        // Stable, so events at the same time keep their file order: "a" at 0.5, "b" at 0.2 and "c"
        // at 0.5 end up as b, a, c.
        std::stable_sort(anim.events.begin(), anim.events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
    }

    // A reference to the object Parse is building. A load that throws leaves it half filled, and
    // Parse then returns a null pointer in its place.
    SkeletonData& d_;
};

// The path goes along as the source, so it starts each message from Parse and supplies the
// skeleton's name if the file gives none.
SkeletonLoadResult SkeletonData::LoadFile(const std::filesystem::path& path) {
    std::string error;
    auto text = Files::ReadAll(path, &error);
    if (!text) return {nullptr, error};  // already names the file and the reason
    return Parse(*text, path.string());
}

// Syntax errors and content errors are caught in separate steps, so only the first kind is
// reported as invalid JSON. On failure the data pointer is null and error is set; on success error
// is empty.
SkeletonLoadResult SkeletonData::Parse(std::string_view json, std::string_view source) {
    auto data = std::make_shared<SkeletonData>();
    data->source_ = std::string(source);
    Json root;
    try {
        root = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) {  // a number too large to hold is out_of_range, not parse_error
        return {nullptr, std::string(source) + ": not valid JSON: " + e.what()};
    }
    try {
        SkeletonLoader(*data).Load(root);
    } catch (const LoadError& e) {
        return {nullptr, std::string(source) + ": " + e.field + ": " + e.reason};
    } catch (const Json::exception& e) {
        return {nullptr, std::string(source) + ": " + e.what()};
    }
    if (data->name_.empty()) {
        // "content/skeletons/X.skel.json" is called "X".
        std::string stem = std::filesystem::path(std::string(source)).filename().string();
        // Cuts at the first dot, not the last, so that both extensions go. A file name without a
        // dot is kept whole, because find then returns npos and substr takes everything. An empty
        // "name" in the JSON ends up here too.
        data->name_ = stem.substr(0, stem.find('.'));
    }
    return {std::move(data), {}};
}

// Compares addresses, not text, so the name has to come from the same SkeletonData, for instance
// through FindName. A null name, an index out of range or a slot without that attachment all give
// nullptr.
const AttachmentData* SkinData::Find(int slot, const std::string* name) const {
    if (!name || slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    for (const AttachmentData& a : slots[slot])
        if (a.name == name) return &a;
    return nullptr;
}

namespace {
// Returns -1 for an unknown name, which the callers test for. The maps use std::less<>, so a
// string_view can be looked up without building a std::string.
template <class Map>
int Lookup(const Map& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}
}  // namespace

int SkeletonData::FindBoneIndex(std::string_view name) const {
    return Lookup(boneIndex_, name);
}
int SkeletonData::FindSlotIndex(std::string_view name) const {
    return Lookup(slotIndex_, name);
}

// The result points into bones_, so it lives no longer than the SkeletonData; a caller that keeps
// it must keep the data too.
const BoneData* SkeletonData::FindBone(std::string_view name) const {
    int i = FindBoneIndex(name);
    return i < 0 ? nullptr : &bones_[i];
}

const SlotData* SkeletonData::FindSlot(std::string_view name) const {
    int i = FindSlotIndex(name);
    return i < 0 ? nullptr : &slots_[i];
}

const SkinData* SkeletonData::FindSkin(std::string_view name) const {
    int i = Lookup(skinIndex_, name);
    return i < 0 ? nullptr : &skins_[i];
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    int i = Lookup(animationIndex_, name);
    return i < 0 ? nullptr : &animations_[i];
}

// The index counts playable skins only and is translated through playable_, so it differs from
// SkinData::index for skins listed after "default".
const SkinData* SkeletonData::PlayableSkin(int index) const {
    if (index < 0 || index >= playableSkinCount()) return nullptr;
    return &skins_[playable_[index]];
}

std::vector<std::string> SkeletonData::PlayableSkinNames() const {
    std::vector<std::string> names;
    for (int i : playable_) names.push_back(skins_[i].name);
    return names;
}

// Turns outside text into the address that SkinData::Find expects. It adds nothing, so nullptr
// means no slot, skin or clip in the file uses that attachment name.
const std::string* SkeletonData::FindName(std::string_view name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : &*it;
}

// Equal texts give the same address, since emplace returns the existing element when there is one.
// Elements of a std::set do not move as it grows, so pointers handed out earlier stay valid; a
// container that relocates its elements would break them.
const std::string* SkeletonData::Intern(std::string_view name) {
    return &*names_.emplace(name).first;
}

}  // namespace engine
