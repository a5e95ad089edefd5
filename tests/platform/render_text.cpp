// Labels: colour tags, alignment, wrapping, outline, font fallback and the label cache.

#include "RenderFixture.h"
#include "platform/Log.h"

using namespace rendertest;

namespace {

// Bounding box of the pixels matching pred: {minX, minY, maxX, maxY}, or minX > maxX when none.
template <class Pred>
std::array<int, 4> Bounds(const Image& img, Pred pred) {
    // The starting box is inside out: the minimums sit past the right and bottom edges and the
    // maximums at -1, so the first match replaces all four through min and max. The maximums are
    // inclusive, so a single match at (5, 7) gives {5, 7, 5, 7}.
    std::array<int, 4> b{img.width(), img.height(), -1, -1};
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (pred(img.Pixel(x, y))) {
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
            }
        }
    }
    return b;
}

// The low limits on green and blue keep white text and a mid-grey background out, and the limit on
// red drops the fainter blended pixels at a glyph's edge.
bool Reddish(Rgba8 p) {
    return p.r > 150 && p.g < 60 && p.b < 60;
}
bool Bluish(Rgba8 p) {
    return p.b > 150 && p.r < 60 && p.g < 60;
}
// One bright channel is enough, so this finds text of any strong colour, provided the background
// stays at 100 or less in each channel.
bool Lit(Rgba8 p) {
    return p.r > 100 || p.g > 100 || p.b > 100;
}

struct RenderText : RenderFixture {
    void SetUp() override { Open(300, 100); }
    TextStyle Style(float size = 40) {
        TextStyle s;
        s.size = size;
        return s;
    }
};

}  // namespace

TEST(RenderRichText, ParsesColourTags) {
    const Color w = Color::White(), red = Color::FromBytes(255, 0, 0), green = Color::FromBytes(0, 255, 0);
    // Each row gives the runs expected in text order. Closing a nested tag goes back to the
    // enclosing colour, not to the default: in the third row "c" is green again. Text that is not
    // a valid tag stays in one run with its neighbours, which is why the rejected rows expect a
    // single run.
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {{"plain", w}}},
        {"a<color=#FF0000>b</color>c", {{"a", w}, {"b", red}, {"c", w}}},
        {"<color=#00FF00>a<color=red>b</color>c</color>", {{"a", green}, {"b", red}, {"c", green}}},
        {"<color=\"#f00\">x", {{"x", red}}},  // quoted short form, never closed
        {"<color=#FF000080>x</color>", {{"x", red.WithAlpha(128 / 255.0f)}}},
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", w}}},  // bad value: shown as typed
        {"x</color>y", {{"x</color>y", w}}},                              // closing without opening
        {"<b>bold</b> 3 < 4", {{"<b>bold</b> 3 < 4", w}}},                // other tags are text
    };
    // The second argument is the colour of text outside any tag, and the failing input is printed
    // with the mismatch.
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text, w), c.runs) << c.text;
    EXPECT_EQ(StripRichText("Win <color=#FFD700>500</color> gold"), "Win 500 gold");
}

TEST_F(RenderText, ColourTagsProduceColouredPixels) {
    TextStyle st = Style(48);
    st.color = Color::FromBytes(255, 0, 0);
    list.AddText("HHH<color=#0000FF>HHH</color>", st, {0, 0, 300, 100}, rendertest::Screen({0, 0}));
    Image frame = Frame();
    auto red = Bounds(frame, Reddish), blue = Bounds(frame, Bluish);
    // These two checks must come first. With nothing drawn, Bounds gives a maximum of -1 and a
    // minimum of 300, and the comparison of red[2] with blue[0] below would pass.
    ASSERT_LE(red[0], red[2]) << "no red pixels";
    ASSERT_LE(blue[0], blue[2]) << "no blue pixels";
    EXPECT_LT(red[2], blue[0]);  // the red run is left of the blue run
    EXPECT_GT(blue[2] - blue[0], 40);
}

