#pragma once
// The gridlegion program as an object, so tests can run it without a process:
//
//     game::App app;
//     if (auto code = app.Parse(argc, argv)) return *code;   // --help, --version, usage errors
//     return app.Run();
//
// Stages of Run(): Prepare (data folder, log file) -> MakeEngine -> RegisterScenes ->
// LoadFirstScene (the splash, which starts the profile, audio and services) -> Loop -> shutdown. To add an option, declare it in AddOptions() and read it
// in the stage that needs it; to add a subcommand, add it in AddOptions() and branch in Run().

#include "app/BattleCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/UnitGallery.h"
#include "platform/Engine.h"
#include "platform/render/Image.h"

// The option parser is a large header; only App.cpp needs its insides.
namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace game {

struct AppOptions {
    bool headless = false;
    std::optional<int64_t> frames;
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::string screenshot;  // PNG of the last frame, written after the run
    bool uiGallery = false;  // open the interface gallery instead of the game
    GalleryOptions gallery;  // --unit-gallery, --unit, --anim, --skin
    bool autoplay = false;   // the bot plays the game through injected touches
    int levels = 1;          // with autoplay: levels to play before exiting
    int width = 450, height = 975;  // logical screen, --size WxH
    bool skipTutorial = false;  // --skip-tutorial
    std::string remoteConfig;  // --remote-config: the operator's remote settings file
    bool cheats = false;     // --cheats: the game screen shows the developer's cheat button
    std::string ads;         // --ads fill|nofill|fail: how the local ad network answers
};

class App {
public:
    App();
    ~App();

    // Parses the command line. Returns the exit code when the program must stop now: 0 after
    // --help or --version, 2 after a usage error (message on stderr).
    std::optional<int> Parse(int argc, const char* const* argv);
    // Runs the game with the parsed options; returns the process exit code.
    int Run();
    // Parse, then Run.
    int Main(int argc, const char* const* argv);

    const AppOptions& options() const { return options_; }
    // Whether this program was built for debugging (NDEBUG not defined): the cheat button is then
    // shown without --cheats. Tests set false to run as a release build does.
    static constexpr bool kDebugBuild =
#ifdef NDEBUG
        false;
#else
        true;
#endif
    void SetDebugBuild(bool on) { debugBuild_ = on; }
    // The cheat button is shown: a debug build, or --cheats.
    bool cheatsShown() const { return debugBuild_ || options_.cheats; }
    // The engine while Run() is running (tests may drive it from a system), else nullptr.
    engine::Engine* engine() const { return engine_.get(); }

    // The last frame's pixels after Run(), when a screenshot was asked for or captureLastFrame
    // was set before Run() (empty otherwise).
    const engine::Image& lastFrame() const { return lastFrame_; }
    void SetCaptureLastFrame(bool on) { captureLastFrame_ = on; }
    // Called once the engine and its systems are made, before the first scene loads: tests add
    // systems of their own here (a player's taps, a stop once the game scene is up).
    void SetOnEngineReady(std::function<void(engine::Engine&)> hook) { onEngineReady_ = std::move(hook); }

    // The scene a run opens first, and the one it loads when the start-up is done.
    static constexpr const char* kFirstScene = "SplashScene";
    static constexpr const char* kGameScene = "GameScene";
    // "450x975" -> (450, 975); none unless both sides are 200 to 4000 pixels and the screen is
    // portrait (the width no more than the height).
    static std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);
    // The art's raster scale for a window of `output` pixels showing a `logical` screen: the art
    // is drawn at about its authored size on a screen shown 1:1, so 1x there, up to 2x for a
    // screen shown twice as large or more (high-density screens, big windows), in half steps.
    static float WindowRasterScale(engine::Vec2 output, engine::Vec2 logical);

private:
    void AddOptions();
    void Prepare();
    void MakeEngine();
    void RegisterScenes();
    // The local ad network and the ads managers, with their splash steps.
    void InstallAds();
    // Takes back what RegisterScenes put in the process-wide hooks, so a later run in the same
    // process (tests, benchmarks) starts from a clean slate.
    void UninstallServices();
    void LoadFirstScene();
    int Loop();
    int FinishFrames();
    bool wantsLastFrame() const;

    std::unique_ptr<CLI::App> cliOwner_;
    CLI::App& cli_;
    AppOptions options_;
    // `save dump FILE` and `save check DIR`: run instead of the game.
    CLI::App* saveDump_ = nullptr;
    CLI::App* saveCheck_ = nullptr;
    std::string savePath_;
    std::string screenSize_;  // --size as typed
    // `content check [--content-dir DIR]`: runs instead of the game.
    CLI::App* contentCheck_ = nullptr;
    CLI::App* battle_ = nullptr;
    BattleCommandOptions battleOptions_;
    std::vector<std::string> battleScreenshots_;
    std::string contentDir_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Image lastFrame_;
    bool captureLastFrame_ = false;
    int64_t framesRun_ = -1;  // by the last Loop()
    std::string displayError_;
    CLI::Option* levelsOption_ = nullptr;
    std::function<void(engine::Engine&)> onEngineReady_;
    bool debugBuild_ = kDebugBuild;
};

}  // namespace game
