// The window's stored size and place brought back into range against the displays there are now,
// and where the game looks for its content.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ContentFolder.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/render/Display.h"
#include "platform/render/WindowPlacement.h"

using namespace engine;

namespace {

WindowPlacement At(int x, int y, int w, int h) {
    WindowPlacement p;
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    return p;
}
// Leaves x and y unset, which stands for "no position, let the window be centred". As an expected
// value it matches only a result whose position is unset too.
WindowPlacement Centred(int w, int h) {
    WindowPlacement p;
    p.width = w;
    p.height = h;
    return p;
}

// Runs stored placements through Fit against made-up displays, so no window is opened. Size and
// position are judged apart: a size out of range is clamped, while a position that can't be used
// is dropped whole, not moved to the nearest edge.
TEST(WindowPlacement, FitKeepsAVisibleWindowAndBringsTheRestBack) {
    const std::vector<ScreenArea> one = {{0, 0, 1920, 1040}};
    // A laptop on the left, a taller screen to its right whose top is lower.
    const std::vector<ScreenArea> two = {{0, 0, 1366, 728}, {1366, 200, 1200, 1880}};
    struct Case {
        const char* what;
        std::vector<ScreenArea> displays;
        WindowPlacement stored, want;
    };
    // In the second case 64 pixels stay visible (-386 + 450), which is enough to keep the
    // position. The second screen covers x 1366 to 2566 and y 200 to 2080, so a window at (1500,
    // 300) keeps its place and only its width is cut, 1400 to 1200, even though its right edge
    // then lies at 2700. At (1500, 100) the point is above that screen's top, so the first screen
    // is used and the height becomes 728. With the integer limits, x + width would overflow an int
    // if added plainly.
    const Case cases[] = {
        {"on screen: as it was", one, At(100, 50, 450, 975), At(100, 50, 450, 975)},
        {"mostly off the left edge, its title bar's end still there", one, At(-386, 50, 450, 975),
         At(-386, 50, 450, 975)},
        {"on no display (a screen since unplugged): centred", one, At(2500, 50, 450, 975), Centred(450, 975)},
        {"title bar above the screen's top: centred", one, At(100, -20, 450, 975), Centred(450, 975)},
        {"title bar under the bottom edge: centred", one, At(100, 1030, 450, 975), Centred(450, 975)},
        {"taller than the screen: cut to it", one, At(100, 0, 450, 4000), At(100, 0, 450, 1040)},
        {"below the playable minimum: raised to it", one, At(100, 50, 10, -7), At(100, 50, 150, 325)},
        {"damaged to the integer limits: no overflow, centred, in range", one,
         At(INT_MAX, INT_MIN, INT_MAX, INT_MIN), Centred(1920, 325)},
        {"on the second screen: kept, cut to that screen", two, At(1500, 300, 1400, 1000),
         At(1500, 300, 1200, 1000)},
        {"beside the second screen's top, where no screen is: centred on the first", two,
         At(1500, 100, 450, 975), Centred(450, 728)},
        {"no usable display known: only the size limits", {{0, 0, 0, 0}}, At(10, 10, 50, 99999),
         Centred(150, WindowPlacement::kMaxSide)},
    };
    for (const Case& c : cases) {
        WindowPlacement got = c.stored.Fit(c.displays);
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
    }
    // The table compares only position and size, so the maximized flag gets its own check: Fit has
    // to carry it through.
    WindowPlacement maximised = At(100, 50, 450, 975);
    maximised.maximized = true;
    EXPECT_TRUE(maximised.Fit(one).maximized);
}

TEST(ContentFolder, InstalledContentWinsAndABuildTreeFallsBackToTheSources) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders; the
    // removal below clears what an earlier run with the same id may have left.
    fs::path root = fs::temp_directory_path() / ("gl-content-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path prefix = root / "prefix", build = root / "build", sources = root / "src" / "content";
    // The sources folder is deliberately not among these, so Choose has to name it without finding
    // it on disk. "empty/bin" has no share folder beside it, which makes it the install without
    // content.
    for (fs::path p : {prefix / "bin", prefix / "share/grid-legion/content/managers",
                       prefix / "share/grid-legion/content/art", build / "tests", prefix / "empty/bin"})
        fs::create_directories(p);
    // Relative to the program's folder, hence the step up out of "bin". Paths compare by their
    // text, so the expected values, which hold no "..", also require Choose to return a normalised
    // path.
    const fs::path rel = "../share/grid-legion/content";
    struct Case {
        const char* what;
        fs::path program, want;
    };
    const Case cases[] = {
        {"installed: beside the program", prefix / "bin", prefix / "share/grid-legion/content"},
        {"in the build tree: the sources", build, sources},
        {"a test binary deeper in the build tree", build / "tests", sources},
        {"installed without content: the missing installed folder, never the sources", prefix / "empty/bin",
         prefix / "empty/share/grid-legion/content"},
        {"program folder unknown: the sources", fs::path(), sources},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentFolder::Choose(c.program, rel, build, sources), c.want) << c.what;
    fs::remove_all(root);
}

// A real window to SDL (its one display is 1024 x 768).
class RememberedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        // SDL's dummy video driver: real windows to SDL, drawn in memory. (The off-screen one
        // loads GL drivers whose own allocations outlive the test.)
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Copied into a string before setenv, since changing the variable may invalidate the
        // pointer getenv returned.
        oldDriver = driver ? driver : "";
        // Has to be set before a display is created, as SDL picks its driver when video starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        dir = std::filesystem::temp_directory_path() / ("gl-window-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // Points the settings at a file in the temporary folder, so storing and deleting them in
        // these tests doesn't touch the real ones.
        Settings::UseFile(dir / "settings.json");
    }
    void TearDown() override {
        // The settings let go of the file before its folder is deleted.
        Settings::UseFile({});
        std::filesystem::remove_all(dir);
        setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
        Log::SetStderr(true);
    }
    // Opens a non-headless window that takes its placement from the settings, so a test must store
    // its values first. No size is given here; the config's own 450 x 975 applies when the stored
    // size is not used. The caller owns the display, and destroying it is what writes the
    // placement back.
    std::unique_ptr<Display> Open(bool useStoredSize = true) {
        DisplayConfig config;
        config.headless = false;
        config.vsync = false;
        config.rememberPlacement = true;
        config.useStoredSize = useStoredSize;
        auto display = Display::Create(config);
        EXPECT_TRUE(display);
        return display;
    }
    std::filesystem::path dir;
    std::string oldDriver;
};

