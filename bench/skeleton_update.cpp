// One battle frame of skeletons: 30 units of 15 bones each advance their clips, pose, compute
// world transforms and collect their draw items. Goal: well under 0.5 ms per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace {

using engine::AnimationState;
using engine::Skeleton;
using engine::SkeletonData;
using engine::SkeletonDrawItem;

// A unit-like rig: a root, hip and body, then head, two arms of three bones and two legs of
// three bones (15 bones), 12 slots, two skins, an idle and an attack that key every bone.
std::shared_ptr<const SkeletonData> MakeUnit() {
    using nlohmann::json;
    // Parallel to parents below: entry i of both tables describes bone i, so a new bone needs a
    // line in each. Parents come before their children, and the index of a name matters further
    // down, where slots, keys and BoneWorldPosition(14) go by number.
    const char* names[] = {"root",        "hip",      "body",        "head",        "TayTrai_up",
                           "TayTrai_low", "TayTrai",  "TayPhai_up",  "TayPhai_low", "TayPhai",
                           "ChanTrai_up", "ChanTrai", "ChanPhai_up", "ChanPhai",    "Bung"};
    const char* parents[] = {"",           "root",        "hip",  "body",        "body",
                             "TayTrai_up", "TayTrai_low", "body", "TayPhai_up",  "TayPhai_low",
                             "hip",        "ChanTrai_up", "hip",  "ChanPhai_up", "body"};
    json bones = json::array(), slots = json::array(), atts = json::object(), blue = json::object();
    for (int i = 0; i < 15; ++i) {
        // Plain arithmetic gives the bones varied but repeatable setup poses. The rotation stays
        // within -20 to 19 degrees: bone 6 gets 42 % 40 - 20 = -18.
        json b = {{"name", names[i]}, {"x", 3 + i}, {"y", 10 + i % 4}, {"rotation", i * 7 % 40 - 20}};
        if (*parents[i]) b["parent"] = parents[i];
        bones.push_back(b);
        // Indices 2 to 13 give the 12 slots; root, hip and Bung carry no picture.
        if (i >= 2 && i < 14) {
            std::string slot = std::string("s_") + names[i];
            slots.push_back(
                {{"name", slot}, {"bone", names[i]}, {"attachment", "part"}, {"color", "FFFFFFFF"}});
            // Both skins use the same slot and attachment name, "part", and differ in the sprite
            // alone, so a change of skin needs no change to the slots.
            atts[slot] = {{"part", {{"sprite", std::string("units/Bench/") + names[i]}, {"y", -6}}}};
            blue[slot] = {
                {"part", {{"sprite", std::string("units/Bench/") + names[i] + "_blue"}, {"y", -6}}}};
        }
    }
    json idle = {{"duration", 1.25}, {"bones", json::object()}},
         attack = {{"duration", 0.75}, {"bones", json::object()}};
    // Starts at 1, so the root has no keys in either clip.
    for (int i = 1; i < 15; ++i) {
        idle["bones"][names[i]]["rotate"] = {{{"time", 0}, {"angle", 0}},
                                             {{"time", 0.625}, {"angle", 4 + i}, {"curve", "smooth"}},
                                             {{"time", 1.25}, {"angle", 0}}};
        attack["bones"][names[i]]["rotate"] = {{{"time", 0}, {"angle", 0}},
                                               {{"time", 0.3}, {"angle", -30}},
                                               {{"time", 0.45}, {"angle", 50}},
                                               {{"time", 0.75}, {"angle", 0}}};
        // Bones 3, 6, 9 and 12 also move, with the far key at 0.45 s, the moment of the widest
        // swing and of the hit event.
        if (i % 3 == 0)
            attack["bones"][names[i]]["translate"] = {{{"time", 0}, {"x", 0}, {"y", 0}},
                                                      {{"time", 0.45}, {"x", 6}, {"y", 2}}};
    }
    idle["bones"]["body"]["scale"] = {{{"time", 0}, {"x", 1}, {"y", 1}},
                                      {{"time", 0.625}, {"x", 1.02}, {"y", 0.98}}};
    attack["events"] = {{{"time", 0.45}, {"name", "hit"}}};
    json doc = {
        {"name", "Bench"},
        {"bones", bones},
        {"slots", slots},
        {"skins", {{{"name", "default"}, {"attachments", atts}}, {{"name", "Blue"}, {"attachments", blue}}}},
        {"animations", {{"idle", idle}, {"attack", attack}}}};
    // The document goes through text and the real parser; the file name is just a label, as
    // nothing is read from disk. A refused rig throws, so callers don't test the result.
    auto r = SkeletonData::Parse(doc.dump(), "bench.skel.json");
    if (!r) throw std::runtime_error(r.error);
    return r.data;
}

// One unit's own pose, clip state and draw list over rig data shared with others. The skeleton and
// the state must come from the same data.
struct Unit {
    Skeleton skeleton;
    AnimationState state;
    std::vector<SkeletonDrawItem> items;
    explicit Unit(const std::shared_ptr<const SkeletonData>& d) : skeleton(d), state(d) {}
};