TEST_F(RenderText, AlignsInItsBoxAndWraps) {
    struct Case {
        TextAlignH h;
        TextAlignV v;
    } cases[] = {{TextAlignH::Left, TextAlignV::Top},
                 {TextAlignH::Center, TextAlignV::Middle},
                 {TextAlignH::Right, TextAlignV::Bottom}};
    // The box spans x 20 to 280 and y 10 to 90, so the three cases aim at (20, 10), (150, 50) and
    // (280, 90).
    const Rect box{20, 10, 260, 80};
    for (const Case& c : cases) {
        TextStyle st = Style(24);
        st.alignH = c.h;
        st.alignV = c.v;
        // Without this the labels of earlier cases would be drawn again and widen the measured
        // bounds.
        list.Clear();
        list.AddText("Hi", st, box, rendertest::Screen({0, 0}));
        auto b = Bounds(Frame(), Lit);
        ASSERT_LE(b[0], b[2]);
        float cx = (b[0] + b[2]) * 0.5f, cy = (b[1] + b[3]) * 0.5f;
        // The glyphs' edge or centre on the aligned side, against the box's.
        float gotX = c.h == TextAlignH::Left ? b[0] : c.h == TextAlignH::Center ? cx : b[2];
        float wantX = c.h == TextAlignH::Left     ? box.x
                      : c.h == TextAlignH::Center ? box.x + box.w / 2
                                                  : box.x + box.w;
        float gotY = c.v == TextAlignV::Top ? b[1] : c.v == TextAlignV::Middle ? cy : b[3];
        float wantY = c.v == TextAlignV::Top      ? box.y
                      : c.v == TextAlignV::Middle ? box.y + box.h / 2
                                                  : box.y + box.h;
        // The vertical tolerance is wider because a line is taller than its ink: "Hi" has no
        // descender, so a gap stays under it even when it is aligned to the bottom.
        EXPECT_NEAR(gotX, wantX, 4) << static_cast<int>(c.h);
        EXPECT_NEAR(gotY, wantY, 8) << static_cast<int>(c.v);
    }
    TextStyle st = Style(24);
    // The single-line size is taken before wrapping is switched on and serves as the yardstick. At
    // 60% of that width the three words need two or three lines, hence a height between 1.8 and
    // 3.2 times one line.
    Vec2 one = renderer->MeasureText("merge two units", st);
    st.wrap = true;
    Vec2 wrapped = renderer->MeasureText("merge two units", st, one.x * 0.6f);
    EXPECT_LE(wrapped.x, one.x * 0.6f);
    EXPECT_GT(wrapped.y, one.y * 1.8f);
    EXPECT_LT(wrapped.y, one.y * 3.2f);
}

TEST_F(RenderText, OutlineAndShadowAreDrawnBelowTheFill) {
    TextStyle st = Style(48);
    st.outlineWidth = 3;
    st.outlineColor = Color::FromBytes(0, 0, 255);
    list.AddText("OO", st, {0, 0, 300, 100}, rendertest::Screen({0, 0}));
    // Grey 128 matches none of the tests for blue, white or red used here, so the background
    // cannot be mistaken for outline, fill or shadow.
    Image frame = Frame(Color::FromBytes(128, 128, 128));
    auto blue = Bounds(frame, Bluish), white = Bounds(frame, [](Rgba8 p) { return p.r > 240 && p.b > 240; });
    ASSERT_LE(blue[0], blue[2]);
    ASSERT_LE(white[0], white[2]);
    EXPECT_LT(blue[0], white[0]);  // the outline reaches further out than the fill
    EXPECT_GT(blue[2], white[2]);

    // The outline is switched off so that only the shadow can reach past the fill.
    st.outlineWidth = 0;
    st.shadowOffset = {6, 6};
    st.shadowColor = Color::FromBytes(255, 0, 0);
    list.Clear();
    list.AddText("OO", st, {0, 0, 300, 100}, rendertest::Screen({0, 0}));
    frame = Frame(Color::FromBytes(128, 128, 128));
    auto red = Bounds(frame, Reddish);
    white = Bounds(frame, [](Rgba8 p) { return p.r > 240 && p.b > 240; });
    ASSERT_LE(red[0], red[2]);
    // The shadow is the same glyphs moved 6 pixels right and down, so its right and bottom edges
    // show by that much. The slack of 2 covers blended edge pixels, which the two colour tests cut
    // off at different levels.
    EXPECT_NEAR(red[2] - white[2], 6, 2);
    EXPECT_NEAR(red[3] - white[3], 6, 2);
}

TEST_F(RenderText, UnchangedLabelsComeFromTheCache) {
    TextStyle st = Style(30);
    list.AddText("Gold 100", st, {0, 0, 300, 100}, rendertest::Screen({0, 0}));
    Frame();
    EXPECT_EQ(renderer->stats().textRendered, 1);
    // The picture is kept before the next frame replaces it, to compare the cached drawing with
    // the freshly rendered one byte for byte.
    Image first = display->ReadPixels();
    // The list is left as it is, so the same label is drawn again. The counters cover one frame:
    // the 1 from the first frame must be gone.
    Frame();
    EXPECT_EQ(renderer->stats().textRendered, 0);
    EXPECT_EQ(renderer->stats().textCached, 1);
    EXPECT_EQ(display->ReadPixels().bytes(), first.bytes());
    list.Clear();
    // One changed character makes it a different label, which has to be rendered anew.
    list.AddText("Gold 101", st, {0, 0, 300, 100}, rendertest::Screen({0, 0}));
    Frame();
    EXPECT_EQ(renderer->stats().textRendered, 1);
}

TEST_F(RenderText, MissingFontLogsAndFallsBack) {
    TextStyle st = Style(30);
    st.font = "NoSuchFont";
    // The capture starts before the label is added, so it sees the error whether adding or drawing
    // reports it.
    Log::Capture log;
    list.AddText("Hello", st, {0, 0, 300, 100}, rendertest::Screen({0, 0}));
    auto b = Bounds(Frame(), Lit);
    EXPECT_TRUE(log.ContainsError("NoSuchFont"));
    EXPECT_LT(b[0], b[2]);
}
