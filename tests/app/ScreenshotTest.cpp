// --screenshot: the last frame of a headless run as a PNG, and the same pixels for tests.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <random>

#include "StartUpRun.h"
#include "app/App.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

// Runs the app three times over one data folder: at the default size, where the PNG must decode to
// exactly the captured pixels, at a tablet size, and with a screenshot path that cannot be
// written, which must end in exit code 1 and a logged error.
TEST(Screenshot, HeadlessRunWritesTheLastFrame) {
    fs::path dir = fs::temp_directory_path() / ("gl-shot-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // Nothing creates the "missing" folder, so writing to `bad` has to fail.
    std::string data = (dir / "data").string(), shot = (dir / "last.png").string(),
                bad = (dir / "missing" / "x.png").string();
    engine::Log::SetStderr(false);
    {
        game::App app;
        const char* argv[] = {"gridlegion", "--headless", "--frames",     "2",
                              "--data-dir", data.c_str(), "--screenshot", shot.c_str()};
        EXPECT_EQ(app.Main(8, argv), 0);
        ASSERT_EQ(app.lastFrame().width(), 450);
        ASSERT_EQ(app.lastFrame().height(), 975);
        int w = 0, h = 0, n = 0;
        unsigned char* png = stbi_load(shot.c_str(), &w, &h, &n, 4);
        ASSERT_TRUE(png);
        // The load asked for 4 channels whatever the file holds, hence w * h * 4 bytes: 450 * 975
        // * 4 = 1755000.
        std::vector<uint8_t> pixels(png, png + w * h * 4);
        stbi_image_free(png);
        EXPECT_EQ(pixels, app.lastFrame().bytes());
    }
    {
        // A tablet-shaped screen draws the game scene at its own size.
        game::App app;
        apptest::StartUpRun run;
        // This run passes no --screenshot, so the capture is requested directly.
        app.SetCaptureLastFrame(true);
        EXPECT_EQ(run.Main({"--headless", "--size", "768x1024", "--frames", "2000", "--data-dir", data}, &app), 0);
        EXPECT_GT(run.readyFrame, 0);
        EXPECT_EQ(app.lastFrame().width(), 768);
        EXPECT_EQ(app.lastFrame().height(), 1024);
        // The wider view still sees scenery at its edges, not the camera's clear colour.
        for (int y : {4, 300, 600, 1019}) {
            // Columns 2 and 765 each lie two pixels inside the 768 wide frame, whose last column
            // is 767.
            for (int x : {2, 765}) {
                engine::Rgba8 p = app.lastFrame().Pixel(x, y);
                EXPECT_FALSE(p.r == 49 && p.g == 77 && p.b == 121) << x << "," << y;
            }
        }
    }
    {
        // Has to exist before Main runs to catch the error logged there.
        engine::Log::Capture log;
        game::App app;
        const char* argv[] = {"gridlegion", "--headless",   "--data-dir",
                              data.c_str(), "--screenshot", bad.c_str()};
        EXPECT_EQ(app.Main(6, argv), 1);
        EXPECT_TRUE(log.ContainsError(bad));
        EXPECT_TRUE(log.ContainsError("could not be written (")) << "with the reason";
    }
    engine::Log::SetStderr(true);
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
}