TEST_F(RememberedWindow, OpensWhereItWasAndStoresWhereItIsWhenClosed) {
    struct Case {
        const char* what;
        WindowPlacement stored;
        bool useStoredSize;
        WindowPlacement opened;
    };
    // With the stored size ignored, the second case still takes its position from the settings,
    // and 975 is cut to the screen's 768. The last one expects a real position of (0, 0), not an
    // unset one.
    const Case cases[] = {
        {"where it was left", At(20, 30, 380, 700), true, At(20, 30, 380, 700)},
        {"a size asked for now wins over the stored one (held to the screen too)", At(20, 30, 380, 700), false,
         At(20, 30, 450, 768)},
        {"off every screen and too small", At(99999, -99999, 3, 10), true, Centred(150, 325)},
        {"larger than the screen", At(0, 0, 99999, 99999), true, At(0, 0, 1024, 768)},
    };
    for (const Case& c : cases) {
        // Each case starts from empty settings, otherwise the placement written when the previous
        // window closed would leak in.
        Settings::DeleteAll();
        c.stored.Save();
        auto display = Open(c.useStoredSize);
        ASSERT_TRUE(display) << c.what;
        // A copy, because it is still needed after the display is gone.
        WindowPlacement now = display->placement();
        EXPECT_EQ(now.width, c.opened.width) << c.what;
        EXPECT_EQ(now.height, c.opened.height) << c.what;
        EXPECT_EQ(display->outputSize().x, c.opened.width) << c.what;
        // Tests whether a position is expected, not whether it is nonzero: x = 0 in the last case
        // is still compared. For a centred window the place is left unchecked.
        if (c.opened.x) {
            EXPECT_EQ(now.x, c.opened.x) << c.what;
            EXPECT_EQ(now.y, c.opened.y) << c.what;
        }
        // Must come before the reads below, since closing does the storing. In the third case the
        // settings hold 3 x 10 until here and 150 x 325 afterwards.
        display.reset();
        // Closed: what it was is stored for the next run.
        EXPECT_EQ(Settings::GetInt("Window Width"), now.width) << c.what;
        EXPECT_EQ(Settings::GetInt("Window Height"), now.height) << c.what;
        // With -1 as the default on both sides, a window without a known x matches a key that was
        // never written.
        EXPECT_EQ(Settings::GetInt("Window X", -1), now.x.value_or(-1)) << c.what;
    }
    // A stored size that is no whole number: the game's own size, with a line in the log.
    Settings::DeleteAll();
    // One bad value discards the pair: the height of 700 is a valid integer, yet 975 is expected
    // below.
    Settings::SetFloat("Window Width", 1.5f);
    Settings::SetInt("Window Height", 700);
    auto display = Open();
    EXPECT_EQ(display->placement().width, 450);
    EXPECT_EQ(display->placement().height, 975);
}

}  // namespace
