// The game as a desktop program: it pauses while minimised and goes on where it stopped, its
// window opens where the last one was left (within reason), and its help, README and manual page
// name the same options.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/App.h"
#include "game/GameManager.h"
#include "platform/AppEvents.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / ("gl-desk-" + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Where everything in the loaded scenes stands: unchanged only when nothing moved.
double PositionSum() {
    double sum = 0;
    for (engine::SceneObject* root : engine::SceneManager::LoadedRootObjects())
        root->ForEachInTree([&](engine::SceneObject& o) {
            engine::Vec3 p = o.transform().position();
            sum += p.x * 1.7 + p.y * 3.1 + p.z;
        });
    return sum;
}

// What the game did while it was minimised.
struct PauseReport {
    int pausedLoops = 0;       // loops of the program while minimised
    int ranWhilePaused = 0;    // of those, loops in which the clock or anything in the scenes moved
    int soundsWhilePaused = -1;  // things asked of the sound card meanwhile, besides the pause
    bool audioPaused = true, audioResumed = false, resumed = false;
    double timeAtPause = 0, timeBack = 0, timeLater = 0, unscaledBack = 0, unscaledLater = 0;
};

// In the middle of a battle, minimises the window for a while (through the window's own events)
// and watches that nothing of the game runs meanwhile. It runs while paused, as the window pump
// does.
class Minimiser : public engine::System {
public:
    explicit Minimiser(PauseReport& report) : r_(report) {}
    bool RunsWhilePaused() const override { return true; }
    void BeginFrame() override {
        auto* render = engine::RenderSystem::Current();
        game::GameManager* gm = game::GameManager::HasInstance() ? game::GameManager::Instance() : nullptr;
        switch (phase_) {
            case Phase::Waiting:
                if (gm && gm->state() == game::GameState::Playing && ++playing_ == 40) {
                    render->InjectEvent({engine::DisplayEventType::Minimized, {}, 0, 0, {}});
                    phase_ = Phase::Sent;
                }
                break;
            case Phase::Sent:
                // The frame that hears the minimise still runs to its end; the pause starts after it.
                if (engine::AppEvents::IsPaused()) phase_ = Phase::Paused;
                break;
            case Phase::Paused:
                if (!snapshot_) {
                    snapshot_ = true;
                    r_.timeAtPause = engine::Time::timeAsDouble();
                    unscaled_ = engine::Time::unscaledTimeAsDouble();
                    frame_ = engine::Time::frameCount();
                    positions_ = PositionSum();
                    audioEvents_ = Silent().record().size();
                }
                ++r_.pausedLoops;
                if (engine::Time::timeAsDouble() != r_.timeAtPause ||
                    engine::Time::unscaledTimeAsDouble() != unscaled_ || engine::Time::frameCount() != frame_ ||
                    PositionSum() != positions_)
                    ++r_.ranWhilePaused;
                r_.audioPaused = r_.audioPaused && Silent().paused();
                if (r_.pausedLoops == 120) {
                    r_.soundsWhilePaused = static_cast<int>(Silent().record().size() - audioEvents_);
                    render->InjectEvent({engine::DisplayEventType::Restored, {}, 0, 0, {}});
                    phase_ = Phase::Back;
                }
                break;
            case Phase::Back:
                if (engine::AppEvents::IsPaused()) break;
                if (!r_.resumed) {
                    r_.resumed = true;
                    r_.audioResumed = !Silent().paused();
                    r_.timeBack = engine::Time::timeAsDouble();
                    r_.unscaledBack = engine::Time::unscaledTimeAsDouble();
                    backFrame_ = engine::Time::frameCount();
                } else if (engine::Time::frameCount() == backFrame_ + 60) {
                    r_.timeLater = engine::Time::timeAsDouble();
                    r_.unscaledLater = engine::Time::unscaledTimeAsDouble();
                }
                break;
        }
    }

private:
    static engine::SilentAudioDevice& Silent() { return *engine::AudioSystem::Current()->silent(); }

    enum class Phase { Waiting, Sent, Paused, Back } phase_ = Phase::Waiting;
    PauseReport& r_;
    int playing_ = 0;
    double unscaled_ = 0, positions_ = 0;
    int64_t frame_ = 0, backFrame_ = 0;
    size_t audioEvents_ = 0;
    bool snapshot_ = false;
};

