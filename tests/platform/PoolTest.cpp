#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/SceneManager.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

struct Counter : ComponentT<Counter> {
    int awakes = 0, enables = 0, disables = 0, spawns = 0, despawns = 0;
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnPoolSpawn() override { ++spawns; }
    void OnPoolDespawn() override { ++despawns; }
};

class Pooling : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        tmpl = SceneObject::CreateDetached("bullet");
        tmpl->transform().SetLocalPosition({3, 4, 0});
        tmpl->AddComponent<Counter>();
        SceneObject* trail = SceneObject::Create("trail", tmpl.get());
        trail->AddComponent<Counter>();
        trail->SetActive(false);
    }
    std::unique_ptr<SceneObject> tmpl;
};

TEST_F(Pooling, DespawnedCopyIsReusedWithItsIdentity) {
    ObjectPool& pool = eng().pool();
    SceneObject* a = pool.Spawn(*tmpl);
    ASSERT_NE(a, nullptr);
    Ref<SceneObject> ref(a);
    auto* c = a->GetComponent<Counter>();
    a->transform().SetPosition({9, 9, 0});
    bool stoppedRoutine = false;
    c->StartRoutine([](bool* s) -> Routine {
        struct OnExit {
            bool* s;
            ~OnExit() { *s = true; }
        } exit{s};
        co_await WaitSeconds(100);
    }(&stoppedRoutine));

    pool.Despawn(a);
    EXPECT_TRUE(stoppedRoutine);
    EXPECT_TRUE(ref);  // kept, not destroyed
    EXPECT_TRUE(pool.IsKept(*a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(SceneManager::activeScene().rootCount(), 0u);
    EXPECT_TRUE(FindObjectsOfType<Counter>(true).empty());  // storage is in no scene
    EXPECT_EQ(pool.CountKept(*tmpl), 1u);
    pool.Despawn(a);  // twice: nothing
    EXPECT_EQ(pool.CountKept(*tmpl), 1u);

    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* b = pool.Spawn(*tmpl, parent);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->parent(), parent);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(b->transform().localPosition(), Vec3(3, 4, 0));  // reset to the template's
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->enables, 2);
    EXPECT_EQ(c->disables, 1);
    EXPECT_EQ(c->spawns, 0);  // notices are off by default
    EXPECT_EQ(pool.CountKept(*tmpl), 0u);

    // Another template is pooled apart.
    auto other = SceneObject::CreateDetached("other");
    pool.Despawn(b);
    EXPECT_NE(pool.Spawn(*other), a);
}

TEST_F(Pooling, NoticesReachEveryComponentOfTheCopy) {
    ObjectPool& pool = eng().pool();
    pool.sendNotices = true;
    SceneObject* a = pool.Spawn(*tmpl);
    auto counters = a->GetComponentsInChildren<Counter>(true);
    ASSERT_EQ(counters.size(), 2u);
    for (auto* c : counters) EXPECT_EQ(c->spawns, 1);
    pool.Despawn(a);
    pool.Spawn(*tmpl);
    for (auto* c : counters) {
        EXPECT_EQ(c->spawns, 2);
        EXPECT_EQ(c->despawns, 1);
    }
    // The inactive child never woke, notices or not.
    EXPECT_EQ(counters[1]->awakes, 0);
}

TEST_F(Pooling, ForeignObjectIsDestroyedAndDestroyedCopiesAreSkipped) {
    ObjectPool& pool = eng().pool();
    SceneObject* plain = Instantiate(*tmpl);
    Ref<SceneObject> plainRef(plain);
    pool.Despawn(plain);
    EXPECT_FALSE(plainRef);

    SceneObject* a = pool.Spawn(*tmpl);
    pool.Despawn(a);
    Destroy(a);  // someone destroys a kept copy through an old reference
    eng().RunFrame();
    EXPECT_EQ(pool.CountKept(*tmpl), 0u);
    SceneObject* b = pool.Spawn(*tmpl);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsAlive());

    pool.Prewarm(*tmpl, 5);
    EXPECT_EQ(pool.CountKept(*tmpl), 5u);
    EXPECT_EQ(b->GetComponent<Counter>()->awakes, 1);
    pool.Clear();
    EXPECT_EQ(pool.CountKept(*tmpl), 0u);
}

// A long run meets many templates and, now and then, more copies of one at once than usual. Each
// scene load ends a window of use: kept copies that no scene of the last idleWindows took out
// are freed, so the pool holds what recent scenes used, not the most any scene ever used.
struct Freed : ComponentT<Freed> {
    static inline int count = 0;
    void OnDestroy() override { ++count; }
};

TEST_F(Pooling, ScenesFreeTheCopiesRecentScenesLeftUnused) {
    tmpl->AddComponent<Freed>();
    Freed::count = 0;
    SceneManager::Register("PoolLevel", [](Scene&) {});
    ObjectPool& pool = eng().pool();
    ASSERT_EQ(pool.idleWindows, 3u);

    // Copies out at once during each scene, and the copies kept after its load.
    const std::vector<size_t> used = {5, 2, 2, 2, 2, 0, 0, 0, 3};
    const std::vector<size_t> kept = {5, 5, 5, 2, 2, 2, 2, 0, 3};
    std::vector<Ref<SceneObject>> everMade;
    for (size_t scene = 0; scene < used.size(); ++scene) {
        std::vector<SceneObject*> out;
        for (size_t i = 0; i < used[scene]; ++i) {
            out.push_back(pool.Spawn(*tmpl));
            everMade.emplace_back(out.back());
        }
        eng().RunFrames(3);
        for (SceneObject* copy : out) pool.Despawn(copy);
        eng().RunFrames(3);  // frames without a load free nothing
        EXPECT_EQ(pool.CountKept(*tmpl), std::max(kept[scene ? scene - 1 : 0], used[scene]))
            << "scene " << scene;
        SceneManager::LoadScene("PoolLevel");
        eng().RunFrame();
        EXPECT_EQ(pool.CountKept(*tmpl), kept[scene]) << "after scene " << scene;
    }
    // Freed copies are gone for good: their references read empty, OnDestroy ran once for each;
    // the ones kept are whole and come back reset.
    size_t alive = 0;
    for (const auto& ref : everMade) alive += static_cast<bool>(ref);
    EXPECT_EQ(alive, 3u);
    EXPECT_EQ(Freed::count, 5);
    SceneObject* again = pool.Spawn(*tmpl);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->transform().localPosition(), Vec3(3, 4, 0));
}

}  // namespace
