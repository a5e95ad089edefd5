#pragma once
// Components that draw implement Drawable. Each frame the RenderSystem walks the loaded scenes
// in tree order (active objects only) and asks every active and enabled Drawable component to
// add its items to the frame's DrawList. UI components add Screen items (with a clip rectangle
// for scroll lists); world components add World items.

#include "platform/Math.h"
#include "platform/render/DrawList.h"

namespace engine {

struct DrawContext {
    SortGroup group;     // the nearest SortingGroup above (or on) the object; id 0 = none
    Vec2 screenSize;     // logical screen pixels
    uint64_t frame = 0;  // display frame number
};

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(DrawList& list, const DrawContext& context) const = 0;
};

}  // namespace engine
