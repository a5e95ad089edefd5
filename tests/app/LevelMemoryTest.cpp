// Level after level the game must reuse what it made. The bot plays on through the real scene
// reloads, and at every new board: the same templates are kept and registered, the pool keeps
// copies only of those templates, every object that exists is in a scene, a template or the
// pool (no more strays than at the first board), and the silent device's record stays bounded.
//
// Pooled copies themselves may grow: a new enemy kind, or more of one at a time than before, adds
// copies that are handed out again later. Once every kind has been met they stop growing, so over
// a long run the live objects, the pooled copies and the heap in use stay flat from level 50 on.
// The default run is short enough for the sanitizer build; the soak of 300 levels is disabled and
// runs with scripts/soak.sh levels, or
//     test_app --gtest_also_run_disabled_tests --gtest_filter='LevelMemory.DISABLED_*'

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/Autoplay.h"
#include "audio/AudioAssistant.h"
#include "game/GameSceneHarness.h"
#include "core/Content.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Object.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/SceneObject.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace game;

// Objects and components of a tree.
size_t TreeSize(const engine::SceneObject& root) {
    size_t n = 0;
    root.ForEachInTree([&](const engine::SceneObject& o) { n += 1 + o.componentCount(); });
    return n;
}

// Bytes of heap in use (the sanitizer's allocator keeps its own count).
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Resident memory of the process.
size_t Resident() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// What the run holds when a level's board is ready.
struct Held {
    size_t objects = 0;             // every scene object and component that exists
    size_t keptTemplates = 0;       // templates kept for the process
    size_t registered = 0;          // templates in the registry in use
    size_t pooled = 0;              // copies waiting in the engine's pool
    size_t pooledOfRegistered = 0;  // of those, copies of a registered template
    size_t stray = 0;               // objects in no scene, registered template or pool
    size_t audioRecord = 0;         // events the silent device remembers
    size_t heap = 0;                // bytes of heap in use
    size_t resident = 0;            // resident bytes (the sanitizer's quarantine included)
};

