/*
 * Carries one run of the program from its command line to its exit code. Main hands the arguments
 * to Parse, which either settles the exit code itself or leaves its results in options_,
 * battleOptions_ and the subcommand pointers for Run. Run answers a subcommand straight away.
 * Otherwise it builds the engine, installs the services, loads the first scene, runs the frames
 * and takes the last picture. The order matters: scenes and services are registered on a living
 * engine before the first scene loads, and they are uninstalled before that engine is destroyed.
 * Signals reach the loop through one flag, which a small engine system polls.
 */
#include "app/App.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <limits>

#include "app/Autoplay.h"
#include "app/UIGallery.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/audio/AudioSystem.h"
#include "platform/debug/DebugPanel.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprites.h"
#include "platform/tween/Tweens.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UISystem.h"
#include "app/ContentCheck.h"
#include "board/ContentLoader.h"
#include "game/GameScene.h"
#include "game/GameSceneSetup.h"
#include "ui/HeroScreens.h"
#include "ui/PopupSpin.h"
#include "ui/TutorialManager.h"
#include "ui/Screens.h"
#include "services/AdsManager.h"
#include "services/AppFocusManager.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "platform/ads/AdSettings.h"
#include "profile/SaveTool.h"
#include "services/InAppManager.h"
#include "services/FirebaseManager.h"
#include "ui/SplashScene.h"
#include "services/SROptions.h"
#include "services/VibrateManager.h"

namespace game {

namespace {

// Written by the signal handler and read by StopOnSignal. A volatile sig_atomic_t is a type the
// language lets a handler write while the main code is anywhere, even in the middle of an
// allocation. Run sets it back to 0 before it installs the handler.
volatile std::sig_atomic_t g_stopSignal = 0;

// Does nothing but set the flag: logging, allocating or quitting from here could interrupt the
// same work half done and deadlock or corrupt it.
extern "C" void OnStopSignal(int) {
    g_stopSignal = 1;
}

// Turns Ctrl+C / SIGTERM into an orderly quit at the next frame.
class StopOnSignal : public engine::System {
public:
    explicit StopOnSignal(engine::Engine& e) : engine_(e) {}
    void BeginFrame() override {
        if (g_stopSignal) engine_.Quit();
    }
    // Without this, Ctrl+C during a pause would have no effect until the game resumed.
    bool RunsWhilePaused() const override { return true; }

private:
    engine::Engine& engine_;
};

// Rasterises the art again when the window grows past what it was rasterised for (never when it
// shrinks: the larger copies stay good).
class RasterFollowsWindow : public engine::System {
public:
    // Sets the scale as soon as it is constructed. MakeEngine runs before LoadFirstScene, so the
    // first scene's art is already made for the real window size.
    explicit RasterFollowsWindow(engine::Display& display) : display_(display), scale_(App::WindowRasterScale(display.outputSize(), display.logicalSize())) {
        engine::Vec2 out = display.outputSize();
        engine::Log::Info("Sprites: the art is rasterised at ", scale_, "x for a ", static_cast<int>(out.x), "x",
                          static_cast<int>(out.y), " window");
        engine::Sprites::SetRasterScale(scale_);
    }
    void BeginFrame() override {
        // The scale comes in half steps from 1 to 2 and is raised here but not lowered, so one run
        // redraws its art at most twice. With a 450x975 logical screen, a window grown from
        // 450x975 to 675x1470 goes from 1x to 1.5x; shrinking it again keeps 1.5x.
        float want = App::WindowRasterScale(display_.outputSize(), display_.logicalSize());
        if (want <= scale_) return;
        scale_ = want;
        engine::Log::Info("Sprites: the window grew; the art is drawn again at ", scale_, "x");
        engine::Sprites::SetRasterScale(scale_, /*remakeDrawn=*/true);
    }
    // A window can be resized during a pause too, so the check goes on then.
    bool RunsWhilePaused() const override { return true; }

private:
    engine::Display& display_;
    float scale_;
};

// A seed is plain digits that fit 64 bits: CLI11 alone would wrap "-1" and clamp an overflow.
CLI::Validator SeedNumber() {
    return CLI::Validator(
        [](const std::string& v) -> std::string {
            // Three tests are needed together. Parsing into an unsigned type refuses the sign of
            // "-1", ec reports a number too large such as 18446744073709551616, and the end
            // pointer catches trailing text as in "12x". An empty result tells CLI11 that the
            // value is accepted.
            uint64_t n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) return {};
            return "must be a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max());
        },
        "N");
}

}  // namespace

