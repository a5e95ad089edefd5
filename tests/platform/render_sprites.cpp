// Sprites from SVG: rasterising, settings on the root element, missing and malformed files.

#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "platform/Log.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"

using namespace rendertest;
namespace fs = std::filesystem;

namespace {

const char* kHalfRed =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" data-pivot="0 1" data-ppu="50" data-border="4 3 2 1">
  <rect width="20" height="20" fill="#ff0000" fill-opacity="0.5"/><rect x="20" width="20" height="20" fill="#0000ff"/>
</svg>)";

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("gl_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name) << text;
    }
};

}  // namespace

TEST(RenderSprites, SvgRasterisedWithSettingsAndStraightAlpha) {
    SpriteAtlas atlas;  // 2x raster
    AtlasLoadResult result = atlas.LoadSvgs({{"units/halves", kHalfRed}});
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors[0]);
    SpritePtr s = atlas.Find("units/halves");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pixelSize, Vec2(40, 20));
    EXPECT_EQ(s->region.w, 80);
    EXPECT_EQ(s->region.h, 40);
    EXPECT_FLOAT_EQ(s->rasterScale(), 2);
    EXPECT_EQ(s->pivot, Vec2(0, 1));
    EXPECT_FLOAT_EQ(s->pixelsPerUnit, 50);
    EXPECT_EQ(s->border, (SpriteBorder{4, 3, 2, 1}));
    EXPECT_EQ(s->size(), Vec2(0.8f, 0.4f));
    // cairo's premultiplied half-red comes back as straight red at half alpha.
    auto image = SpriteToImage(*s);
    ASSERT_EQ(image->width(), 80);
    Rgba8 left = image->Pixel(10, 20), right = image->Pixel(70, 20);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_NEAR(left.a, 128, 1);
    EXPECT_EQ(right, kBlue);
}

TEST(RenderSprites, PackedSpritesKeepTheirOwnPixels) {
    // Many small sprites share a page; each region must show its own colour and nothing else.
    AtlasOptions options;
    options.rasterScale = 1;
    options.pageSize = 128;
    options.threads = 3;
    SpriteAtlas atlas(options);
    std::vector<std::pair<std::string, std::string>> docs;
    const char* colours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"};
    for (int i = 0; i < 30; ++i) {
        int w = 10 + (i * 7) % 40, h = 8 + (i * 5) % 30;
        docs.push_back({"s" + std::to_string(i), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                                                     std::to_string(w) + "\" height=\"" + std::to_string(h) +
                                                     "\"><rect width=\"100%\" height=\"100%\" fill=\"" +
                                                     colours[i % 6] + "\"/></svg>"});
    }
    ASSERT_TRUE(atlas.LoadSvgs(docs));
    EXPECT_GT(atlas.pages().size(), 1u);
    for (int i = 0; i < 30; ++i) {
        SpritePtr s = atlas.Find("s" + std::to_string(i));
        ASSERT_TRUE(s);
        auto img = SpriteToImage(*s);
        Rgba8 first = img->Pixel(0, 0);
        EXPECT_EQ(first.a, 255);
        for (int y = 0; y < img->height(); ++y) {
            for (int x = 0; x < img->width(); ++x) ASSERT_EQ(img->Pixel(x, y), first) << "s" << i;
        }
    }
}

TEST(RenderSprites, MalformedSvgFailsWithItsName) {
    TempDir dir;
    dir.Write("ui/good.svg", kHalfRed);
    dir.Write("units/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><rect></svg>");
    dir.Write("units/nosize.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\"/></svg>");
    SpriteAtlas atlas;
    Log::Capture log;
    AtlasLoadResult result = atlas.LoadFolder(dir.path);
    EXPECT_FALSE(result);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_NE(result.errors[0].find((dir.path / "units/broken.svg").string()), std::string::npos)
        << result.errors[0];
    EXPECT_NE(result.errors[1].find("nosize.svg"), std::string::npos);
    EXPECT_NE(result.errors[1].find("no usable size"), std::string::npos);
    EXPECT_TRUE(log.ContainsError("broken.svg"));
    // The good file is still there.
    EXPECT_EQ(result.loaded, 1);
    EXPECT_TRUE(atlas.TryFind("ui/good"));
}

