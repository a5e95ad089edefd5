#pragma once
// How touches reach interface components. The UISystem finds the topmost graphic under a touch,
// then walks up from its object to the first object with a component that takes presses (and,
// separately, to the first that takes drags). Every such component on that object gets the
// calls. A press that turns into a drag of a different object (a button inside a scroll list) is
// cancelled: OnPointerUp with cancelled set, no click.

#include "platform/Math.h"

namespace engine::ui {

struct PointerEventData {
    Vec2 position;       // logical screen pixels, y down
    Vec2 pressPosition;  // where the touch went down
    Vec2 delta;          // movement this frame
    bool cancelled = false;  // OnPointerUp of a press taken over by a drag
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // Whether this component takes presses (down, up, click) and drags.
    virtual bool HandlesPress() const { return false; }
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    // Released over the object it went down on.
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // Mouse wheel over the object (steps, > 0 up).
    virtual bool HandlesScroll() const { return false; }
    virtual void OnScroll(float) {}
};

}  // namespace engine::ui
