#pragma once
// What the game knows about itself and asks of the device: its product name and version, and
// that the screen does not dim or sleep while the game runs.

#include <string_view>

namespace engine {

class Application {
public:
    static constexpr std::string_view productName = "Grid Legion";
    static std::string_view version();
    // Keeps the display awake (no screen saver, no dimming) from now on. Headless there is no
    // screen to keep awake; the request is still remembered.
    static void KeepScreenOn();
    static bool screenKeptOn();
};

}  // namespace engine