TEST(RenderSprites, SettingsFilesGivePivotsAndBorders) {
    TempDir dir;
    const char* square =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" data-pivot="0 0"><rect width="100" height="50"/></svg>)";
    dir.Write("ui/a.svg", square);
    dir.Write("ui/b.svg", square);
    dir.Write("ui/slices.json", R"({"ui/a": [10, 20, 30, 40], "ui/b": [1, 2]})");
    dir.Write("anchors.json", R"({"ui/a": {"pivot": [25, 10], "note": "other keys are the game's"}})");
    // Lazy folders know the settings at the look-up, before any pixel is made.
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "lazy" : "eager");
        AtlasOptions options;
        options.lazy = lazy;
        SpriteAtlas atlas(options);
        AtlasLoadResult result = atlas.LoadFolder(dir.path);
        ASSERT_EQ(result.errors.size(), 1u);  // ui/b's borders are malformed
        EXPECT_NE(result.errors[0].find("\"ui/b\""), std::string::npos) << result.errors[0];
        SpritePtr a = atlas.Find("ui/a"), b = atlas.Find("ui/b");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->border, (SpriteBorder{10, 40, 30, 20}));
        EXPECT_EQ(a->pivot, Vec2(0.25f, 0.8f));  // file pixels from the top-left -> from the bottom-left
        EXPECT_EQ(b->pivot, Vec2(0, 0));         // the file's own attribute
        EXPECT_TRUE(b->border.empty());
        EXPECT_EQ(a->size(), Vec2(1, 0.5f));
        EXPECT_EQ(atlas.pages().empty(), lazy);
    }
}

TEST(RenderSprites, LazySpritesShareGrowingPagesDrawnInAnyOrder) {
    // Sizes that fill shelves, open new ones, spill onto a second page and one larger than a page.
    TempDir dir;
    const int sizes[][2] = {{10, 6}, {30, 30}, {8, 8}, {12, 28}, {40, 10}, {6, 30}, {20, 20}, {90, 12},
                            {5, 5},  {16, 9}, {70, 70}, {25, 14}, {9, 27}, {33, 3},  {14, 14}};
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        int w = sizes[i][0], h = sizes[i][1];
        std::string name = "parts/p" + std::to_string(i);
        // A different colour in each corner quarter shows a misplaced or overwritten picture.
        dir.Write(name + ".svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                                     "\" height=\"" + std::to_string(h) + "\"><rect width=\"" + std::to_string(w) +
                                     "\" height=\"" + std::to_string(h) + "\" fill=\"#" +
                                     std::string(1, "0123456789abcdef"[i]) + "8f\"/><rect width=\"" +
                                     std::to_string(w / 2.0) + "\" height=\"" + std::to_string(h / 2.0) +
                                     "\" fill=\"#fff\" fill-opacity=\"0.5\"/></svg>");
        names.push_back(name);
    }
    AtlasOptions options;
    options.pageSize = 128;
    AtlasOptions lazyOptions = options;
    lazyOptions.lazy = true;
    SpriteAtlas lazy(lazyOptions), eager(options);
    ASSERT_TRUE(lazy.LoadFolder(dir.path));
    ASSERT_TRUE(eager.LoadFolder(dir.path));
    // Drawn in an order unlike the eager packer's (tallest first).
    std::vector<SpritePtr> drawn;
    for (size_t k = 0; k < names.size(); ++k) {
        SpritePtr s = lazy.Find(names[(k * 7) % names.size()]);
        ASSERT_TRUE(s && s->EnsurePixels()) << s->name;
        drawn.push_back(s);
    }
    std::vector<std::shared_ptr<Image>> pages = lazy.pages();
    EXPECT_GE(pages.size(), 3u);  // two pictures wider than a page get their own
    for (const SpritePtr& s : drawn) {
        SpritePtr e = eager.TryFind(s->name);
        EXPECT_EQ(SpriteToImage(*s)->bytes(), SpriteToImage(*e)->bytes()) << s->name;  // after every page grew
        EXPECT_EQ(s->rasterScale(), e->rasterScale()) << s->name;
        for (const SpritePtr& o : drawn) {
            if (o == s || o->texture != s->texture) continue;
            const Rect &p = s->region, &q = o->region;
            bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
            EXPECT_TRUE(apart) << s->name << " overlaps " << o->name;
        }
    }
    // Shared pages grow to the rows in use, never past their size.
    for (const auto& page : pages) {
        if (page->width() == 128) {
            EXPECT_LE(page->height(), 128);
        }
    }
}

