// Drawing: transforms and flips, screen space, letterbox, sliced and filled images, lines,
// rectangles, clipping, tint, and screenshots.

#include <stb/stb_image.h>

#include <filesystem>

#include "RenderFixture.h"

using namespace rendertest;

namespace {

// One expected pixel in frame coordinates, counted from the top-left corner with y growing
// downwards. Most probes sit well inside a colour area, so edge rounding does not decide them.
struct Probe {
    int x, y;
    Rgba8 want;
};

// Uses EXPECT rather than ASSERT, so one run reports every wrong probe of a case; what names the
// case in the message.
void ExpectProbes(const Image& frame, std::initializer_list<Probe> probes, const char* what) {
    for (const Probe& p : probes) {
        EXPECT_EQ(frame.Pixel(p.x, p.y), p.want) << what << " at " << p.x << "," << p.y;
    }
}

}  // namespace

// At 100 pixels per unit the plain image covers x 30 to 70 and y 40 to 60 around the centre of the
// frame, with the colours meeting at x = 50. The other cases move or mirror that box. World y
// points up while pixel y points down, so an anticlockwise quarter turn brings the red left end to
// the bottom, at (50, 60).
TEST_F(RenderFixture, TransformsAndFlipsPlaceTheImage) {
    auto halves = Halves(kRed, kBlue);  // 0.4 x 0.2 units: red left, blue right
    struct Case {
        const char* name;
        float rot;
        // Scale applies before rotation. With {0.5, 2} and a quarter turn the box becomes 20 x 40
        // pixels and then lies 40 wide and 20 high, so (32, 50) is covered; in the opposite order
        // it would be only 10 wide and miss that pixel.
        Vec2 scale;
        bool flipX, flipY;
        // The list only views an array that lives as long as cases, because the braces initialise
        // the member directly. Assigning a new braced list to it later would leave it dangling.
        std::initializer_list<Probe> probes;
    } cases[] = {
        {"plain", 0, {1, 1}, false, false, {{40, 50, kRed}, {60, 50, kBlue}, {50, 35, kBlack}}},
        {"flip x", 0, {1, 1}, true, false, {{40, 50, kBlue}, {60, 50, kRed}}},
        {"flip y keeps sides", 0, {1, 1}, false, true, {{40, 50, kRed}, {60, 50, kBlue}}},
        {"negative x scale mirrors", 0, {-1, 1}, false, false, {{40, 50, kBlue}, {60, 50, kRed}}},
        {"half turn", 180, {1, 1}, false, false, {{40, 50, kBlue}, {60, 50, kRed}}},
        {"quarter turn anticlockwise",
         90,
         {1, 1},
         false,
         false,
         {{50, 60, kRed}, {50, 40, kBlue}, {35, 50, kBlack}}},
        {"scaled",
         0,
         {2, 3},
         false,
         false,
         {{15, 50, kRed}, {85, 50, kBlue}, {30, 25, kRed}, {50, 18, kBlack}}},
        {"rotated non-uniform scale",
         90,
         {0.5f, 2},
         false,
         false,
         {{50, 55, kRed}, {50, 45, kBlue}, {32, 50, kRed}}},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty list, so leftovers of the previous case cannot satisfy or
        // spoil a probe.
        list.Clear();
        list.AddSprite(halves.get(), World({0, 0}, c.rot, c.scale), c.flipX, c.flipY);
        ExpectProbes(Frame(), c.probes, c.name);
    }
    // A skewed placement (non-uniform scale of a rotated child) covers its parallelogram.
    list.Clear();
    DrawParams skew = World();
    // The right-hand matrix applies first: turn by 45 degrees, then double x. The middle of the
    // red half, (-0.1, 0), turns to (-0.071, -0.071) and stretches to (-0.141, -0.071), which is
    // pixel (36, 57). Pixel (30, 40) lies inside the bounding box but outside the parallelogram,
    // so it must stay black.
    skew.transform = Mat3::TRS({0, 0}, 0, {2, 1}) * Mat3::TRS({0, 0}, 45, {1, 1});
    list.AddSprite(halves.get(), skew);
    ExpectProbes(Frame(), {{36, 57, kRed}, {64, 43, kBlue}, {10, 10, kBlack}, {30, 40, kBlack}}, "skewed");
}