void BM_SkeletonFrame30Units(benchmark::State& st) {
    auto data = MakeUnit();
    std::vector<std::unique_ptr<Unit>> units;
    int hits = 0;
    for (int i = 0; i < 30; ++i) {
        auto u = std::make_unique<Unit>(data);
        if (i % 2) u->skeleton.SetSkin("Blue");
        u->skeleton.flipX = i % 3 == 0;
        // The handler holds hits by reference, so the units may be updated only while that local
        // is alive.
        u->state.OnEvent([&hits](const engine::TrackEntry&, const engine::EventKey&) { ++hits; });
        // Half the units attack in a loop, half stand idle.
        if (i % 2) {
            u->state.SetAnimation(0, "attack", true);
        } else {
            u->state.SetAnimation(0, "idle", true);
        }
        // Unit 29 starts 1.073 s in, which is past the 0.75 s attack and so 0.323 s into its
        // second loop.
        u->state.Update(i * 0.037f);  // out of step with each other
        units.push_back(std::move(u));
    }
    size_t drawn = 0;
    int frame = 0;
    for (auto _ : st) {
        // Counted from 1, so the first switch comes at frame 90 (90 % 180 is not 0: attack) and
        // the next at 180 (idle).
        ++frame;
        for (auto& u : units) {
            // Every 90 frames some units switch clips, so fades are part of the cost.
            if (frame % 90 == 0) u->state.SetAnimation(0, frame % 180 ? "attack" : "idle", true);
            // A fixed step keeps the animation work independent of how fast the machine runs.
            u->state.Update(1.0f / 60);
            // The order matters: Apply poses the bones from the advanced clips, world transforms
            // build on that pose, and the draw items need those transforms.
            u->state.Apply(u->skeleton);
            u->skeleton.UpdateWorldTransform();
            u->skeleton.CollectDrawItems(u->items);
            drawn += u->items.size();
        }
    }
    // Using the totals keeps the compiler from dropping the work that led to them.
    benchmark::DoNotOptimize(drawn);
    benchmark::DoNotOptimize(hits);
    // One unit's count stands for all 30 because they share a rig: 12 items each would give 360.
    st.counters["items/frame"] = static_cast<double>(units[0]->items.size() * units.size());
}
// In this unit the goal of 0.5 ms reads as 500.
BENCHMARK(BM_SkeletonFrame30Units)->Unit(benchmark::kMicrosecond);

// The same frame with the shipped unit skeletons (both chains, every skin), attacking and idling.
void BM_SkeletonFrame30ContentUnits(benchmark::State& st) {
    std::vector<std::unique_ptr<Unit>> units;
    for (int i = 0; i < 30; ++i) {
        // Even units take one family and odd units the other, numbered 1 to 10 and then again from
        // 1: unit 23 gets 23 / 2 % 10 + 1 = 2, so Danh_Xa_2.
        std::string name = std::string(i % 2 ? "Danh_Xa_" : "Danh_Gan_") + std::to_string(i / 2 % 10 + 1);
        auto r = SkeletonData::LoadFile(std::string(GL_CONTENT_DIR) + "/skeletons/" + name + ".skel.json");
        if (!r) {
            // Returning before the timed loop reports the bad file as this benchmark's error and
            // lets the others run.
            st.SkipWithError(r.error.c_str());
            return;
        }
        auto u = std::make_unique<Unit>(r.data);
        // Cycling by 3 while the family alternates by 2 gives both families skin indices 0, 1 and
        // 2.
        u->skeleton.SetSkin(i % 3);
        u->state.SetAnimation(0, i % 2 ? "attack" : "idle", true);
        u->state.Update(i * 0.037f);
        units.push_back(std::move(u));
    }
    size_t drawn = 0;
    for (auto _ : st) {
        for (auto& u : units) {
            u->state.Update(1.0f / 60);
            u->state.Apply(u->skeleton);
            u->skeleton.UpdateWorldTransform();
            u->skeleton.CollectDrawItems(u->items);
            drawn += u->items.size();
        }
    }
    benchmark::DoNotOptimize(drawn);
    // These rigs may differ in item count, so the last frame's lists are summed rather than
    // multiplied from one unit.
    size_t items = 0;
    for (auto& u : units) items += u->items.size();
    st.counters["items/frame"] = static_cast<double>(items);
}
BENCHMARK(BM_SkeletonFrame30ContentUnits)->Unit(benchmark::kMicrosecond);

// A headless battle frame that never draws: 30 SkeletonAnimation components in a running engine
// advance their clips; posing is lazy, so only the one skeleton whose bone is read gets posed.
void BM_SkeletonComponentsHeadlessFrame(benchmark::State& st) {
    engine::Engine eng;
    auto data = MakeUnit();
    // Borrowed pointers, used only while the engine and its objects live.
    std::vector<engine::SkeletonAnimation*> anims;
    for (int i = 0; i < 30; ++i) {
        auto* a = engine::SceneObject::Create("unit")->AddComponent<engine::SkeletonAnimation>();
        a->startingAnimation = i % 2 ? "attack" : "idle";
        a->SetSkeletonData(data);
        anims.push_back(a);
    }
    // An untimed first frame keeps one-off start work out of the measurement.
    eng.RunFrame();
    float sum = 0;
    size_t next = 0;
    for (auto _ : st) {
        eng.RunFrame();
        // The reads take turns, so each component is read once in 30 frames. Bone 14 is the last
        // of the rig and hangs below root, hip and body; the result is dereferenced unchecked, so
        // the index must stay valid if the rig changes.
        sum += anims[next++ % anims.size()]->BoneWorldPosition(14)->x;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SkeletonComponentsHeadlessFrame)->Unit(benchmark::kMicrosecond);

// Times all of MakeUnit: building the JSON tree, writing it as text and parsing it back, so the
// figure is more than the parser's share.
void BM_SkeletonLoad(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(MakeUnit());
}
BENCHMARK(BM_SkeletonLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