TEST(RenderSprites, ANewRasterScaleRemakesDrawnSpritesAtTheirNextDrawAndFreesTheOldPages) {
    TempDir dir;
    dir.Write("ui/a.svg", kHalfRed);
    dir.Write("ui/b.svg", kHalfRed);
    AtlasOptions options;
    options.lazy = true;
    options.rasterScale = 1;
    SpriteAtlas atlas(options);
    ASSERT_TRUE(atlas.LoadFolder(dir.path));
    SpritePtr a = atlas.Find("ui/a"), b = atlas.Find("ui/b");
    ASSERT_TRUE(a && b && a->EnsurePixels());
    EXPECT_FLOAT_EQ(a->rasterScale(), 1);
    std::weak_ptr<const Image> oldPage = a->texture;

    // Without remaking, only sprites drawn from now on get the new scale.
    atlas.SetRasterScale(2);
    ASSERT_TRUE(b->EnsurePixels());
    EXPECT_FLOAT_EQ(b->rasterScale(), 2);
    EXPECT_FLOAT_EQ(a->rasterScale(), 1);

    atlas.SetRasterScale(2, /*remakeDrawn=*/true);
    EXPECT_FALSE(a->texture);
    EXPECT_FLOAT_EQ(a->rasterScale(), 2);  // the size to come is known before the draw
    ASSERT_TRUE(a->EnsurePixels() && b->EnsurePixels());
    EXPECT_FLOAT_EQ(a->rasterScale(), 2);
    EXPECT_EQ(a->pixelSize, (Vec2{40, 20}));
    EXPECT_TRUE(oldPage.expired());  // no sprite draws from the old page any more
    // The same picture at twice the pixels: half red on the left, blue on the right.
    std::shared_ptr<const Image> pic = SpriteToImage(*a);
    ASSERT_EQ(pic->width(), 80);
    EXPECT_EQ(pic->Pixel(10, 20).r, 255);
    EXPECT_EQ(pic->Pixel(70, 20).b, 255);

    atlas.SetRasterScale(0, true);  // ignored
    atlas.SetRasterScale(-1, true);
    EXPECT_FLOAT_EQ(atlas.options().rasterScale, 2);
    EXPECT_TRUE(a->texture);
}

TEST(RenderSprites, DiskCacheIsReusedUntilTheFileChanges) {
    TempDir dir;
    const char* red =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#f00"/></svg>)";
    const char* green =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#0f0"/></svg>)";
    dir.Write("art/a.svg", red);
    dir.Write("art/gone.svg", red);
    AtlasOptions options;
    options.cacheDir = dir.path / "cache";
    auto load = [&] {
        SpriteAtlas atlas(options);
        EXPECT_TRUE(atlas.LoadFolder(dir.path / "art"));
        SpritePtr s = atlas.Find("a");
        return s ? SpriteToImage(*s)->Pixel(3, 3) : Rgba8{};
    };
    auto cacheFiles = [&] {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(options.cacheDir)) out.push_back(e.path());
        return out;
    };
    EXPECT_EQ(load(), kRed);
    ASSERT_EQ(cacheFiles().size(), 2u);

    // Paint the cached pixels blue: a second load shows them, so the cache was used.
    for (const fs::path& f : cacheFiles()) {
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekg(0, std::ios::end);
        size_t size = static_cast<size_t>(io.tellg());
        size_t pixels = 16 * 16 * 4;  // 2x raster
        io.seekp(static_cast<std::streamoff>(size - pixels));
        for (size_t i = 0; i < pixels; i += 4) io.write("\0\0\xff\xff", 4);
    }
    fs::remove(dir.path / "art/gone.svg");
    EXPECT_EQ(load(), kBlue);
    EXPECT_EQ(cacheFiles().size(), 1u);  // the removed file's entry is gone

    // A changed file is rasterised again.
    dir.Write("art/a.svg", green);
    fs::last_write_time(dir.path / "art/a.svg",
                        fs::last_write_time(dir.path / "art/a.svg") + std::chrono::seconds(5));
    EXPECT_EQ(load(), kGreen);

    // A damaged entry is not trusted.
    for (const fs::path& f : cacheFiles()) fs::resize_file(f, 40);
    EXPECT_EQ(load(), kGreen);
}

