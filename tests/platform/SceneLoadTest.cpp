/*
 * Checks how a scene load swaps the active scene, what survives the swap and in which order
 * objects die and awake. Builders registered under a name create objects with a probe, which
 * appends its callbacks to a list owned by the fixture. One builder runs in one go; the other is a
 * coroutine that yields its progress, so its work can be spread over frames. A load request only
 * takes effect while frames run, so the tests run the engine before they look at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/scene/SceneManager.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

struct Probe : ComponentT<Probe> {
    // Shared by all probes and dereferenced unchecked, so it must point at a live list whenever a
    // probe can awake or be destroyed.
    static inline std::vector<std::string>* events = nullptr;
    void Awake() override { events->push_back(name() + ".Awake"); }
    void OnDestroy() override { events->push_back(name() + ".OnDestroy"); }
};

class SceneLoading : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Probe::events = &events;
        SceneManager::Register("Menu", [](Scene&) {
            SceneObject::Create("menu-a")->AddComponent<Probe>();
            SceneObject::Create("menu-b")->AddComponent<Probe>();
        });
        SceneManager::RegisterStepped("Big", [](Scene&) -> Generator<float> {
            for (int i = 1; i <= 4; ++i) {
                SceneObject::Create("part" + std::to_string(i))->AddComponent<Probe>();
                // Yields 0.25, 0.5, 0.75 and 1.0, each after one more part exists.
                co_yield i / 4.0f;
            }
        });
    }
    void TearDown() override {
        // The base goes first, while the list is still reachable: a probe destroyed during its
        // tear-down writes there.
        EngineTest::TearDown();
        Probe::events = nullptr;
    }
    static std::vector<std::string> RootNames(const Scene& s) {
        std::vector<std::string> out;
        for (SceneObject* o : s.GetRootObjects()) out.push_back(o->name());
        return out;
    }
    std::vector<std::string> events;
};

using V = std::vector<std::string>;

TEST_F(SceneLoading, LoadKeepsDontDestroyOnLoadAndDestroysTheRest) {
    SceneObject* keep = SceneObject::Create("keep");
    keep->AddComponent<Probe>();
    SceneObject::Create("child", keep);
    SceneObject::Create("lose")->AddComponent<Probe>();
    SceneManager::DontDestroyOnLoad(*keep->GetChild(0));  // acts on the root
    Ref<SceneObject> keepRef(keep);
    // Drops the Awake entries of keep and lose, so the comparison below holds only what the load
    // causes.
    events.clear();

    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(SceneManager::activeScene().name(), "");  // at the end of the frame
    eng().RunFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "Menu");
    EXPECT_EQ(RootNames(SceneManager::activeScene()), (V{"menu-a", "menu-b"}));
    EXPECT_TRUE(keepRef);
    EXPECT_TRUE(keep->activeInHierarchy());
    EXPECT_TRUE(keep->isDontDestroyOnLoad());
    EXPECT_EQ(events, (V{"lose.OnDestroy", "menu-a.Awake", "menu-b.Awake"}));
    // Look-ups see both scenes, the active one first.
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 3u);
    EXPECT_EQ(FindObjectsOfType<Probe>().back()->name(), "keep");

    events.clear();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));  // reloading makes fresh objects
    eng().RunFrame();
    EXPECT_EQ(events, (V{"menu-a.OnDestroy", "menu-b.OnDestroy", "menu-a.Awake", "menu-b.Awake"}));
}

TEST_F(SceneLoading, AsyncLoadBuildsOverSeveralFramesThenActivates) {
    SceneObject::Create("old");
    auto op = SceneManager::LoadSceneAsync("Big");
    ASSERT_NE(op, nullptr);
    std::vector<float> progress;
    int frames = 0;
    // The cap of 20 frames turns a load that never finishes into a failed assertion, not a hang.
    while (!op->isDone() && frames < 20) {
        eng().RunFrame();
        ++frames;
        progress.push_back(op->progress());
        if (!op->isDone()) {
            // Built objects wait, asleep, until the scene is activated.
            EXPECT_EQ(SceneManager::activeScene().name(), "");
        }
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(frames, 5);
    // Building fills the first 0.9 of the progress: the first yield gives 0.25 * 0.9 = 0.225, the
    // fourth 1.0 * 0.9 = 0.9. Activation takes the fifth frame and gives 1.0.
    const std::vector<float> expected{0.225f, 0.45f, 0.675f, 0.9f, 1.0f};
    ASSERT_EQ(progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-6) << i;
    EXPECT_EQ(RootNames(SceneManager::activeScene()), (V{"part1", "part2", "part3", "part4"}));
    EXPECT_EQ(events, (V{"part1.Awake", "part2.Awake", "part3.Awake", "part4.Awake"}));
    EXPECT_FALSE(SceneManager::isLoading());
}

TEST_F(SceneLoading, UnknownSceneIsAnErrorAndChangesNothing) {
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log().ContainsError("'Nowhere' is not registered"));
    eng().RunFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "");
}

}  // namespace