// cli_ refers to the object that cliOwner_ holds, so cliOwner_ has to be declared before it in the
// class: members are initialised in the order of declaration, not in the order written here.
App::App()
    : cliOwner_(std::make_unique<CLI::App>("Grid Legion - merge units, then watch them battle")), cli_(*cliOwner_) {
    AddOptions();
}

// Defined here, where CLI::App and the engine are complete types, as a unique_ptr needs to delete
// what it owns.
App::~App() = default;

// Binds the options to members of this object, which CLI11 fills while Parse runs. The checks
// given here see a single value at a time; rules that tie several options together are in Parse.
void App::AddOptions() {
    cli_.set_version_flag("--version", std::string("gridlegion ") + GL_VERSION);
    cli_.add_flag("--headless", options_.headless, "Run without a window, on a fixed clock");
    cli_.add_option("--frames", options_.frames,
                    "Frames to run before exiting (headless default: 1; windowed default: until closed)")
        ->check(CLI::Validator(
            [](const std::string& v) -> std::string {
                // At most 18 digits pass. The largest such number, 999999999999999999, still fits
                // a signed 64-bit count, so the conversion that follows cannot overflow.
                bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
                return digits && v.size() < 19 ? std::string()
                                               : "must be a whole number of frames, 0 or more";
            },
            "N"));
    cli_.add_option("--data-dir", options_.dataDir,
                    "Folder for saves, settings and logs (default: $XDG_DATA_HOME/grid-legion, "
                    "else ~/.local/share/grid-legion)");
    cli_.add_flag("--ui-gallery", options_.uiGallery, "Show the interface gallery instead of the game");
    cli_.add_option("--screenshot", options_.screenshot,
                    "Write the last frame as a PNG file after the run (see --frames)");
    cli_.add_option("--seed", options_.seed,
                    "Seed for the engine's random numbers (headless default: 1; windowed: the clock)")
        ->check(SeedNumber());
    cli_.add_flag("--unit-gallery", options_.gallery.gallery,
                  "Show every unit in a grid, playing its idle, with its name");
    cli_.add_option("--unit", options_.gallery.unit, "Show one unit large (an id such as Danh_Gan_1)");
    cli_.add_option("--anim", options_.gallery.anim,
                    "With --unit: the animation to play, a kind (Attack, Run, Hit, Die, Victory, ...) or a clip name");
    cli_.add_flag("--autoplay", options_.autoplay,
                  "Let the bot play (buy, merge, play) through touches; one line per level");
    // The option itself is kept because the value alone cannot tell a given "--levels 1" from the
    // default; Parse asks it for its count.
    levelsOption_ = cli_.add_option("--levels", options_.levels, "With --autoplay: levels to play (default 1)")
                        ->check(CLI::Range(1, 1000000));
    // Kept as text and converted in Parse by the same ParseScreenSize that checks it here. For
    // "975x450" the check fails, but the swapped "450x975" passes, so the message speaks of the
    // order of the sides instead of the format.
    cli_.add_option("--size", screenSize_,
                    "Logical screen size in pixels, e.g. 768x1024 for a tablet or 390x844 for a long phone "
                    "(default 450x975)")
        ->check(CLI::Validator(
            [](const std::string& v) -> std::string {
                if (ParseScreenSize(v)) return {};
                size_t x = v.find('x');
                if (x != std::string::npos && ParseScreenSize(v.substr(x + 1) + "x" + v.substr(0, x)))
                    return "the screen is portrait: give the width first, no more than the height (e.g. "
                           "450x975)";
                return "must be WIDTHxHEIGHT, each 200 to 4000 pixels";
            },
            "WxH"));
    cli_.add_option("--skin", options_.gallery.skin, "Skin of the shown units, counted from 0 (default 1)");
    cli_.add_flag("--skip-tutorial", options_.skipTutorial,
                  "No tutorial: the profile records it as skipped and never shows it");
    cli_.add_option("--remote-config", options_.remoteConfig,
                    "Remote settings file, read once at start (default: DATA_DIR/remote_config.json; "
                    "none: the built-in values)")
        ->check(CLI::ExistingFile);
    cli_.add_flag("--cheats", options_.cheats,
                  "Show the developer's cheat button on the game screen (always shown in a debug build)");
    cli_.add_option("--ads", options_.ads,
                    "How the local ads answer: fill, nofill or fail (default: ads.json in the data folder, "
                    "else fill in a window and nofill headless)")
        ->check(CLI::IsMember({"fill", "nofill", "fail"}));

    CLI::App* save = cli_.add_subcommand("save", "Inspect the record files without starting the game");
    // Exactly one of the inner commands must follow, so a bare "save" is a usage error.
    save->require_subcommand(1);
    saveDump_ = save->add_subcommand("dump", "Print a record file as JSON (exit 1 if it is unreadable)");
    saveDump_->add_option("FILE", savePath_, "One of the record files, e.g. DATA_DIR/UserDataPath")->required();
    saveCheck_ = save->add_subcommand("check", "Say which record files of a folder are readable, and why not "
                                               "(exit 1 if one is unreadable or out of range)");
    // Shares savePath_ with the dump command, which works because one run can choose just one of
    // the two.
    saveCheck_->add_option("DIR", savePath_, "The data folder")->required();

    CLI::App* content = cli_.add_subcommand("content", "Check the authored content without starting the game");
    content->require_subcommand(1);
    contentCheck_ = content->add_subcommand("check", "Check every file the game loads (levels, units, attacks, art, "
                                                     "fonts, the profile defaults) and the authoring rules; print "
                                                     "each problem with its file and field (exit 1 if there is any)");
    contentCheck_->add_option("--content-dir", contentDir_, "The content folder (default: the game's own)");

    battle_ = cli_.add_subcommand("battle", "Run one level's battle headless and print each death and the winner");
    battle_->add_option("--level", battleOptions_.level, "The level, counted from 1 as the game shows it")
        ->required();
    battle_->add_option("--formation", battleOptions_.formation,
                        "Player units as UNIT@COLUMN,ROW;... on rows 0-2, e.g. \"Danh_Gan_3@2,0;Danh_Xa_2@4,1\" "
                        "(default: a formation that grows with the level)");
    battle_->add_option("--seed", battleOptions_.seed, "Seed of the battle's random numbers (default 1)")
        ->check(SeedNumber());
    battle_->add_flag("--skills", battleOptions_.skills,
                      "Open the battle with the four battle skills at their level-1 damage");
    // Takes two words, a number and a folder, so both arrive as text and Parse has to check the
    // number itself.
    battle_->add_option("--screenshot-every", battleScreenshots_, "Write a PNG every K frames into DIR")
        ->expected(2)
        ->type_name("K DIR");
}