TEST_F(RenderFixture, MissingSpriteLogsOnceAndDrawsNothing) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.LoadFolder(fs::path(GL_CONTENT_DIR) / "art"));
    Log::Capture log;
    SpritePtr missing = atlas.Find("units/no_such_unit");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log.ContainsError("units/no_such_unit"));
    atlas.Find("units/no_such_unit");
    EXPECT_EQ(log.errorCount(), 1u);

    list.AddSprite(missing.get(), World());
    list.AddImage(missing.get(), {0, 0, 50, 50}, Screen({10, 10}));
    EXPECT_TRUE(list.empty());
    Image frame = Frame(Color::FromBytes(10, 20, 30));
    for (int y = 0; y < frame.height(); y += 7) {
        for (int x = 0; x < frame.width(); x += 7) ASSERT_EQ(frame.Pixel(x, y), (Rgba8{10, 20, 30, 255}));
    }
}

TEST(RenderSprites, PixelSpritesAndTheirImages) {
    EXPECT_FALSE(Sprite::FromPixels(2, 2, std::vector<uint8_t>(15), "short"));
    auto whole = Solid(kGreen, 4, 3);
    EXPECT_TRUE(whole->coversTexture());
    EXPECT_EQ(SpriteToImage(*whole), whole->texture);  // no copy for a whole-texture sprite

    Sprite part = *whole;
    part.region = {1, 1, 2, 2};
    auto copy = SpriteToImage(part);
    EXPECT_NE(copy, whole->texture);
    EXPECT_EQ(copy->width(), 2);
    EXPECT_EQ(copy->Pixel(1, 1), kGreen);
}

TEST(RenderSprites, LazyFolderRasterisesOneSubFolderOnFirstLookUp) {
    TempDir dir;
    dir.Write("ui/a.svg", kHalfRed);
    dir.Write("ui/b.svg", kHalfRed);
    dir.Write("units/hero/body.svg", kHalfRed);
    dir.Write("units/hero/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><rect></svg>");
    // A large picture waits for its own first look-up.
    dir.Write("ui/big.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600px\" height=\"900px\"><rect "
                            "width=\"600\" height=\"900\" fill=\"#00ff00\"/></svg>");
    AtlasOptions options;
    options.lazy = true;
    SpriteAtlas lazy(options);
    AtlasLoadResult listed = lazy.LoadFolder(dir.path);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed.loaded, 5);
    EXPECT_EQ(lazy.pendingCount(), 5);
    EXPECT_TRUE(lazy.Contains("units/hero/body"));
    EXPECT_FALSE(lazy.Contains("units/hero/arm"));
    EXPECT_EQ(lazy.Names(), (std::vector<std::string>{"ui/a", "ui/b", "ui/big", "units/hero/body", "units/hero/broken"}));
    EXPECT_TRUE(lazy.pages().empty());

    // The first look-up reads its folder and nothing else, and rasterises nothing: the size is
    // known, the pixels wait for the first draw.
    SpritePtr a = lazy.Find("ui/a");
    ASSERT_TRUE(a);
    EXPECT_EQ(lazy.pendingCount(), 3);
    EXPECT_FALSE(a->texture);
    EXPECT_TRUE(lazy.pages().empty());
    SpritePtr b = lazy.TryFind("ui/b");
    ASSERT_TRUE(a->EnsurePixels() && b->EnsurePixels());
    EXPECT_EQ(a->texture, b->texture);  // packed together
    EXPECT_EQ(lazy.pages().size(), 1u);

    // A broken file is named when its folder is drawn; its neighbours still load.
    {
        Log::Capture log;
        EXPECT_TRUE(lazy.TryFind("units/hero/body"));
        EXPECT_TRUE(log.ContainsError((dir.path / "units/hero/broken.svg").string()));
        EXPECT_FALSE(lazy.TryFind("units/hero/broken"));
        EXPECT_EQ(lazy.pendingCount(), 1);
        EXPECT_TRUE(lazy.TryFind("ui/big"));
        EXPECT_EQ(lazy.pendingCount(), 0);
    }

    // Same sprites and pixels as loading everything at once.
    SpriteAtlas eager;
    Log::Capture quiet;
    eager.LoadFolder(dir.path);
    for (const char* name : {"ui/a", "ui/b", "ui/big", "units/hero/body"}) {
        SpritePtr l = lazy.TryFind(name), e = eager.TryFind(name);
        ASSERT_TRUE(l && e) << name;
        EXPECT_EQ(l->pixelSize, e->pixelSize) << name;
        EXPECT_EQ(l->pivot, e->pivot) << name;
        EXPECT_EQ(l->border, e->border) << name;
        EXPECT_EQ(l->rasterScale(), e->rasterScale()) << name;  // before the pixels, for most
        EXPECT_EQ(SpriteToImage(*l)->bytes(), SpriteToImage(*e)->bytes()) << name;
    }
}

