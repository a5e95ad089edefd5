// One headless frame of a busy battle: 300 rotated, scaled, alpha-blended 64-pixel sprites and 40
// outlined labels, drawn by the software renderer at 540 x 1170 (the 450 x 975 screen at 1.2x).
// Tinted or faded sprites cost more there (every pixel they cover is blended), so they have their
// own benchmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteAtlas.h"

namespace {

using namespace engine;

struct Scene {
    std::unique_ptr<Display> display;
    std::unique_ptr<Renderer> renderer;
    SpriteAtlas atlas;
    std::vector<SpritePtr> sprites;
    CameraView camera;
    struct Unit {
        const Sprite* sprite;
        DrawParams params;
    };
    std::vector<Unit> units;
    struct Label {
        std::string text;
        Rect box;
    };
    std::vector<Label> labels;
    TextStyle style;

    explicit Scene(bool tinted) {
        DisplayConfig config;
        config.outputWidth = 540;
        config.outputHeight = 1170;
        display = Display::Create(config);
        renderer = std::make_unique<Renderer>(*display);
        renderer->RegisterDefaultFonts(GL_CONTENT_DIR);
        atlas.LoadFolder(std::filesystem::path(GL_CONTENT_DIR) / "art" / "shapes");
        // 64-pixel pictures at 100 pixels per unit, drawn at about 64 screen pixels.
        const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
            <circle cx="32" cy="32" r="30" fill="#e05050" stroke="#2a1e3c" stroke-width="4"/>
            <rect x="18" y="14" width="28" height="12" rx="5" fill="#fff" fill-opacity="0.6"/></svg>)";
        atlas.LoadSvgs({{"bench/unit", kSvg}});
        camera.screenSize = {450, 975};
        camera.orthographicSize = 975 / 200.0f;  // 100 screen pixels per unit: 64 px sprites
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0, 1);
        const Sprite* unit = atlas.Find("bench/unit").get();
        for (int i = 0; i < 300; ++i) {
            DrawParams p;
            p.transform = Mat3::TRS({(u(rng) - 0.5f) * 4.2f, (u(rng) - 0.5f) * 9.4f}, u(rng) * 360,
                                    Vec2::One() * (0.8f + u(rng) * 0.4f));
            Color tint(0.6f + 0.4f * u(rng), 0.6f + 0.4f * u(rng), 1, 0.5f + 0.5f * u(rng));
            if (tinted) p.color = tint;
            p.layer = SortingLayers::IndexOf("Character");
            p.order = static_cast<int>(u(rng) * 30);
            units.push_back({unit, p});
        }
        for (int i = 0; i < 40; ++i) {
            labels.push_back(
                {"Lv " + std::to_string(i + 1) + " <color=#FFD700>" + std::to_string(100 * i) + "</color>",
                 {10.0f + (i % 4) * 110, 20.0f + (i / 4) * 90, 100, 40}});
        }
        style.size = 22;
        style.outlineWidth = 2;
        style.font = "Fredoka-Bold";
    }

    void Frame(DrawList& list, int labelSalt) {
        list.Clear();
        for (const Unit& u : units) list.AddSprite(u.sprite, u.params);
        DrawParams ui;
        ui.space = DrawSpace::Screen;
        ui.layer = SortingLayers::IndexOf("UI");
        for (size_t i = 0; i < labels.size(); ++i) {
            std::string text =
                labelSalt < 0 ? labels[i].text : labels[i].text + " " + std::to_string(labelSalt);
            list.AddText(text, style, labels[i].box, ui);
        }
        display->BeginFrame(Color::FromBytes(40, 120, 70));
        renderer->Draw(list, camera);
        display->EndFrame();
    }
};

// Labels unchanged between frames (the usual case: one cached copy each).
void BM_RenderFrame(benchmark::State& state) {
    Scene scene(false);
    DrawList list;
    scene.Frame(list, -1);  // warm the caches
    for (auto _ : state) scene.Frame(list, -1);
    RenderStats s = scene.renderer->stats();
    state.counters["copies"] = s.copies;
    state.counters["geometry"] = s.geometry;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every sprite tinted and partly transparent.
void BM_RenderFrameTinted(benchmark::State& state) {
    Scene scene(true);
    DrawList list;
    scene.Frame(list, -1);
    for (auto _ : state) scene.Frame(list, -1);
}
BENCHMARK(BM_RenderFrameTinted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every label changes every frame (worst case: all 40 rasterised again).
void BM_RenderFrameNewLabels(benchmark::State& state) {
    Scene scene(false);
    DrawList list;
    int salt = 0;
    for (auto _ : state) scene.Frame(list, ++salt);
}
BENCHMARK(BM_RenderFrameNewLabels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Loading the whole art folder: rasterising everything, then again from the disk cache.
void BM_LoadArt(benchmark::State& state) {
    bool cached = state.range(0) != 0;
    std::filesystem::path cache = std::filesystem::temp_directory_path() / "gl_bench_sprite_cache";
    std::filesystem::remove_all(cache);
    AtlasOptions options;
    if (cached) {
        options.cacheDir = cache;
        SpriteAtlas(options).LoadFolder(std::filesystem::path(GL_CONTENT_DIR) / "art");
    }
    for (auto _ : state) {
        SpriteAtlas atlas(options);
        benchmark::DoNotOptimize(atlas.LoadFolder(std::filesystem::path(GL_CONTENT_DIR) / "art").loaded);
    }
    std::filesystem::remove_all(cache);
}
BENCHMARK(BM_LoadArt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
