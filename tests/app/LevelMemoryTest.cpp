// Level after level the game must reuse what it made. The bot plays on through the real scene
// reloads, and at every new board: the same templates are kept and registered, the pool keeps
// copies only of those templates, every object that exists is in a scene, a template or the
// pool (no more strays than at the first board), and the silent device's record stays bounded.
//
// Over a long run the game meets new kinds late and more of one at a time now and then; the pool
// frees the copies recent levels left unused, so from level 50 on the live objects, those outside
// the pool, the pooled copies and the heap show no upward trend (see ExpectFlatFrom).
// The default run is short enough for the sanitizer build; the soak of 300 levels is disabled and
// runs with scripts/soak.sh levels, or
//     test_app --gtest_also_run_disabled_tests --gtest_filter='LevelMemory.DISABLED_*'

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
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
    size_t firstCount = 0;          // where this board's pooled copies per template start in counts_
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

    // The pooled copies of the registry's template i at board `board`.
    size_t CountAt(const std::vector<Held>& held, size_t board, size_t i) const {
        const Held& h = held[board];
        return i < h.registered ? counts_[h.firstCount + i] : 0;
    }

    Held Now() {
        Held h;
        h.firstCount = counts_.size();
        const engine::ObjectPool& pool = engine_->pool();
        h.objects = engine::Object::LiveCount();
        h.keptTemplates = Content::KeptTemplateCount();
        h.pooled = pool.CountKept();
        h.pooledObjects = TreeSize(pool.storage());
        size_t accounted = h.pooledObjects;
        for (engine::SceneObject* root : engine::detail::LoadedRoots()) accounted += TreeSize(*root);
        if (Content* registry = Content::main()) {
            h.registered = registry->cItems.size();
            if (names_.empty())
                for (const Content::Item& entry : registry->cItems)
                    names_.push_back(entry.item ? entry.item->name() : std::string("(none)"));
            for (const Content::Item& entry : registry->cItems) {
                const engine::SceneObject* tmpl = entry.item.Get();
                size_t copies = tmpl ? pool.CountKept(*tmpl) : 0;
                counts_.push_back(static_cast<uint32_t>(copies));
                if (!tmpl) continue;
                accounted += TreeSize(*tmpl);
                h.pooledOfRegistered += copies;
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
        // The records are made room for before the first count, so the heap figures hold the
        // game's memory and not the test's (the bot's line a level into `out` aside).
        std::vector<Held> held;
        held.reserve(static_cast<size_t>(levels) + 1);
        if (Content* registry = Content::main()) {
            counts_.reserve((static_cast<size_t>(levels) + 1) * registry->cItems.size());
            names_.reserve(registry->cItems.size());
        }
        held.push_back(Now());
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

    // From level `from` on nothing grows level after level. The least-squares trend over those
    // boards stays within noise: under half an object a level, both for every live object and for
    // those outside the pool; under a tenth of a pooled copy a level (a pool that keeps each
    // template's highest count climbs by a third of a copy a level); and a heap rise over the run
    // under 5 % of its mean. No later board holds more outside the pool than the first 25 boards'
    // peak and 5 %, no template keeps more copies than one board can use, and the heap at the end is
    // within a quarter of the heap at from + 50.
    static constexpr size_t kMostCopiesOfOneTemplate = 48;
    static constexpr double kMostPooledCopiesALevel = 0.1;
    static constexpr double kMostHeapRiseOfMean = 0.05;
    struct Trends {
        double objects, outside, pooled, heap, meanHeap;
    };
    static Trends TrendsFrom(const std::vector<Held>& held, size_t from) {
        Trends t{};
        t.objects = Slope(held, from, [](const Held& h) { return h.objects; });
        t.outside = Slope(held, from, [](const Held& h) { return h.objects - h.pooledObjects; });
        t.pooled = Slope(held, from, [](const Held& h) { return h.pooled; });
        t.heap = Slope(held, from, [](const Held& h) { return h.heap; });
        for (size_t level = from; level < held.size(); ++level)
            t.meanHeap += static_cast<double>(held[level].heap);
        t.meanHeap /= static_cast<double>(held.size() - from);
        return t;
    }
    void ExpectFlatFrom(const std::vector<Held>& held, size_t from) const {
        ASSERT_GT(held.size(), from + 50);
        const Trends t = TrendsFrom(held, from);
        const double levels = static_cast<double>(held.size() - 1 - from);
        EXPECT_LT(t.objects, 0.5) << "live objects grow level after level";
        EXPECT_LT(t.outside, 0.5) << "objects outside the pool grow level after level";
        EXPECT_LT(t.pooled, kMostPooledCopiesALevel) << "pooled copies grow level after level";
        EXPECT_LT(t.heap * levels, kMostHeapRiseOfMean * t.meanHeap) << "the heap grows level after level";
        auto outside = [](const Held& h) { return h.objects - h.pooledObjects; };
        size_t peak = 0;
        for (size_t level = from; level < from + 25; ++level) peak = std::max(peak, outside(held[level]));
        for (size_t level = from + 25; level < held.size(); ++level)
            EXPECT_LE(outside(held[level]), peak + peak / 20) << "after level " << level;
        for (size_t i = 0; i < names_.size(); ++i)
            EXPECT_LE(CountAt(held, held.size() - 1, i), kMostCopiesOfOneTemplate)
                << "pooled copies of " << names_[i];
        EXPECT_LE(held.back().heap, held[from + 50].heap + held[from + 50].heap / 4) << "the heap grew";
    }

    // The figures every 50 levels and the trends from level 50, for the soak's record.
    void Print(const std::vector<Held>& held) const {
        std::printf("%6s %9s %9s %7s %10s %10s\n", "level", "objects", "outside", "pooled", "heap MiB", "RSS MiB");
        for (size_t level = 0; level < held.size(); level += (level < 50 ? 10 : 50)) {
            const Held& h = held[level];
            std::printf("%6zu %9zu %9zu %7zu %10.1f %10.1f\n", level, h.objects, h.objects - h.pooledObjects,
                        h.pooled, h.heap / 1048576.0, h.resident / 1048576.0);
        }
        if (held.size() <= 51) return;
        const Trends t = TrendsFrom(held, 50);
        const double rise = t.heap * static_cast<double>(held.size() - 51) / t.meanHeap;
        std::printf(
            "trend a level from 50: objects %+.3f, outside %+.3f, pooled %+.4f, heap %+.0f bytes "
            "(%+.1f %% of its mean over the run)\n",
            t.objects, t.outside, t.pooled, t.heap, 100.0 * rise);
        // Which templates' copies passed their earlier highest count after level 50, and when (at a
        // board's start some copies are out on the board, so counts also go down).
        for (size_t i = 0; i < names_.size(); ++i) {
            size_t most = 0;
            for (size_t level = 0; level <= 50; ++level) most = std::max(most, CountAt(held, level, i));
            std::string when;
            for (size_t level = 51; level < held.size(); ++level) {
                if (CountAt(held, level, i) <= most) continue;
                most = CountAt(held, level, i);
                when += " " + std::to_string(level);
            }
            if (!when.empty())
                std::printf("pooled %s: %zu at the end, highest %zu; new highs after levels%s\n",
                            names_[i].c_str(), CountAt(held, held.size() - 1, i), most, when.c_str());
        }
        std::fflush(stdout);
    }

    std::vector<uint32_t> counts_;    // pooled copies per registered template, board after board
    std::vector<std::string> names_;  // the registered templates' names, in registry order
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
