#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/input/Input.h"

using namespace engine;

namespace {

class InputTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng().AddSystem(std::make_unique<InputSystem>());
    }
    // One letter per frame: D down, H held, U up, . nothing; M when it moved.
    std::string Record(int frames) {
        std::string out;
        for (int i = 0; i < frames; ++i) {
            eng().RunFrame();
            char c = Input::TouchDown() ? 'D' : Input::TouchUp() ? 'U' : Input::TouchHeld() ? 'H' : '.';
            out += c;
            if (Input::TouchMoved()) out += 'M';
        }
        return out;
    }
};

TEST_F(InputTest, InjectedTouchesPlayOutOneTransitionPerFrame) {
    Input::InjectTap({10, 20});
    EXPECT_EQ(Record(3), "DMU.");  // the first frame also moves the pointer there
    EXPECT_EQ(Input::touchPosition(), (Vec2{10, 20}));

    // Moves queued before a transition join its frame; what follows it waits for the next one.
    Input::InjectTouchMove({30, 30});
    Input::InjectTouchDown({40, 40});
    Input::InjectTouchMove({50, 40});
    Input::InjectTouchUp({50, 40});
    EXPECT_EQ(Record(3), "DMUM.");
    EXPECT_EQ(Input::touchStartPosition(), (Vec2{40, 40}));

    Input::InjectDrag({0, 0}, {80, 0}, 4);
    std::string drag = Record(7);
    EXPECT_EQ(drag, "DMHMHMHMHMU.");
    EXPECT_EQ(Input::touchPosition(), (Vec2{80, 0}));

    // A stray up without a down and a second down while held change nothing.
    Input::InjectTouchUp({1, 1});
    Input::InjectTouchDown({2, 2});
    Input::InjectTouchDown({3, 3});
    EXPECT_EQ(Record(3), "DMHMH");
    EXPECT_EQ(Input::pendingCount(), 0u);
}

TEST_F(InputTest, KeysBackAndWorldPoints) {
    Input::InjectKeyPress("Space");
    Input::InjectBack();
    eng().RunFrame();
    EXPECT_TRUE(Input::KeyDown("Space"));
    EXPECT_TRUE(Input::KeyHeld("Space"));
    EXPECT_TRUE(Input::BackDown());
    eng().RunFrame();
    EXPECT_FALSE(Input::KeyHeld("Space"));
    EXPECT_TRUE(Input::KeyUp("Space"));
    EXPECT_FALSE(Input::BackDown());
    eng().RunFrame();
    EXPECT_FALSE(Input::KeyUp("Space"));

    CameraView cam;
    cam.position = {1, 2};
    cam.orthographicSize = 4.875f;  // 100 pixels per unit on a 975 pixel tall screen
    Input::InjectTouchMove({225 + 100, 487.5f - 50});
    eng().RunFrame();
    Vec2 w = Input::TouchWorldPosition(cam);
    EXPECT_NEAR(w.x, 2, 1e-4f);
    EXPECT_NEAR(w.y, 2.5f, 1e-4f);
}

TEST_F(InputTest, WindowEventsFeedTheSameStateAndQuitStopsTheEngine) {
    std::vector<DisplayEvent> pending = {{DisplayEventType::PointerDown, {5, 5}, 3, 0, {}},  // right button
                                         {DisplayEventType::PointerDown, {6, 6}, 1, 0, {}},
                                         {DisplayEventType::Wheel, {}, 0, 2, {}}};
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineConfig{});
    eng().AddSystem(std::make_unique<InputSystem>([&](std::vector<DisplayEvent>& out) {
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
    }));
    eng().RunFrame();
    EXPECT_TRUE(Input::TouchDown());
    EXPECT_EQ(Input::touchStartPosition(), (Vec2{6, 6}));
    EXPECT_EQ(Input::wheelDelta(), 2);
    pending.push_back({DisplayEventType::Quit, {}, 0, 0, {}});
    EXPECT_EQ(eng().Run(100), 1);
}

}  // namespace
