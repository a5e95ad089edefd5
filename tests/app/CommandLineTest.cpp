/*
 * Checks the command line from the outside: tables of argument strings go to the built program
 * through a shell, and each row compares the exit code and looks for a piece of text in the
 * captured output. The last test instead runs the game inside the test process, where it can read
 * the parsed options and the frame counts and hold them against the log. The fixture gives each
 * test its own folder, which takes both the captured output and the game's data folder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "StartUpRun.h"
#include "app/App.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one finished run; code is -1 when the child did not exit normally, which no
// expected code equals.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs the built program with arguments (after an `env` prefix, when given), capturing its output.
Result RunBinary(const std::string& args, const fs::path& dir, const std::string& env = "") {
    // Each run overwrites these two files, so runs sharing a folder must follow one another, and
    // the text is read back before returning.
    fs::path out = dir / "out.txt", err = dir / "err.txt";
    // Nothing is quoted here: the shell splits args into words, so a caller must quote characters
    // special to it.
    std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(GL_BINARY_DIR) + "/gridlegion " +
                      args + " >" + out.string() + " 2>" + err.string();
    // This is a wait status, not an exit code: on Linux an exit with 2 arrives as 512, hence the
    // macros below.
    int status = std::system(cmd.c_str());
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("gl-cli-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(CommandLine, ExitCodesAndMessages) {
    const std::string data = " --data-dir " + (dir / "data").string();
    struct Case {
        std::string args;
        int code;
        const char* inOut;
        const char* inErr;
    };
    // Rows run in order on one data folder, so later runs start on what earlier ones left there.
    // Searching for an empty text succeeds at position 0, so such a row leaves that stream
    // unchecked rather than requiring silence.
    const Case cases[] = {
        {"--help", 0, "--frames", ""},
        {"--version", 0, "gridlegion " GL_VERSION, ""},
        {"--bogus", 2, "", "--bogus"},
        {"--frames -3 --headless", 2, "", "--frames"},
        {"--frames many --headless", 2, "", "--frames"},
        {"--seed", 2, "", "--seed"},
        {"--headless --levels 2" + data, 2, "", "--levels needs --autoplay"},
        {"--headless --autoplay --levels 0" + data, 2, "", "--levels"},
        {"--headless --frames 5 --seed 9" + data, 0, "", ""},
        {"--headless --size 100x975" + data, 2, "", "--size"},
        {"--headless --size 450" + data, 2, "", "WIDTHxHEIGHT"},
        {"--headless --size 768x1024" + data, 0, "", ""},
        {"--headless" + data, 0, "", ""},
    };
    for (const Case& c : cases) {
        Result r = RunBinary(c.args, dir);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.args << ": " << r.out;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_NE(RunBinary("--help", dir).out.find("headless default: 1"), std::string::npos);
}

TEST_F(CommandLine, BadValuesAndImpossibleRunsFailWithTheReason) {
    const std::string data = " --data-dir " + (dir / "data").string();
    // No desktop: every variable a video driver could be found by is gone.
    const std::string noScreen = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    // SDL's own video drivers leak a little at exit; those runs are not about leaks.
    const std::string sdlLeaks = " ASAN_OPTIONS=detect_leaks=0";
    struct Case {
        // Placed right after the env command, so the -u removals must come before any NAME=value
        // settings.
        std::string env;
        std::string args;
        int code;
        const char* inErr;
    };
    // The semicolon keeps its own quotes so that the shell passes it on instead of ending the
    // command there. 18446744073709551616 is 2^64, one more than 64 unsigned bits hold: such a
    // seed must be refused, not wrapped to 0.
    const Case cases[] = {
        {"", "battle --level 1 --formation \";\"", 2, "--formation: \";\" names no unit"},
        {"", "battle --level 1 --screenshot-every 12abc " + (dir / "shots").string(), 2,
         "--screenshot-every"},
        {"", "battle --level 1 --seed -1", 2, "--seed: must be a whole number"},
        {"", "battle --level 1 --seed 18446744073709551616", 2, "--seed: must be a whole number"},
        {"", "battle --level 0", 2, "--level: levels are counted from 1"},
        {"", "--headless --seed -1" + data, 2, "--seed: must be a whole number"},
        {"", "--headless --seed 99999999999999999999" + data, 2, "--seed: must be a whole number"},
        {"", "--headless --autoplay --ui-gallery" + data, 2,
         "--autoplay and --ui-gallery cannot be used together"},
        {"", "--headless --ui-gallery --unit Danh_Gan_1" + data, 2, "cannot be used together"},
        {"", "--autoplay battle --level 1", 2, "--autoplay and battle cannot be used together"},
        {"", "--headless --size 975x450" + data, 2, "--size: the screen is portrait"},
        {"", "--headless --frames 0 --screenshot " + (dir / "a.png").string() + data, 1, "no frame was run"},
        // A windowed run with nowhere to show its window would run unseen until killed.
        {noScreen, "--frames 1" + data, 1, "no display; try --headless"},
        {noScreen + " DISPLAY=:4242" + sdlLeaks, "--frames 1" + data, 1, "no display; try --headless"},
        // A driver asked for by name is used: that is how tests open windowed runs.
        {"-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen" + sdlLeaks, "--frames 2" + data, 0, ""},
    };
    for (const Case& c : cases) {
        Result r = RunBinary(c.args, dir, c.env);
        EXPECT_EQ(r.code, c.code) << c.env << " " << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(CommandLine, HeadlessRunOpensGameSceneAndLogsToDataFolder) {
    engine::Log::SetStderr(false);
    game::App app;
    apptest::StartUpRun run;
    std::string dataDir = (dir / "data").string();
    EXPECT_EQ(run.Main({"--headless", "--frames", "2000", "--data-dir", dataDir}, &app), 0);
    engine::Log::SetStderr(true);
    EXPECT_EQ(app.options().frames.value(), 2000);
    // Stops here if the game scene never came up, since the frame sum below would then mean
    // nothing.
    ASSERT_GT(run.readyFrame, 0);
    std::ifstream log(dir / "data" / "log.txt");
    std::stringstream s;
    s << log.rdbuf();
    EXPECT_NE(s.str().find("Scene 'SplashScene' loaded"), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("Scene 'GameScene' loaded"), std::string::npos) << s.str();
    // 2000 is only the upper limit; the log must give the frames really run. With readyFrame 300
    // and framesAfter 2 it has to say "Ran 302 frames".
    EXPECT_NE(s.str().find("Ran " + std::to_string(run.readyFrame + run.framesAfter) + " frames"), std::string::npos)
        << s.str();
    // The override belongs to the whole process, so it is cleared before TearDown deletes the
    // folder.
    engine::DataFolder::SetOverride({});
}

}  // namespace