TEST_F(RenderFixture, ScreenItemsBypassTheCamera) {
    auto red = Solid(kRed, 10, 10), blue = Solid(kBlue, 10, 10);
    camera.position = {30, 30};  // the world origin is far off screen
    list.AddSprite(red.get(), World());
    // The 10-pixel square spans 15 to 25 on both axes. Pixel (16, 16) is covered only if the pivot
    // is the centre, and (26, 20) lies just past the edge.
    list.AddSprite(blue.get(), Screen({20, 20}));  // pivot at the centre
    ExpectProbes(Frame(), {{20, 20, kBlue}, {16, 16, kBlue}, {26, 20, kBlack}, {50, 50, kBlack}}, "screen");
}

TEST_F(RenderFixture, LetterboxKeepsTheAspectRatio) {
    // The 100 x 200 picture fits the 300 x 200 window at scale 1, which leaves 200 spare columns,
    // 100 on each side. Window x 150 is therefore logical x 50.
    Open(100, 200, 300, 200);  // a wide window: bars left and right
    EXPECT_EQ(display->viewport(), (Rect{100, 0, 100, 200}));
    EXPECT_EQ(display->WindowToLogical({150, 100}), Vec2(50, 100));
    auto red = Solid(kRed, 10, 10);
    list.AddImage(red.get(), {0, 0, 10, 10}, Screen({0, 0}));
    // The green clear colour tells the picture from the bars, which must stay black. Probes here
    // are in window pixels, so the logical corner (0, 0) appears at x = 100.
    Image frame = Frame(Color::FromBytes(0, 255, 0));
    EXPECT_EQ(frame.width(), 300);
    ExpectProbes(frame,
                 {{50, 100, kBlack}, {250, 100, kBlack}, {150, 100, kGreen}, {105, 5, kRed}, {95, 5, kBlack}},
                 "letterbox");
    // World items stay inside the picture too.
    list.Clear();
    // Wider than the picture, so without clipping it would spill into the bars.
    auto wide = Solid(kBlue, 300, 10);
    list.AddSprite(wide.get(), World());
    ExpectProbes(Frame(), {{50, 100, kBlack}, {150, 100, kBlue}}, "world clipped");
}