TEST(Desktop, MinimisedTheGameStopsAndComesBackWhereItWas) {
    TempDir dir("pause");
    engine::Log::SetStderr(false);
    game::App app;
    PauseReport report;
    app.SetOnEngineReady([&](engine::Engine& e) { e.AddSystem(std::make_unique<Minimiser>(report)); });
    std::string data = (dir.path / "data").string();
    const char* argv[] = {"gridlegion", "--headless", "--autoplay", "--levels", "1", "--skip-tutorial",
                          "--data-dir", data.c_str()};
    testing::internal::CaptureStdout();
    int code = app.Main(8, argv);
    std::string out = testing::internal::GetCapturedStdout();
    engine::Log::SetStderr(true);
    ASSERT_EQ(report.pausedLoops, 120) << "the battle never got minimised\n" << out;
    EXPECT_EQ(report.ranWhilePaused, 0);
    EXPECT_TRUE(report.audioPaused);
    EXPECT_EQ(report.soundsWhilePaused, 0);
    ASSERT_TRUE(report.resumed);
    EXPECT_TRUE(report.audioResumed);
    // Back at the same moment of the battle, then the clock runs on as before (the time away is no
    // frame's step).
    EXPECT_EQ(report.timeBack, report.timeAtPause);
    EXPECT_NEAR(report.unscaledLater - report.unscaledBack, 1.0, 1e-3);
    EXPECT_GT(report.timeLater, report.timeBack);
    // The battle went on to its end and the bot finished its level.
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("level 1: "), std::string::npos) << out;
}

struct Png {
    int width = 0, height = 0;
};
// The size in a PNG file's header (0 x 0 when it is not one).
Png PngSize(const fs::path& file) {
    std::string b = Read(file);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {};
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(b[at]) << 24) | (static_cast<unsigned char>(b[at + 1]) << 16) |
               (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// A windowed run on SDL's off-screen video driver: the window is real to SDL, and a screenshot
// of a window is as large as the window.
int RunWindowed(const fs::path& data, const fs::path& shot, const std::string& extra = "",
                const std::string& env = "") {
    // SDL's own video drivers leak a little at exit; these runs are not about leaks.
    std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + env + " " +
                      std::string(GL_BINARY_DIR) + "/gridlegion --frames 3 --skip-tutorial --data-dir " +
                      data.string() + " --screenshot " + shot.string() + " " + extra + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Desktop, TheGameWindowOpensWhereTheLastOneWasLeft) {
    TempDir dir("window");
    fs::path data = dir.path / "data", shot = dir.path / "shot.png", settings = data / "settings.json";
    fs::create_directories(data);
    // Moved and resized last time (fitting and damaged values: tests/platform/WindowPlacementTest).
    std::ofstream(settings) << R"({"SFX Volume": 0.5, "Window X": 20, "Window Y": 30, "Window Width": 380,
                                   "Window Height": 700})";
    ASSERT_EQ(RunWindowed(data, shot), 0);
    EXPECT_EQ(PngSize(shot).width, 380);
    EXPECT_EQ(PngSize(shot).height, 700);
    nlohmann::json after = nlohmann::json::parse(Read(settings), nullptr, false);
    ASSERT_TRUE(after.is_object()) << Read(settings);
    EXPECT_EQ(after.value("Window X", -1), 20) << after.dump();
    EXPECT_EQ(after.value("Window Y", -1), 30);
    EXPECT_EQ(after.value("Window Width", -1), 380);
    EXPECT_EQ(after.value("Window Height", -1), 700);
    EXPECT_EQ(after.value("Window Maximized", -1), 0);
    EXPECT_EQ(after.value("SFX Volume", 0.0), 0.5);
}

