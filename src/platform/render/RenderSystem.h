#pragma once
// The engine's drawing: owns the display (window or headless surface), the renderer and the
// frame's draw list. Every frame it collects the Drawable components of the loaded scenes in
// tree order (and the skeletons), sorts them and draws them through Camera::main(). In a window
// it also pumps the window's events: closing the window quits the engine, and the events stay
// readable for the frame (input, back key).
//
//     auto render = engine::RenderSystem::Create({.display = {.headless = true}});
//     engine.AddSystem(std::move(render));
//     ...; engine.GetSystem<engine::RenderSystem>()->ReadPixels();

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/render/Display.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"

namespace engine {

struct RenderConfig {
    DisplayConfig display;
    bool loadContentSprites = true;     // Sprites::LoadContent() before the first frame
    std::filesystem::path spriteCache;  // kept rasterised sprites ("" = none)
    bool drawEveryFrame = true;         // off: draw only on DrawNow() (fast headless runs)
};

class RenderSystem : public System {
public:
    // The system, or nullptr with the reason in *error (no display could be opened).
    static std::unique_ptr<RenderSystem> Create(const RenderConfig& config, std::string* error = nullptr);
    ~RenderSystem() override;
    // The render system of the running engine, or nullptr.
    static RenderSystem* Current();

    void BeginFrame() override;
    // Pumps the window in the background too, so its return and a close are heard.
    bool RunsWhilePaused() const override { return true; }
    void Render() override;

    // Collects and draws the scenes now (ends the display frame as well).
    void DrawNow();
    void SetDrawEveryFrame(bool on) { config_.drawEveryFrame = on; }

    // Window events of this frame (empty when headless).
    const std::vector<DisplayEvent>& events() const { return events_; }
    // The same, for a system between this one and the input system that takes some of them
    // (the debug panel keeps the pointer over its window).
    std::vector<DisplayEvent>& events() { return events_; }
    // Events made by tests or the autoplay bot, delivered with the next frame's events.
    void InjectEvent(DisplayEvent event) { injected_.push_back(std::move(event)); }

    // The last drawn frame (RGBA8, device pixels), and the same as a PNG file.
    Image ReadPixels() const;
    bool SaveScreenshot(const std::filesystem::path& path, std::string* error = nullptr) const;

    // Drawn over the scene in every frame, before it is shown (the debug panel); {} for none.
    void SetOverlay(std::function<void()> draw) { overlay_ = std::move(draw); }

    Display& display() { return *display_; }
    Renderer& renderer() { return *renderer_; }
    // The list drawn last (items stay valid until the next frame is collected).
    const DrawList& lastDrawList() const { return list_; }

private:
    RenderSystem(RenderConfig config, std::unique_ptr<Display> display);
    void Collect();

    RenderConfig config_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Renderer> renderer_;
    DrawList list_;
    std::vector<DisplayEvent> events_, injected_;
    std::function<void()> overlay_;
    static inline RenderSystem* current_ = nullptr;
};

}  // namespace engine
