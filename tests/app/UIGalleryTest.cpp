// --ui-gallery: the interface gallery runs headless and draws its controls with the game's art.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/App.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

TEST(UIGallery, DrawsEveryControlWithoutErrors) {
    fs::path dir = fs::temp_directory_path() / ("gl-gallery-" + std::to_string(std::random_device{}()));
    std::string data = (dir / "data").string();
    engine::Log::SetStderr(false);
    {
        engine::Log::Capture log;
        game::App app;
        app.SetCaptureLastFrame(true);
        const char* argv[] = {"gridlegion", "--headless", "--ui-gallery", "--frames", "30", "--data-dir", data.c_str()};
        ASSERT_EQ(app.Main(7, argv), 0);
        const engine::Image& px = app.lastFrame();
        ASSERT_EQ(px.width(), 450);
        for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        EXPECT_TRUE(log.Contains("Scene 'UIGallery' loaded"));
        // Spots of known colour: the green play button, the orange buy button, the white
        // popup body on its canvas above the board.
        engine::Rgba8 play = px.Pixel(60, 180), buy = px.Pixel(270, 205), popup = px.Pixel(420, 700);
        EXPECT_GT(play.g, play.r + 40) << "green button";
        EXPECT_GT(buy.r, buy.b + 100) << "orange button";
        EXPECT_GT(popup.r, 230);
        EXPECT_GT(popup.b, 230);
    }
    engine::Log::SetStderr(true);
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
}