// A window rasterises its art for its own pixels: 1x for a window that shows the screen at about
// its size, up to 2x for one twice as large (a high-density screen), never more.
TEST(Desktop, TheWindowRasterisesTheArtForItsOwnPixels) {
    struct Case {
        float width, height, scale;
    };
    for (Case c : {Case{380, 700, 1}, Case{450, 975, 1}, Case{1024, 768, 1}, Case{500, 1083, 1.5f},
                   Case{900, 1950, 2}, Case{1400, 3000, 2}, Case{0, 0, 1}}) {
        EXPECT_FLOAT_EQ(game::App::WindowRasterScale({c.width, c.height}, {450, 975}), c.scale) << c.width;
    }
    EXPECT_FLOAT_EQ(game::App::WindowRasterScale({450, 975}, {0, 0}), 2);  // no screen: the default

    // A real window says what it chose.
    TempDir dir("raster");
    fs::path data = dir.path / "data", shot = dir.path / "shot.png";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << R"({"Window Width": 380, "Window Height": 700})";
    ASSERT_EQ(RunWindowed(data, shot), 0);
    EXPECT_NE(Read(data / "log.txt").find("rasterised at 1x for a 380x700 window"), std::string::npos)
        << Read(data / "log.txt");
}

// Without a graphics device the window is drawn by the engine's own software renderer (the same
// pixels as headless pictures); a GL renderer asked for by name draws the same picture.
TEST(Desktop, TheSoftwareWindowAndAGlWindowDrawTheSamePicture) {
    auto load = [](const fs::path& file) {
        int w = 0, h = 0, n = 0;
        std::vector<uint8_t> px;
        if (unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4)) {
            px.assign(png, png + static_cast<size_t>(w) * h * 4);
            stbi_image_free(png);
        }
        return px;
    };
    TempDir dir("renderers");
    fs::path soft = dir.path / "soft", gl = dir.path / "gl";
    fs::create_directories(soft);
    fs::create_directories(gl);
    ASSERT_EQ(RunWindowed(soft, dir.path / "soft.png"), 0);
    ASSERT_EQ(RunWindowed(gl, dir.path / "gl.png", "", "SDL_RENDER_DRIVER=opengl"), 0);
    if (!fs::exists("/dev/dri")) {
        EXPECT_NE(Read(soft / "log.txt").find("drawn by the engine's software renderer"), std::string::npos);
    }
    EXPECT_EQ(Read(gl / "log.txt").find("drawn by the engine's software renderer"), std::string::npos);
    std::vector<uint8_t> a = load(dir.path / "soft.png"), b = load(dir.path / "gl.png");
    ASSERT_EQ(a.size(), 450u * 975 * 4);
    ASSERT_EQ(a.size(), b.size());
    double diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff += std::abs(a[i] - b[i]);
    EXPECT_LT(diff / a.size(), 2.0);  // filtering differs at edges; nothing is missing or moved
}

// Every option token (--name) in a text.
std::set<std::string> Options(const std::string& text) {
    static const std::regex option(R"(--[a-z][a-z-]*[a-z])");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

std::string Help(std::vector<const char*> args) {
    game::App app;
    args.insert(args.begin(), "gridlegion");
    args.push_back("--help");
    testing::internal::CaptureStdout();
    auto code = app.Parse(static_cast<int>(args.size()), args.data());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, std::optional<int>(0)) << out;
    return out;
}

TEST(Desktop, HelpReadmeAndManualNameTheSameOptions) {
    std::string help;
    for (auto args : std::vector<std::vector<const char*>>{
             {}, {"save", "dump"}, {"save", "check"}, {"content", "check"}, {"battle"}})
        help += Help(args);
    std::set<std::string> options = Options(help);
    ASSERT_TRUE(options.contains("--headless") && options.contains("--formation")) << help;

    std::string readme = Read(fs::path(GL_TESTS_DIR) / ".." / "README.md");
    size_t from = readme.find("## Command line"), to = readme.find("\n## ", from + 1);
    ASSERT_NE(from, std::string::npos);
    std::set<std::string> documented = Options(readme.substr(from, to - from));

    std::string manual = Read(fs::path(GL_TESTS_DIR) / ".." / "desktop" / "gridlegion.6");
    ASSERT_FALSE(manual.empty());
    // roff writes a hyphen as \-.
    manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
    std::set<std::string> inManual = Options(manual);

    for (const std::string& o : options) {
        EXPECT_TRUE(documented.contains(o)) << o << " is missing from the README's Command line section";
        EXPECT_TRUE(inManual.contains(o)) << o << " is missing from the manual page";
    }
    for (const std::string& o : documented) EXPECT_TRUE(options.contains(o)) << "the README names " << o << ", which --help does not list";
    for (const std::string& o : inManual) EXPECT_TRUE(options.contains(o)) << "the manual names " << o << ", which --help does not list";
}

}  // namespace