TEST_F(RenderFixture, SlicedImagesKeepTheirBorders) {
    // 30 x 30: a 10-pixel red frame around a blue centre.
    std::vector<uint8_t> px;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            Rgba8 c = (x < 10 || x >= 20 || y < 10 || y >= 20) ? kRed : kBlue;
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    auto framed = Sprite::FromPixels(30, 30, std::move(px), "framed");
    framed->border = {10, 10, 10, 10};
    ImageOptions sliced;
    sliced.type = ImageType::Sliced;
    // The target spans x 5 to 95 and y 30 to 70. Its borders stay 10 pixels thick, so red ends at
    // x = 15 and (20, 50) is already blue.
    list.AddImage(framed.get(), {5, 30, 90, 40}, Screen({0, 0}), sliced);
    ExpectProbes(Frame(),
                 {{8, 50, kRed},
                  {20, 50, kBlue},
                  {80, 50, kBlue},
                  {92, 50, kRed},
                  {50, 33, kRed},
                  {50, 50, kBlue},
                  {50, 67, kRed}},
                 "sliced");
    // Cells whose shared edges fall on half pixels meet without a gap, at 1:1 and scaled.
    for (float at : {5.5f, 5.25f, 5.75f}) {
        // Width 30 goes with height 30, the size of the source, and gives the 1:1 case; width 90
        // goes with height 40 and stretches the middle cells.
        for (float w : {90.0f, 30.0f}) {
            list.Clear();
            list.AddImage(framed.get(), {at, at + 25, w, w == 30.0f ? 30.0f : 40.0f}, Screen({0, 0}), sliced);
            Image frame = Frame();
            // Pixel (0, 0) lies outside every placement, so it gives the clear colour that would
            // show through a gap.
            const Rgba8 background = frame.Pixel(0, 0);
            // The scan stays inside the partly covered outer pixels, which may blend with the
            // background. For at = 5.5 and w = 90 it visits x 6 to 93, crossing the inner edges at
            // 15.5 and 85.5.
            const int x0 = static_cast<int>(at) + 1, y0 = static_cast<int>(at + 25) + 1;
            const int x1 = static_cast<int>(at + w) - 1, y1 = static_cast<int>(at + 25 + (w == 30.0f ? 30 : 40)) - 1;
            for (int across : {3, 12}) {  // through the corners and through the middle
                for (int y = y0; y < y1; ++y)
                    ASSERT_NE(frame.Pixel(x0 + across, y), background) << "row " << y << " at " << at << " width " << w;
                for (int x = x0; x < x1; ++x)
                    ASSERT_NE(frame.Pixel(x, y0 + across), background) << "column " << x << " at " << at << " width " << w;
            }
        }
    }
    list.Clear();
    // Without slicing the whole image stretches three times in x, so the left border reaches from
    // 5 to 35 and (20, 50) turns red.
    list.AddImage(framed.get(), {5, 30, 90, 40}, Screen({0, 0}));  // simple: the frame stretches
    ExpectProbes(Frame(), {{20, 50, kRed}, {80, 50, kRed}}, "simple");
}

TEST_F(RenderFixture, FilledImagesShowTheirAmount) {
    auto white = Solid(kWhite, 10, 10);
    // Only the radial cases depend on clockwise; the linear ones leave it at its default.
    auto fill = [](FillMethod m, FillOrigin o, float amount, bool clockwise = true) {
        ImageOptions opt;
        opt.type = ImageType::Filled;
        opt.fillMethod = m;
        opt.fillOrigin = o;
        opt.fillAmount = amount;
        opt.fillClockwise = clockwise;
        return opt;
    };
    struct Case {
        const char* name;
        ImageOptions options;
        std::initializer_list<Probe> probes;
    } cases[] = {
        {"horizontal from left",
         fill(FillMethod::Horizontal, FillOrigin::Left, 0.5f),
         {{30, 50, kWhite}, {70, 50, kBlack}}},
        {"horizontal from right",
         fill(FillMethod::Horizontal, FillOrigin::Right, 0.25f),
         {{60, 50, kBlack}, {85, 50, kWhite}}},
        {"vertical from bottom",
         fill(FillMethod::Vertical, FillOrigin::Bottom, 0.5f),
         {{50, 30, kBlack}, {50, 70, kWhite}}},
        {"radial quarter from the top, clockwise",
         fill(FillMethod::Radial360, FillOrigin::Top, 0.25f),
         {{70, 30, kWhite}, {30, 30, kBlack}, {70, 70, kBlack}, {30, 70, kBlack}}},
        {"radial three quarters anticlockwise from the bottom",
         fill(FillMethod::Radial360, FillOrigin::Bottom, 0.75f, false),
         {{70, 70, kWhite}, {70, 30, kWhite}, {30, 30, kWhite}, {30, 70, kBlack}}},
    };
    for (const Case& c : cases) {
        list.Clear();
        // The image spans 10 to 90, so a horizontal fill of 0.25 from the right starts at x = 70.
        // Radial fills turn about (50, 50): three quarters anticlockwise from the bottom pass
        // through the right, the top and the left, leaving the lower left quadrant empty.
        list.AddImage(white.get(), {10, 10, 80, 80}, Screen({0, 0}), c.options);
        ExpectProbes(Frame(), c.probes, c.name);
    }
}