TEST(RenderSprites, SpriteRendererLooksUpPendingArtWhenFirstDrawn) {
    TempDir dir;
    dir.Write("lazy_renderer_test/pic.svg", kHalfRed);
    dir.Write("lazy_renderer_test/other.svg", kHalfRed);
    ASSERT_TRUE(Sprites::LoadFolder(dir.path));
    const char* name = "lazy_renderer_test/pic";
    ASSERT_TRUE(Sprites::atlas().IsPending(name));

    SpriteRenderer renderer;
    renderer.SetSprite(name);
    EXPECT_FALSE(renderer.sprite);  // nothing rasterised by setting it
    EXPECT_TRUE(Sprites::atlas().IsPending(name));
    SpriteRenderer copy = renderer;  // template copies keep the name
    ASSERT_TRUE(copy.currentSprite());
    EXPECT_EQ(copy.currentSprite()->name, name);
    EXPECT_FALSE(Sprites::atlas().IsPending(name));
    EXPECT_EQ(renderer.currentSprite(), copy.currentSprite());

    // Loaded art is set at once; a sprite assigned after SetSprite wins over the pending name.
    SpriteRenderer loaded;
    loaded.SetSprite(name);
    EXPECT_TRUE(loaded.sprite);
    SpriteRenderer assigned;
    dir.Write("lazy_renderer_test2/x.svg", kHalfRed);
    ASSERT_TRUE(Sprites::LoadFolder(dir.path / "lazy_renderer_test2"));
    assigned.SetSprite("x");
    assigned.sprite = copy.currentSprite();
    EXPECT_EQ(assigned.currentSprite()->name, name);
}

TEST_F(RenderFixture, SoftwareCopiesCoverOnlyTheDrawnSpritesOfAPage) {
    // Two sprites on a large page: one in its corner (no margin inside the image), one beside it.
    auto page = std::make_shared<Image>(1024, 1024);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            page->SetPixel(x, y, kRed);
            page->SetPixel(48 + x, y, kBlue);
        }
    }
    auto corner = std::make_shared<Sprite>();
    corner->texture = page;
    corner->region = {0, 0, 40, 40};
    corner->pixelSize = {40, 40};
    struct Case {
        float rotation, scale;
    };
    for (Case c : {Case{0, 1}, Case{30, 0.5f}, Case{90, 0.7f}, Case{0, 0.35f}}) {
        list.Clear();
        list.AddSprite(corner.get(), World({0, 0}, c.rotation, {c.scale, c.scale}));
        Image frame = Frame();
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " scale " << c.scale);
        EXPECT_EQ(frame.Pixel(50, 50), kRed);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) ASSERT_EQ(frame.Pixel(x, y).b, 0) << x << "," << y;
        EXPECT_EQ(frame.Pixel(50 + static_cast<int>(25 * c.scale), 50), kBlack);
    }
    // A copy of the sprite at each size drawn, never of the whole page (4 MB at full size).
    EXPECT_GT(renderer->stats().spriteCopyBytes, 0u);
    EXPECT_LT(renderer->stats().spriteCopyBytes, 64u * 1024);
}