// An empty result means the arguments are good and Run should go ahead. A value is the exit code
// to end with now: 0 after help or version, 2 for a usage error.
std::optional<int> App::Parse(int argc, const char* const* argv) {
    try {
        cli_.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version print to stdout and succeed; anything else is a usage error.
        int code = cli_.exit(e, std::cout, std::cerr);
        return code == 0 ? 0 : 2;
    }
    auto usage = [](const std::string& message) {
        std::cerr << message << "\nRun with --help for more information.\n";
        return 2;
    };
    // One thing runs at a time: the game, a gallery, the bot or a subcommand.
    std::vector<std::string> modes;
    if (options_.autoplay) modes.push_back("--autoplay");
    if (options_.uiGallery) modes.push_back("--ui-gallery");
    if (options_.gallery.gallery) modes.push_back("--unit-gallery");
    if (!options_.gallery.unit.empty()) modes.push_back("--unit");
    // Lists the top-level subcommands that were given, so "save dump" adds "save" alone. A plain
    // game run leaves the list empty, and with more than two entries the message names the first
    // two.
    for (const CLI::App* sub : cli_.get_subcommands()) modes.push_back(sub->get_name());
    if (modes.size() > 1) return usage(modes[0] + " and " + modes[1] + " cannot be used together");
    if (levelsOption_->count() && !options_.autoplay) return usage("--levels needs --autoplay");
    if (!battleScreenshots_.empty()) {
        const std::string& k = battleScreenshots_[0];
        int64_t every = 0;
        // The whole text must be a number above 0: "10x" stops before its end, and "-5" parses but
        // is refused by the last test. The second word, the folder, is there because the option
        // takes exactly two.
        auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), every);
        if (ec != std::errc() || end != k.data() + k.size() || every <= 0)
            return usage("--screenshot-every: K must be a whole number of frames above 0, not \"" + k + "\"");
        battleOptions_.screenshotEvery = every;
        battleOptions_.screenshotDir = battleScreenshots_[1];
    }
    // Also entered when just --anim or --skin is given, so that these are checked even if no unit
    // was asked for. It happens here so that a bad value ends as a usage error before a window
    // opens.
    if (options_.gallery.wanted() || !options_.gallery.anim.empty() || options_.gallery.skin) {
        std::string error = UnitGallery::Check(options_.gallery, CharacterDataManager::Instance());
        if (!error.empty()) return usage(error);
    }
    if (!screenSize_.empty()) {
        auto size = ParseScreenSize(screenSize_);
        // Read without a test because the option's check has already accepted this text with the
        // same function.
        options_.width = size->first;
        options_.height = size->second;
    }
    return std::nullopt;
}

