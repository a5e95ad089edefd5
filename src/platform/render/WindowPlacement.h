#pragma once
// Where the game's window was and how large, kept in the stored settings between runs:
// "Window X", "Window Y", "Window Width", "Window Height" (window points, the normal size and
// place, not the maximised ones) and "Window Maximized" (0 or 1).
//
// The settings file is the player's to edit (or damage): Fit() brings what was read into a sane
// range against the displays there are now, so a window never opens off every screen, larger than
// the screen it is on, or smaller than the game can be played at.

#include <optional>
#include <vector>

namespace engine {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowPlacement {
    // No position: the window is centred on the first display.
    std::optional<int> x, y;
    int width = 0, height = 0;
    bool maximized = false;

    static constexpr int kMinWidth = 150, kMinHeight = 325;
    // A screen this large does not exist; a bigger value is damage, not a preference.
    static constexpr int kMaxSide = 16384;
    // How much of the window's top strip (its title bar) must be on a display to count as visible.
    static constexpr int kGripWidth = 64, kGripHeight = 24;

    // The stored placement (only the parts present and of the right type), or none.
    static std::optional<WindowPlacement> Load();
    // Writes it to the stored settings (saved with them).
    void Save() const;

    // This placement brought into range: the size between the minimum and the usable area of the
    // display it is on (the first display when it is on none), and the position kept only when
    // the window's top strip is on a display's usable area. Displays with no area are ignored;
    // with none left, only the size limits apply and the window is centred.
    WindowPlacement Fit(const std::vector<ScreenArea>& displays) const;

    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace engine
