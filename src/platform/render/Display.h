#pragma once
// The drawing target: a desktop window (portrait, resizable, high-DPI aware, letterboxed to the
// logical size) or, headless, a software renderer on an off-screen surface that needs no display.
// Game code sees logical pixels only (default 450 x 975, y down); the display scales and centres
// them in the window and turns window input into logical positions. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Image.h"
#include "platform/render/WindowPlacement.h"

namespace engine {

struct DisplayConfig {
    bool headless = true;
    int width = 450, height = 975;  // logical size
    int outputWidth = 0;            // window size (headless: surface size); 0 = the logical size
    int outputHeight = 0;
    bool vsync = true;
    bool resizable = true;
    std::string title = "Grid Legion";
    // Windowed: open where the last run's window was (the stored settings, see WindowPlacement.h)
    // and store where it is when the display closes or the window is minimised.
    bool rememberPlacement = false;
    // With rememberPlacement: take the stored size too (false: the size asked for here wins).
    bool useStoredSize = true;
};

enum class DisplayEventType : uint8_t {
    Quit,         // window closed
    Back,         // Escape or the back key
    PointerDown,  // position in logical pixels; button 1 left, 2 middle, 3 right
    PointerMove,
    PointerUp,
    Wheel,    // wheel > 0 scrolls up
    KeyDown,  // key: the key's name ("F1", "Space", "A")
    KeyUp,
    FocusGained,
    FocusLost,
    Minimized,  // the window went to the background (minimised, or the device sent it away)
    Restored,   // and came back
    Resized,
    Text,  // key: the characters typed (UTF-8), for text fields
};

struct DisplayEvent {
    DisplayEventType type;
    Vec2 position;
    int button = 0;
    float wheel = 0;
    std::string key;
};

class Display {
public:
    // Opens the window or the off-screen surface; nullptr with the reason in *error. A window
    // needs a screen: with none to reach (no desktop, and SDL_VIDEODRIVER names no driver) the
    // reason is "no display", the detail in the log.
    static std::unique_ptr<Display> Create(const DisplayConfig& config, std::string* error = nullptr);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool headless() const;
    Vec2 logicalSize() const;
    void SetLogicalSize(int width, int height);
    // Device pixels of the target (window drawable or surface).
    Vec2 outputSize() const;
    // The letterboxed area showing the logical screen, in device pixels.
    Rect viewport() const;
    // Logical pixels -> device pixels.
    Mat3 LogicalToOutput() const;
    // A window position (in window points) -> logical pixels.
    Vec2 WindowToLogical(Vec2 windowPoint) const;

    // The window's normal size and place in window points, and whether it is maximised (as last
    // seen through its events; empty values when headless).
    WindowPlacement placement() const;

    // Appends the window's pending events (none when headless).
    void PollEvents(std::vector<DisplayEvent>& out);

    // Starts a frame: black bars, the logical screen cleared to the background.
    void BeginFrame(Color background);
    // Ends the frame: presents it (window) and keeps a copy when frames are kept.
    void EndFrame();
    // Number of frames begun so far.
    uint64_t frame() const;
    // Windowed displays read pixels back only when asked to keep frames (it costs a copy);
    // headless ones always can.
    void SetKeepFrames(bool keep);
    // The last finished frame in device pixels (RGBA8).
    Image ReadPixels() const;
    // Writes the last frame as a PNG; false with the reason in *error.
    bool SaveScreenshot(const std::filesystem::path& path, std::string* error = nullptr) const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit Display(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
