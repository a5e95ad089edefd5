#pragma once
// The menu scene's controller has no state of its own; the screens ask it about the screen shape.

namespace game {

struct MenuScene {
    // A 4:3 portrait screen: width / height rounded to 2 decimals (ties to even) is 0.75. (The game
    // manager's own test rounds to 3 decimals.)
    static bool IsTablet(float width, float height);
};

}  // namespace game