TEST_F(RenderFixture, LinesRectsClipAndTint) {
    const Vec2 path[] = {{10, 20}, {80, 20}, {80, 90}};
    DrawParams red = Screen({0, 0});
    red.color = Color::Red();
    // Width 6 reaches 3 pixels to either side of the path: the horizontal part covers y 17 to 23,
    // so (45, 24) is just outside. The probe at (80, 20) checks that the corner is filled.
    list.AddLine(path, 6, red);
    DrawParams blue = Screen({0, 0});
    blue.color = Color::Blue();
    // With radius 15 the top-left arc is centred on (35, 55). Pixel (21, 41) is about 19 away from
    // it, so it is cut off although it lies inside the rectangle.
    list.AddRect({20, 40, 40, 40}, blue, 15);
    ExpectProbes(Frame(),
                 {{45, 20, kRed},
                  {45, 24, kBlack},
                  {80, 20, kRed},
                  {82, 55, kRed},
                  {80, 60, kRed},
                  {40, 60, kBlue},
                  {21, 41, kBlack},
                  {58, 78, kBlack}},
                 "line and rounded rect");

    list.Clear();
    DrawParams clipped = Screen({0, 0});
    clipped.color = Color::Green();
    // The clip belongs to this item alone: the tinted sprite added next is drawn around x = 80,
    // outside it.
    clipped.clip = Rect{0, 0, 50, 100};
    list.AddRect({0, 0, 100, 100}, clipped);
    auto white = Solid(kWhite, 20, 20);
    DrawParams tint = World({0.3f, 0});
    // Tint multiplies the white texels, and half alpha over black gives 0.5 * 255, rounded to 128.
    tint.color = Color(1, 0, 0, 0.5f);
    list.AddSprite(white.get(), tint);
    ExpectProbes(Frame(), {{25, 50, kGreen}, {60, 10, kBlack}, {80, 50, Rgba8{128, 0, 0, 255}}},
                 "clip and tint");
}

TEST_F(RenderFixture, ScreenshotIsTheLastFrame) {
    auto red = Solid(kRed, 30, 30);
    // Placed off centre, around pixel (30, 30), so a vertically flipped frame would show the
    // square at (30, 70) instead.
    list.AddSprite(red.get(), World({-0.2f, 0.2f}));
    Image frame = Frame(Color::FromBytes(0, 0, 80));
    std::filesystem::path file = std::filesystem::path(GL_BINARY_DIR) / "render_screenshot_test.png";
    std::string error;
    ASSERT_TRUE(display->SaveScreenshot(file, &error)) << error;
    int w = 0, h = 0, n = 0;
    // The last argument forces four channels whatever the file stores, so the bytes can be
    // compared directly with the RGBA frame.
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    std::vector<uint8_t> loaded(png, png + w * h * 4);
    stbi_image_free(png);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(loaded, frame.bytes());
    EXPECT_EQ(frame.Pixel(30, 30), kRed);
    // A failed save must return false and name the path in the error text.
    EXPECT_FALSE(display->SaveScreenshot("/no/such/dir/x.png", &error));
    EXPECT_NE(error.find("/no/such/dir/x.png"), std::string::npos);
    std::filesystem::remove(file);
}

// A filled image holds its colour in every pixel, up to the last one, whatever its size (the
// fill copies blocks that double, so most sizes end on a part block).
TEST(ImageFill, EveryPixelHoldsTheColour) {
    const engine::Rgba8 colour{200, 10, 30, 255};
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{7, 1}, std::pair{64, 33}}) {
        engine::Image img(w, h, colour);
        // Checked first and fatally, since the loops below read every pixel.
        ASSERT_EQ(img.bytes().size(), static_cast<size_t>(w) * h * 4);
        // Mismatches are counted, so a broken fill gives one failure per size instead of one per
        // pixel.
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Rgba8 p = img.Pixel(x, y);
                wrong += p.r != colour.r || p.g != colour.g || p.b != colour.b || p.a != colour.a;
            }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
        // Without a colour the image starts transparent, checked at the last pixel.
        engine::Image clear(w, h);
        EXPECT_EQ(clear.Pixel(w - 1, h - 1).a, 0) << w << "x" << h;
    }
}
