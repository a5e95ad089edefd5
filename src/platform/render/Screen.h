#pragma once
// The logical screen in pixels (450 x 975 unless the display says otherwise); the letterbox
// keeps this size whatever the window does.

#include "platform/Math.h"

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static Vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
};

}  // namespace engine
