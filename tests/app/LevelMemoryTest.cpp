// Level after level the game must reuse what it made. The bot plays on through the real scene
// reloads, and at every new board: the same templates are kept and registered, the pool keeps
// copies only of those templates, every object that exists is in a scene, a template or the
// pool (no more strays than at the first board), and the silent device's record stays bounded.
//
// Pooled copies themselves may grow: a new enemy kind, or more of one at a time than before, adds
// copies that are handed out again later. The default run is short enough for the sanitizer
// build; the long one is disabled and runs with
//     test_app --gtest_also_run_disabled_tests --gtest_filter='LevelMemory.DISABLED_*'

#include <gtest/gtest.h>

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

namespace {

using namespace game;

// Objects and components of a tree.
size_t TreeSize(const engine::SceneObject& root) {
    size_t n = 0;
    root.ForEachInTree([&](const engine::SceneObject& o) { n += 1 + o.componentCount(); });
    return n;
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
};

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

    engine::AudioSystem* audio_ = nullptr;
};

TEST_F(LevelMemory, ABoardAfterEachLevelHoldsWhatTheFirstHeld) {
    std::vector<Held> held = Play(8);
    ASSERT_EQ(held.size(), 9u);
    ExpectFlat(held);
}

// About four minutes under the sanitizers: run by hand after changes to scene loading or pooling.
TEST_F(LevelMemory, DISABLED_ThreeHundredLevelsStayFlat) {
    std::vector<Held> held = Play(300);
    ASSERT_EQ(held.size(), 301u);
    ExpectFlat(held);
    // The record has long been full: it keeps the latest events, no more.
    EXPECT_EQ(held.back().audioRecord, engine::SilentAudioDevice::kRecordLimit);
}

}  // namespace