// Reads "450x975" as 450 and 975, or returns nothing. Both sides must be 200 to 4000, and the
// width may equal the height but not exceed it.
std::optional<std::pair<int, int>> App::ParseScreenSize(const std::string& text) {
    size_t x = text.find('x');
    // Refuses a missing width ("x975") or height ("450x"). The number reader below relies on this,
    // since std::stoi throws on empty text.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto number = [](const std::string& part) -> std::optional<int> {
        // Four digits at most keep std::stoi within range. The split is at the first x, so a
        // second one as in "450x9x5" falls into the height and is refused as no digit.
        if (part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        int v = std::stoi(part);
        if (v < 200 || v > 4000) return std::nullopt;
        return v;
    };
    auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h || *w > *h) return std::nullopt;
    return std::make_pair(*w, *h);
}

void App::Prepare() {
    // Must come before Resolve, which would otherwise give the default folder.
    if (!options_.dataDir.empty()) engine::DataFolder::SetOverride(options_.dataDir);
    // The log opens before the folder's first use, so what that first use does (removing the
    // temporaries of interrupted saves) is in the log too.
    std::filesystem::path folder = engine::DataFolder::Resolve();
    // A failure here does not end the run: it goes on without a log file. A folder given with
    // --data-dir has already been tried in Run, which stops with a message if it cannot be used.
    if (!engine::DataFolder::Prepare(folder).empty() || !engine::Log::OpenFile(folder / "log.txt")) {
        engine::Log::Error("Cannot open the log file in ", folder.string());
    }
    // Called for its effect, not its result: this is the first use that the log was opened for.
    engine::DataFolder::Path();
}

// How many times larger than its logical size the art is rasterised. The tighter axis decides,
// rounded up to the next half so the art is not stretched: 540x1170 for a 450x975 screen is 1.2,
// and 1.2 * 2 = 2.4 goes up to 3, giving 1.5. Anything above 2 stays at 2, and a window smaller
// than the logical screen gets 1.
float App::WindowRasterScale(engine::Vec2 output, engine::Vec2 logical) {
    // Written as a negation so that NaN lands here as well as zero and negative sizes. Such sizes
    // get the sharpest scale.
    if (!(logical.x > 0 && logical.y > 0)) return 2;
    float density = std::min(output.x / logical.x, output.y / logical.y);
    // std::clamp gives no useful answer for NaN, so it is caught before the rounding.
    if (!std::isfinite(density)) return 2;
    return std::clamp(std::ceil(density * 2) / 2, 1.0f, 2.0f);
}

