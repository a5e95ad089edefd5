#include "game/MenuScene.h"

#include <cmath>

namespace game {

bool MenuScene::IsTablet(float width, float height) {
    if (height <= 0) return false;
    // The default rounding mode rounds ties to even.
    return std::nearbyint(static_cast<double>(width) / height * 100) == 75;
}

}  // namespace game
