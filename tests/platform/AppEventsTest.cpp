// The application's focus and background notices as the window sends them, and the notice of a
// change of the active scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/AppEvents.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

using namespace engine;

namespace {

using V = std::vector<std::string>;

// An engine whose "window" sends the events the test queues, one batch per frame.
class AppEventsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng().AddSystem(std::make_unique<InputSystem>([this](std::vector<DisplayEvent>& out) {
            out.insert(out.end(), window.begin(), window.end());
            window.clear();
        }));
        ids.push_back(AppEvents::AddFocusListener([this](bool f) { heard.push_back(f ? "focus" : "blur"); }));
        ids.push_back(AppEvents::AddPauseListener([this](bool p) { heard.push_back(p ? "pause" : "resume"); }));
    }
    void TearDown() override {
        for (int id : ids) AppEvents::RemoveListener(id);
        EngineTest::TearDown();
    }
    void Send(std::initializer_list<DisplayEventType> types) {
        for (DisplayEventType t : types) window.push_back({t, {}, 0, 0, {}});
        eng().RunFrame();
    }

    std::vector<DisplayEvent> window;
    std::vector<int> ids;
    V heard;
};

TEST_F(AppEventsTest, WindowFocusAndMinimiseReachTheGameOnce) {
    EXPECT_TRUE(AppEvents::HasFocus());
    EXPECT_FALSE(AppEvents::IsPaused());

    // Minimising a window takes the focus too: both notices, each once.
    Send({DisplayEventType::FocusLost, DisplayEventType::Minimized, DisplayEventType::FocusLost});
    EXPECT_EQ(heard, (V{"blur", "pause"}));
    EXPECT_FALSE(AppEvents::HasFocus());
    EXPECT_TRUE(AppEvents::IsPaused());

    Send({DisplayEventType::Restored, DisplayEventType::FocusGained});
    EXPECT_EQ(heard, (V{"blur", "pause", "resume", "focus"}));
    EXPECT_TRUE(AppEvents::HasFocus());
    EXPECT_FALSE(AppEvents::IsPaused());

    // A restore from a maximised window is no return from the background.
    Send({DisplayEventType::Restored});
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(AppEventsTest, ListenerRemovedWhileCalledIsNotCalledAgainAndNewEngineStartsFocused) {
    int calls = 0;
    int self = 0;
    self = AppEvents::AddFocusListener([&](bool) {
        ++calls;
        AppEvents::RemoveListener(self);
    });
    Send({DisplayEventType::FocusLost});
    Send({DisplayEventType::FocusGained});
    EXPECT_EQ(calls, 1);

    Send({DisplayEventType::FocusLost, DisplayEventType::Minimized});
    // A new engine (a new run) starts focused, with no notice.
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineConfig{});
    eng().AddSystem(std::make_unique<InputSystem>());
    EXPECT_TRUE(AppEvents::HasFocus());
    EXPECT_FALSE(AppEvents::IsPaused());
    EXPECT_EQ(heard, (V{"blur", "focus", "blur", "pause"}));
}

TEST_F(AppEventsTest, ActiveSceneChangeIsAnnouncedAfterTheNewSceneWakes) {
    SceneManager::Register("A", [](Scene&) { SceneObject::Create("a"); });
    SceneManager::Register("B", [](Scene&) { SceneObject::Create("b"); });
    V changes;
    int id = SceneManager::AddActiveSceneChanged([&](const std::string& from, const std::string& to) {
        changes.push_back(from + ">" + to + " root " + SceneManager::activeScene().GetRootObjects().front()->name());
    });
    SceneManager::LoadScene("A");
    eng().RunFrame();
    SceneManager::LoadSceneAsync("B");
    eng().RunFrames(4);
    SceneManager::RemoveActiveSceneChanged(id);
    SceneManager::LoadScene("A");
    eng().RunFrame();
    EXPECT_EQ(changes, (V{">A root a", "A>B root b"}));
}

}  // namespace