// Builds the engine and its systems from the parsed options. A display that cannot be created does
// not stop it: the render system is then left out, and Run looks for that.
void App::MakeEngine() {
    engine::EngineConfig config;
    config.headless = options_.headless;
    // A given seed wins in both kinds of run. A headless run without one keeps the config's own
    // default, so it repeats; a windowed run takes the clock and differs each time.
    if (options_.seed) {
        config.seed = *options_.seed;
    } else if (!options_.headless) {
        config.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    engine_ = std::make_unique<engine::Engine>(config);
    engine_->AddSystem(std::make_unique<StopOnSignal>(*engine_));
    engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
    // A window in normal runs, an off-screen software surface headless. Headless runs draw only
    // when a picture is wanted, so long bot runs do not pay for frames nobody sees.
    engine::RenderConfig render;
    render.display.headless = options_.headless;
    render.display.width = options_.width;
    render.display.height = options_.height;
    render.drawEveryFrame = !options_.headless;
    // The window opens where the last one was closed; a --size given now wins over its stored size.
    render.display.rememberPlacement = !options_.headless;
    render.display.useStoredSize = screenSize_.empty();
    if (options_.headless && options_.gallery.wanted()) {
        // Twice the logical size, so the art can be checked in the picture.
        render.display.outputWidth = render.display.width * 2;
        render.display.outputHeight = render.display.height * 2;
    }
    // On failure the reason is left in displayError_, which Run logs.
    if (auto system = engine::RenderSystem::Create(render, &displayError_)) {
        // Has to be asked for before the first frame: FinishFrames reads the pixels after the loop
        // has ended. A headless run does not need it, as it draws its picture then.
        if (!options_.headless && wantsLastFrame()) system->display().SetKeepFrames(true);
        if (!options_.headless) {
            // Keeps a reference to the display inside the render system. That stays good after the
            // hand-over below, because moving the owning pointer does not move the system.
            engine_->AddSystem(std::make_unique<RasterFollowsWindow>(system->display()));
        } else if (float scale = engine::AtlasOptions{}.rasterScale; engine::Sprites::atlas().options().rasterScale != scale) {
            // Pictures are compared between runs: a window run before this one in the process
            // leaves its scale behind.
            engine::Sprites::SetRasterScale(scale, /*remakeDrawn=*/true);
        }
        engine_->AddSystem(std::move(system));
    }
    // The debug options panel (F1) keeps the pointer over its window from the game.
    if (cheatsShown() && engine_->GetSystem<engine::RenderSystem>())
        engine_->AddSystem(std::make_unique<engine::DebugPanel>());
    // Touches from the window (or injected), then the interface that routes them.
    engine_->AddSystem(std::make_unique<engine::InputSystem>());
    engine_->AddSystem(std::make_unique<engine::ui::UISystem>());
    engine_->AddSystem(std::make_unique<engine::TweenSystem>());
    // Headless runs record their sounds instead of playing them.
    engine_->AddSystem(engine::AudioSystem::Open(options_.headless ? engine::AudioBackend::Silent
                                                                   : engine::AudioBackend::Mixer));
}

void App::InstallAds() {
    using engine::ads::AdFill;
    // Empty when --ads was not given. InstallLocal gets this choice and, next to it, the answer
    // that suits the kind of run.
    std::optional<AdFill> fill = options_.ads.empty() ? std::nullopt : engine::ads::ParseFill(options_.ads);
    AdsManager& ads = AdsManager::InstallLocal(fill, options_.headless ? AdFill::NoFill : AdFill::Fill);
    AppFocusManager::Install();
    // Tells the ads whether an open popup already pauses the game; one such popup is enough. It
    // captures nothing, so the static it is stored in does not depend on this App's lifetime.
    AdsManager::popupPauses = [] {
        PopupManager* popups = PopupManager::HasInstance() ? PopupManager::Instance() : nullptr;
        if (!popups) return false;
        for (Popup* p : popups->GetOpeningPopups())
            if (p->isPause) return true;
        return false;
    };
    // The splash's steps, unless a test has put its own there.
    if (!SplashScene::services.InitAds)
        SplashScene::services.InitAds = [] {
            if (AdsManager* manager = AdsManager::Instance()) manager->Init();
        };
    // Without fill no app-open ad can come: the start does not wait for one.
    if (ads.canFill && !SplashScene::services.AppOpenAdWait)
        SplashScene::services.AppOpenAdWait = [] {
            // Looked up when the splash asks, not when this is installed. If there are no remote
            // values then, the default wait of AdsRemote is used.
            std::optional<AdsRemote> remote = AdsManager::Remote();
            return remote ? remote->wait_aoa : AdsRemote{}.wait_aoa;
        };
}

// Needs the engine that MakeEngine built and must be done before LoadFirstScene, which loads a
// scene by the name registered here.
void App::RegisterScenes() {
    GameScene::cheatsEnabled = cheatsShown();
    Screens::Install();
    FirebaseManager::Options analytics;
    analytics.remoteConfigFile = options_.remoteConfig;
    FirebaseManager::Install(analytics);
    InstallAds();
    PopupSpin::Install();
    VibrateManager::Install(options_.headless);
    if (cheatsShown()) SROptions::Install();
    TutorialManager::Install();
    TutorialManager::skipTut = options_.skipTutorial;
    InAppManager::Install();
    HeroScreens::Install();
    UIGallery::Register();
    // Depends on the same test as the choice in LoadFirstScene, so the gallery scene is registered
    // whenever it is the one to load.
    if (options_.gallery.wanted()) UnitGallery::Register(options_.gallery);
    // The splash starts the profile, the audio and the services, then loads the game scene.
    SplashScene::Register();
    // Leaves a game scene alone that is already registered, for example by the onEngineReady_
    // hook, which Run calls earlier.
    if (!engine::SceneManager::IsRegistered(kGameScene)) {
        engine::SceneManager::Register(kGameScene, GameSceneSetup::Build);
    }
}

// Takes the services down in the reverse order of their installation, so one installed later is
// gone before those it may build on. Run calls it while the engine still exists.
void App::UninstallServices() {
    HeroScreens::Uninstall();
    InAppManager::Uninstall();
    TutorialManager::Uninstall();
    PopupSpin::Uninstall();
    AppFocusManager::Uninstall();
    AdsManager::Uninstall();
    FirebaseManager::Uninstall();
    Screens::Uninstall();
}

void App::LoadFirstScene() {
    // The order of the tests decides nothing, since Parse refuses two galleries at once.
    const char* first = options_.uiGallery        ? UIGallery::kScene
                        : options_.gallery.wanted() ? UnitGallery::kScene
                                                    : kFirstScene;
    engine::SceneManager::LoadScene(first);
}

// Runs the frames and returns 1 if the bot fell short, else 0. The count passed on is the one from
// --frames if given; otherwise a headless game gets 1, and a window or the bot gets -1, which runs
// until something quits.
int App::Loop() {
    std::optional<int64_t> frames = options_.frames;
    Autoplay* bot = nullptr;
    if (options_.autoplay) {
        // The engine owns the bot. The pointer stays good for the checks after the loop because
        // Run destroys the engine later.
        bot = &engine_->AddSystem(std::make_unique<Autoplay>(*engine_, options_.levels, std::cout));
    } else if (!frames && options_.headless) {
        // A bare headless run is one frame; the bot stops on its own.
        frames = 1;
    }
    int64_t ran = engine_->Run(frames ? *frames : -1);
    // FinishFrames needs this to tell a real last frame from none at all.
    framesRun_ = ran;
    engine::Log::Info("Ran ", ran, " frames");
    // A bot run cut short by --frames or Ctrl+C counts as a failure too, because fewer levels were
    // played than asked for.
    if (bot && (bot->failed() || bot->levelsPlayed() < options_.levels)) {
        std::cerr << "autoplay: " << bot->levelsPlayed() << " of " << options_.levels << " levels played\n";
        return 1;
    }
    return 0;
}

bool App::wantsLastFrame() const { return captureLastFrame_ || !options_.screenshot.empty(); }

// Takes the picture after the loop and returns 0, or 1 if a wanted picture could not be had. It
// must run before the engine is destroyed, since the pixels come from its render system.
int App::FinishFrames() {
    // Drops the picture of an earlier run, so a return below cannot leave an old one behind.
    lastFrame_ = {};
    if (!wantsLastFrame()) return 0;
    auto* render = engine_->GetSystem<engine::RenderSystem>();
    if (!render) return 1;
    if (framesRun_ == 0) {
        // Drawing now would show a scene that never ran a frame, not a last frame.
        if (options_.screenshot.empty()) return 0;
        engine::Log::Error("Screenshot not written: ", options_.screenshot,
                           ": no frame was run (--frames 0)");
        return 1;
    }
    // Headless frames are not drawn during the loop, so the final state is drawn once here. A
    // window has kept its last frame.
    if (options_.headless) render->DrawNow();
    lastFrame_ = render->ReadPixels();
    // Without a file name the picture was wanted by captureLastFrame_ alone, and staying in
    // lastFrame_ is enough.
    if (options_.screenshot.empty()) return 0;
    std::string error;
    if (!lastFrame_.SavePng(options_.screenshot, &error)) {
        engine::Log::Error("Screenshot not written: ", error);
        return 1;
    }
    engine::Log::Info("Screenshot written to ", options_.screenshot);
    return 0;
}

// The subcommands return first, before the data folder, the log, the signal handlers or the engine
// are touched.
int App::Run() {
    if (saveDump_->parsed()) return SaveDump(savePath_, std::cout, std::cerr);
    if (saveCheck_->parsed()) return SaveCheck(savePath_, std::cout, std::cerr);
    if (battle_->parsed()) return BattleCommand(battleOptions_, std::cout, std::cerr);
    if (contentCheck_->parsed())
        return ContentCheck::Command(contentDir_.empty() ? ContentLoader::Root() : std::filesystem::path(contentDir_), std::cout, std::cerr);
    // Tried here, ahead of Prepare, so that an unusable folder ends the run with a message on
    // stderr instead of a run without a log.
    if (!options_.dataDir.empty()) {
        if (std::string problem = engine::DataFolder::Prepare(options_.dataDir); !problem.empty()) {
            std::cerr << "--data-dir: " << problem << "; give a folder for saves, settings and logs\n";
            return 1;
        }
    }
    // Otherwise a stop from an earlier run in the same process would end this one at its first
    // frame.
    g_stopSignal = 0;
    // The previous handlers are kept and put back on both ways out below, so the caller's handling
    // of Ctrl+C survives the run.
    auto previousInt = std::signal(SIGINT, OnStopSignal);
    auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    Prepare();
    MakeEngine();
    // The engine exists here but nothing is registered on it yet, so this way out has no services
    // to uninstall.
    if (!engine_->GetSystem<engine::RenderSystem>()) {
        engine::Log::Error(displayError_, options_.headless ? "" : "; try --headless");
        engine_.reset();
        engine::Log::CloseFile();
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
        return 1;
    }
    // Called between building the engine and registering the scenes, so the hook can add to the
    // engine or register its own game scene first.
    if (onEngineReady_) onEngineReady_(*engine_);
    RegisterScenes();
    LoadFirstScene();
    int code = Loop();
    // FinishFrames runs whatever the loop returned, so a failed bot run still gets its screenshot.
    // Its code counts just when the loop succeeded.
    if (int shot = FinishFrames(); code == 0) code = shot;
    UninstallServices();
    engine_.reset();
    // Closed after the engine is gone, so that anything logged while it is destroyed still reaches
    // the file.
    engine::Log::CloseFile();
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return code;
}

int App::Main(int argc, const char* const* argv) {
    if (auto code = Parse(argc, argv)) return *code;
    return Run();
}

}  // namespace game
