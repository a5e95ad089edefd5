// The connection check a player meets when the remote switch check_internet is on: PLAY asks the
// probe first, and only a made connection starts the battle. The probe connects to a listener of
// this test on the loopback address, or to a loopback port nobody listens on.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <thread>

#include "../game/GameSceneHarness.h"
#include "game/GameScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "services/FirebaseManager.h"

namespace {

using namespace game;

// A loopback port, listening or closed again.
struct LoopbackPort {
    int fd = -1;
    int port = 0;
    explicit LoopbackPort(bool listening) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (listening) {
            listen(fd, 4);
        } else {
            close(fd);
            fd = -1;
        }
    }
    ~LoopbackPort() {
        if (fd >= 0) close(fd);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
};

class ConnectionCheckGame : public scenetest::GameSceneHarness<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        online_ = std::make_unique<LoopbackPort>(GetParam());
        remoteFile_ = std::filesystem::temp_directory_path() / ("gl-probe-remote-" + std::to_string(getpid()) + ".json");
        std::ofstream(remoteFile_) << R"({"check_internet": true})";
        // The builder goes in before the scene is built, the manager once the engine runs.
        FirebaseManager::Options options;
        options.remoteConfigFile = remoteFile_;
        options.probeAddress = online_->address();
        FirebaseManager::Install(options);
        OpenGameScene(true, 5000);
        FirebaseManager::Install(options);
        ASSERT_TRUE(engine_->RunUntil([] { return FirebaseManager::remote().FetchDone.load(); }, 600));
        ASSERT_TRUE(GameScene::GetRemoteSettings().CheckInternet);
    }
    void TearDown() override {
        FirebaseManager::Uninstall();
        CloseGameScene();
        std::filesystem::remove(remoteFile_);
    }
    std::unique_ptr<LoopbackPort> online_;
    std::filesystem::path remoteFile_;
};

TEST_P(ConnectionCheckGame, PlayStartsTheBattleOnlyWhenTheProbeConnects) {
    bool online = GetParam();
    GameScene* screen = GameScene::main();
    ASSERT_TRUE(screen && screen->checkConnection);
    engine::Log::Capture log;
    auto* rt = screen->btnPlay->gameObject().GetComponent<engine::ui::RectTransform>();
    std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
    ASSERT_TRUE(r);
    engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
    GameManager* gm = GameManager::Instance();
    // The probe answers on its own thread, in real time; the frames go on meanwhile.
    bool answered = false;
    for (int i = 0; i < 300 && !answered; ++i) {
        engine_->RunFrames(1);
        answered = gm->state() == GameState::Playing || log.Contains("Connection Error");
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answered);
    if (online) {
        EXPECT_EQ(gm->state(), GameState::Playing);
    } else {
        EXPECT_EQ(gm->state(), GameState::Prepare);
        EXPECT_TRUE(log.Contains("Connection Error: Plase check your internet connection to continue playing"));
        EXPECT_TRUE(screen->btnPlay->interactable());
    }
}

INSTANTIATE_TEST_SUITE_P(OnlineAndOffline, ConnectionCheckGame, ::testing::Bool());

}  // namespace