// Change per level of a measure over held[from..], by least squares.
template <class Measure>
double Slope(const std::vector<Held>& held, size_t from, Measure measure) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t level = from; level < held.size(); ++level) {
        double x = static_cast<double>(level), y = static_cast<double>(measure(held[level]));
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

class LevelMemory : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        OpenGameScene(true, 2000);
        audio_ = &engine_->AddSystem(engine::AudioSystem::Open(engine::AudioBackend::Silent));
        if (AudioAssistant* player = AudioAssistant::Create()) player->Init();
    }
    void TearDown() override { CloseGameScene(); }

    Held Now() {
        Held h;
        const engine::ObjectPool& pool = engine_->pool();
        h.objects = engine::Object::LiveCount();
        h.keptTemplates = Content::KeptTemplateCount();
        h.pooled = pool.CountKept();
        size_t accounted = TreeSize(pool.storage());
        for (engine::SceneObject* root : engine::detail::LoadedRoots()) accounted += TreeSize(*root);
        if (Content* registry = Content::main()) {
            h.registered = registry->cItems.size();
            for (const Content::Item& entry : registry->cItems) {
                const engine::SceneObject* tmpl = entry.item.Get();
                if (!tmpl) continue;
                accounted += TreeSize(*tmpl);
                h.pooledOfRegistered += pool.CountKept(*tmpl);
            }
        }
        h.stray = h.objects - accounted;
        h.audioRecord = audio_->silent()->record().size();
        h.heap = HeapInUse();
        h.resident = Resident();
        return h;
    }

    // Plays `levels` levels; held[n] is what stands after n levels (held[0]: the first board).
    std::vector<Held> Play(int levels) {
        std::ostringstream out;
        Autoplay& bot = engine_->AddSystem(std::make_unique<Autoplay>(*engine_, levels, out));
        std::vector<Held> held{Now()};
        for (int played = 1; played <= levels; ++played) {
            bool done = engine_->RunUntil([&] { return bot.levelsPlayed() >= played || bot.failed(); },
                                          Autoplay::kStuckFrames + 600);
            if (!done || bot.failed()) {
                ADD_FAILURE() << "level " << played << " did not end\n" << out.str();
                break;
            }
            held.push_back(Now());
        }
        return held;
    }

    // Every board holds what the first one held; only pooled copies of known templates may grow.
    static void ExpectFlat(const std::vector<Held>& held) {
        const Held& first = held.front();
        for (size_t level = 1; level < held.size(); ++level) {
            const Held& h = held[level];
            EXPECT_EQ(h.keptTemplates, first.keptTemplates) << "after level " << level;
            EXPECT_EQ(h.registered, first.registered) << "after level " << level;
            EXPECT_EQ(h.pooled, h.pooledOfRegistered)
                << "after level " << level << ": the pool keeps copies of templates no registry knows";
            EXPECT_EQ(h.stray, first.stray) << "after level " << level << ": objects outside every scene";
            EXPECT_LE(h.audioRecord, engine::SilentAudioDevice::kRecordLimit) << "after level " << level;
        }
    }

    // From level `from` on nothing grows: no trend in live objects, pooled copies or heap beyond
    // noise (a leak of one object a level, or 4 KiB a level, fails), and no later level holds more
    // than the first 25 after `from` held at most, give or take that noise.
    static void ExpectFlatFrom(const std::vector<Held>& held, size_t from) {
        ASSERT_GT(held.size(), from + 50);
        auto objects = [](const Held& h) { return h.objects; };
        auto pooled = [](const Held& h) { return h.pooled; };
        auto heap = [](const Held& h) { return h.heap; };
        EXPECT_LT(Slope(held, from, objects), 0.5) << "live objects grow level after level";
        EXPECT_LT(Slope(held, from, pooled), 0.5) << "pooled copies grow level after level";
        EXPECT_LT(Slope(held, from, heap), 4096.0) << "the heap grows level after level";
        Held peak;
        for (size_t level = from; level < from + 25; ++level) {
            peak.objects = std::max(peak.objects, held[level].objects);
            peak.pooled = std::max(peak.pooled, held[level].pooled);
            peak.heap = std::max(peak.heap, held[level].heap);
        }
        for (size_t level = from + 25; level < held.size(); ++level) {
            EXPECT_LE(held[level].objects, peak.objects + peak.objects / 20) << "after level " << level;
            EXPECT_LE(held[level].pooled, peak.pooled + peak.pooled / 20) << "after level " << level;
            EXPECT_LE(held[level].heap, peak.heap + peak.heap / 20) << "after level " << level;
        }
    }

    // The figures every 50 levels, for the soak's record.
    static void Print(const std::vector<Held>& held) {
        std::printf("%6s %9s %7s %10s %10s\n", "level", "objects", "pooled", "heap MiB", "RSS MiB");
        for (size_t level = 0; level < held.size(); level += (level < 50 ? 10 : 50)) {
            const Held& h = held[level];
            std::printf("%6zu %9zu %7zu %10.1f %10.1f\n", level, h.objects, h.pooled, h.heap / 1048576.0,
                        h.resident / 1048576.0);
        }
        std::fflush(stdout);
    }

    engine::AudioSystem* audio_ = nullptr;
};

TEST_F(LevelMemory, ABoardAfterEachLevelHoldsWhatTheFirstHeld) {
    std::vector<Held> held = Play(8);
    ASSERT_EQ(held.size(), 9u);
    ExpectFlat(held);
}

// Minutes under the sanitizers: run by hand (scripts/soak.sh) after changes to scene loading or
// pooling; any sanitizer report aborts it.
TEST_F(LevelMemory, DISABLED_ThreeHundredLevelsStayFlat) {
    std::vector<Held> held = Play(300);
    ASSERT_EQ(held.size(), 301u);
    Print(held);
    ExpectFlat(held);
    ExpectFlatFrom(held, 50);
    // The record has long been full: it keeps the latest events, no more.
    EXPECT_EQ(held.back().audioRecord, engine::SilentAudioDevice::kRecordLimit);
}

}  // namespace
