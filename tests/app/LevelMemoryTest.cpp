// Level after level the game must reuse what it made. The bot plays on through the real scene
// reloads, and at every new board: the same templates are kept and registered, the pool keeps
// copies only of those templates, every object that exists is in a scene, a template or the
// pool (no more strays than at the first board), and the silent device's record stays bounded.
//
// Pooled copies themselves may grow: a new enemy kind, or more of one at a time than before, adds
// copies that are handed out again later. Over a long run what the game holds outside the pool
// stays flat from level 50 on, and the pool stays bounded (see ExpectFlatFrom).
// The default run is short enough for the sanitizer build; the soak of 300 levels is disabled and
// runs with scripts/soak.sh levels, or
//     test_app --gtest_also_run_disabled_tests --gtest_filter='LevelMemory.DISABLED_*'

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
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
    size_t pooledObjects = 0;       // objects and components of the pooled copies
    size_t stray = 0;               // objects in no scene, registered template or pool
    size_t audioRecord = 0;         // events the silent device remembers
    size_t heap = 0;                // bytes of heap in use
    size_t resident = 0;            // resident bytes (the sanitizer's quarantine included)
    std::map<std::string, size_t> pooledBy;  // pooled copies by template name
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
        h.pooledObjects = TreeSize(pool.storage());
        size_t accounted = h.pooledObjects;
        for (engine::SceneObject* root : engine::detail::LoadedRoots()) accounted += TreeSize(*root);
        if (Content* registry = Content::main()) {
            h.registered = registry->cItems.size();
            for (const Content::Item& entry : registry->cItems) {
                const engine::SceneObject* tmpl = entry.item.Get();
                if (!tmpl) continue;
                accounted += TreeSize(*tmpl);
                size_t copies = pool.CountKept(*tmpl);
                h.pooledOfRegistered += copies;
                if (copies) h.pooledBy[tmpl->name()] += copies;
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

    // From level `from` on, what the game holds outside the pool stays flat: no trend beyond
    // noise (one object a level fails) and no later board above the first 25 boards' peak by more
    // than 5 %. The pool itself still grows when a kind is first met late (an enemy, a map's
    // background) or more of one are out at once than before: each template's copies stay under
    // what one board can use, and the heap at the end is within a quarter of the heap at from + 50.
    static constexpr size_t kMostCopiesOfOneTemplate = 48;
    static void ExpectFlatFrom(const std::vector<Held>& held, size_t from) {
        ASSERT_GT(held.size(), from + 50);
        auto outside = [](const Held& h) { return h.objects - h.pooledObjects; };
        EXPECT_LT(Slope(held, from, outside), 0.5) << "objects outside the pool grow level after level";
        size_t peak = 0;
        for (size_t level = from; level < from + 25; ++level) peak = std::max(peak, outside(held[level]));
        for (size_t level = from + 25; level < held.size(); ++level)
            EXPECT_LE(outside(held[level]), peak + peak / 20) << "after level " << level;
        for (const auto& [name, copies] : held.back().pooledBy)
            EXPECT_LE(copies, kMostCopiesOfOneTemplate) << "pooled copies of " << name;
        EXPECT_LE(held.back().heap, held[from + 50].heap + held[from + 50].heap / 4) << "the heap grew";
    }

    // The figures every 50 levels, for the soak's record.
    static void Print(const std::vector<Held>& held) {
        std::printf("%6s %9s %9s %7s %10s %10s\n", "level", "objects", "outside", "pooled", "heap MiB", "RSS MiB");
        for (size_t level = 0; level < held.size(); level += (level < 50 ? 10 : 50)) {
            const Held& h = held[level];
            std::printf("%6zu %9zu %9zu %7zu %10.1f %10.1f\n", level, h.objects, h.objects - h.pooledObjects,
                        h.pooled, h.heap / 1048576.0, h.resident / 1048576.0);
        }
        // Which templates' copies passed their earlier highest count after level 50, and when (at a
        // board's start some copies are out on the board, so counts also go down).
        if (held.size() > 51) {
            for (const auto& [name, last] : held.back().pooledBy) {
                auto count = [&](size_t level) {
                    auto it = held[level].pooledBy.find(name);
                    return it == held[level].pooledBy.end() ? size_t{0} : it->second;
                };
                size_t most = 0;
                for (size_t level = 0; level <= 50; ++level) most = std::max(most, count(level));
                std::string when;
                for (size_t level = 51; level < held.size(); ++level) {
                    if (count(level) <= most) continue;
                    most = count(level);
                    when += " " + std::to_string(level);
                }
                if (!when.empty())
                    std::printf("pooled %s: %zu at the end, highest %zu; new highs after levels%s\n", name.c_str(),
                                last, most, when.c_str());
            }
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
    // GL_SOAK_LEVELS plays another count (at least 100) to look into a change quickly.
    const char* wanted = std::getenv("GL_SOAK_LEVELS");
    const int levels = wanted ? std::max(100, std::atoi(wanted)) : 300;
    std::vector<Held> held = Play(levels);
    ASSERT_EQ(held.size(), static_cast<size_t>(levels) + 1);
    Print(held);
    ExpectFlat(held);
    ExpectFlatFrom(held, 50);
    // The record has long been full: it keeps the latest events, no more.
    EXPECT_EQ(held.back().audioRecord, engine::SilentAudioDevice::kRecordLimit);
}

}  // namespace
