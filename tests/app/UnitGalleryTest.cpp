// The unit gallery options: usage errors with exit code 2, accepted forms, and a gallery run.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

#include "app/App.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one parse of a command line. An empty code means the options were accepted and
// the program may go on; a value is the exit code it should end with.
struct Parsed {
    std::optional<int> code;
    std::string err;
};

// The list comes by value so that the program name can be put in front as argv[0] without touching
// the caller's copy. std::cerr writes into a local buffer during the parse and must get its own
// buffer back before that local one is destroyed.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "gridlegion");
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    game::App app;
    Parsed p{app.Parse(static_cast<int>(args.size()), args.data()), {}};
    std::cerr.rdbuf(old);
    p.err = err.str();
    return p;
}

}  // namespace

TEST(UnitGallery, UsageErrorsNameTheOptionAndExitWith2) {
    // Each message is a fragment searched for in the error text, so the wording around it is free
    // to change.
    struct Case {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--unit", "Nope"}, "--unit: unknown unit \"Nope\"; units: Danh_Gan_1,"},
        {{"--unit", "Danh_Gan_1", "--anim", "Skill"}, "Danh_Gan_1 has no Skill animation; kinds: Idle, Attack"},
        {{"--unit", "Danh_Gan_1", "--anim", "jump"}, "--anim: unknown animation \"jump\""},
        {{"--unit", "Danh_Gan_1", "--skin", "3"}, "--skin: Danh_Gan_1 has 3 skins (Azure, Verdant, Noel)"},
        {{"--unit-gallery", "--skin", "-1"}, "--skin: must be 0 or more"},
        {{"--unit-gallery", "--skin", "3"}, "--skin: the units have at most 3 skins; give 0 to 2"},
        {{"--skin", "1"}, "--skin needs --unit NAME or --unit-gallery"},
        {{"--anim", "Attack"}, "--anim needs --unit NAME"},
        {{"--unit-gallery", "--unit", "Danh_Gan_1"}, "cannot be used together"},
        {{"--unit", "Danh_Gan_1", "--skin", "two"}, "--skin"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        // An empty code does not equal 2, so a wrong command line that is accepted fails here too.
        EXPECT_EQ(p.code, 2) << c.message;
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    }
    // Kinds, clip names and character names are all accepted.
    for (std::vector<const char*> ok : {std::vector<const char*>{"--unit-gallery", "--skin", "2"},
                                        {"--unit", "Danh_Xa_1", "--anim", "Attack"},
                                        {"--unit", "Danh_Xa_1", "--anim", "idle2", "--skin", "0"},
                                        {"--unit", "Club Recruit", "--anim", "run"}}) {
        Parsed p = Parse(ok);
        // Parse worked on a copy, so ok still has no program name: ok[1] is "--skin" in the first
        // form and the unit's name in the others.
        EXPECT_FALSE(p.code) << ok[1] << " " << p.err;
    }
}

TEST(UnitGallery, GalleryAndSingleUnitRunsDrawWithoutErrors) {
    fs::path dir = fs::temp_directory_path() / ("gl-gallery-" + std::to_string(std::random_device{}()));
    std::string data = (dir / "data").string();
    engine::Log::SetStderr(false);
    for (std::vector<const char*> args :
         {std::vector<const char*>{"--unit-gallery"}, {"--unit", "Boss_meo_3", "--anim", "Ultimate"}}) {
        // A new capture for each run keeps the errors of the first out of the count of the second.
        engine::Log::Capture log;
        // The shared options go before the case's own, six words with the program name, so the
        // gallery run gets 7 arguments and the single unit 10.
        args.insert(args.begin(), {"gridlegion", "--headless", "--frames", "3", "--data-dir", data.c_str()});
        game::App app;
        app.SetCaptureLastFrame(true);
        EXPECT_EQ(app.Main(static_cast<int>(args.size()), args.data()), 0);
        EXPECT_EQ(log.errorCount(), 0u) << args.back() << ": " << (log.errorCount() ? log.lines().back().text : "");
        EXPECT_TRUE(log.Contains("Scene 'UnitGallery' loaded"));
        // A picture twice the logical size, not a blank one.
        const engine::Image& frame = app.lastFrame();
        // The sizes are asserted before the pixels are read: (450, 975) is the centre of a 900 by
        // 1950 picture, and a blank one would have the same colour there as near the corner.
        ASSERT_EQ(frame.width(), 900);
        ASSERT_EQ(frame.height(), 1950);
        EXPECT_NE(frame.Pixel(450, 975), frame.Pixel(10, 10));
    }
    engine::Log::SetStderr(true);
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
}
