#pragma once
// Display internals shared with the renderer (SDL types stay inside platform/render).

#include <SDL.h>

#include "platform/render/Display.h"

namespace engine {

struct Display::Impl {
    DisplayConfig config;
    SDL_Window* window = nullptr;
    // The software renderer's target: headless, an off-screen surface owned here; in a software
    // window, the window's own surface (owned by SDL, taken again every frame).
    SDL_Surface* surface = nullptr;
    bool softwareWindow = false;
    SDL_Renderer* renderer = nullptr;
    bool ownsVideo = false;
    int logicalW = 450, logicalH = 975;
    bool keepFrames = false;
    Image lastFrame;  // windowed, when frames are kept
    uint64_t frame = 0;
    WindowPlacement placement;
    bool minimised = false;  // a Minimized event was sent and no Restored after it  // windowed: the normal size and place, kept up to date

    // Reads the window's size and place into placement, unless it is minimised (or full screen),
    // when the normal ones are not what it shows.
    void TrackPlacement();

    ~Impl();
    Vec2 OutputSize() const;
    Rect Viewport() const;
    Image Capture() const;
};

}  // namespace engine
