#pragma once
// A headless display and renderer of a small logical screen, plus solid-colour sprites.

#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraView.h"
#include "platform/render/Display.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace rendertest {

using namespace engine;

inline std::shared_ptr<Sprite> Solid(Rgba8 c, int w = 20, int h = 20, float ppu = 100) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return Sprite::FromPixels(w, h, std::move(px), "solid", ppu);
}

// Left half one colour, right half another: shows flips and rotations.
inline std::shared_ptr<Sprite> Halves(Rgba8 left, Rgba8 right, int w = 40, int h = 20) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba8 c = x < w / 2 ? left : right;
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return Sprite::FromPixels(w, h, std::move(px), "halves");
}

constexpr Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255};

struct RenderFixture : ::testing::Test {
    std::unique_ptr<Display> display;
    std::unique_ptr<Renderer> renderer;
    DrawList list;
    CameraView camera;

    void Open(int w, int h, int outW = 0, int outH = 0) {
        DisplayConfig config;
        config.width = w;
        config.height = h;
        config.outputWidth = outW;
        config.outputHeight = outH;
        std::string error;
        display = Display::Create(config, &error);
        ASSERT_TRUE(display) << error;
        renderer = std::make_unique<Renderer>(*display);
        renderer->RegisterDefaultFonts(GL_CONTENT_DIR);
        camera.screenSize = {static_cast<float>(w), static_cast<float>(h)};
        camera.orthographicSize = h / 200.0f;  // 100 pixels per world unit
    }
    void SetUp() override { Open(100, 100); }

    Image Frame(Color background = Color::Black()) {
        display->BeginFrame(background);
        renderer->Draw(list, camera);
        display->EndFrame();
        return display->ReadPixels();
    }
};

inline DrawParams Screen(Vec2 at) {
    DrawParams p;
    p.space = DrawSpace::Screen;
    p.transform = Mat3::TRS(at, 0, {1, 1});
    return p;
}

inline DrawParams World(Vec2 at = {}, float rot = 0, Vec2 scale = {1, 1}) {
    DrawParams p;
    p.transform = Mat3::TRS(at, rot, scale);
    return p;
}

// A 100 x 100 headless render system without the game's art, added to an engine; nullptr (and a
// test failure) if it cannot open.
inline RenderSystem* AddSmallRenderSystem(Engine& engine) {
    RenderConfig config;
    config.display.width = 100;
    config.display.height = 100;
    config.loadContentSprites = false;
    std::string error;
    auto system = RenderSystem::Create(config, &error);
    if (!system) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return &engine.AddSystem(std::move(system));
}

// The main camera over that screen: 100 pixels per unit, the world origin at pixel (50, 50).
inline Camera* AddMainCamera() {
    auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    camera->gameObject().SetTag("MainCamera");
    camera->orthographicSize = 0.5f;
    return camera;
}

}  // namespace rendertest
