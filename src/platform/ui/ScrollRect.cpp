/*
 * Moves a content rectangle vertically behind a viewport in response to drags, wheel steps and its
 * own momentum. ContentBounds measures the content in viewport units, Offset turns that into the
 * correction needed to cover the viewport, and MoveContent applies a shift and tells the
 * listeners. Drag and scroll events move the content at once. LateUpdate then glides or springs it
 * when released, or measures its speed while it is held, so velocity_ is ready when the drag ends.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "platform/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransformUtility.h"

namespace engine::ui {

namespace {

// Critically damped spring step towards target. The velocity is updated in place, so the caller
// must pass the same variable each frame. The decay polynomial approximates exp(-omega * dt),
// which keeps the step stable for long frames.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // The step reached or passed the target, so it lands there and stops instead of swinging back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// How far a pull past the end shows: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return over;
    // The shown pull approaches viewSize but stays below it: with a view of 400, a pull of 100
    // shows as about 48. The sign of the pull is kept.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

}  // namespace

// Copies the references and settings but not the drag state or velocity, so a copy starts at rest.
ScrollRect::ScrollRect(const ScrollRect& other)
    : ComponentT<ScrollRect>(other),
      PointerHandler(other),
      content(other.content),
      viewport(other.viewport),
      movementType(other.movementType),
      elasticity(other.elasticity),
      inertia(other.inertia),
      decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity),
      onValueChanged(other.onValueChanged) {}

RectTransform& ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return *v;
    auto* rt = RectTransform::Of(gameObject());
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    return *rt;
}

void ScrollRect::Awake() {
    RectTransform& v = ViewRect();
    if (!v.GetComponent<RectMask2D>()) v.gameObject().AddComponent<RectMask2D>();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
}

void ScrollRect::RemapRefs(const RefRemap& remap) {
    remap.Remap(content);
    remap.Remap(viewport);
}

void ScrollRect::ContentBounds(float* lo, float* hi) const {
    RectTransform* c = content.Get();
    RectTransform& v = ViewRect();
    if (!c) {
        *lo = *hi = 0;
        return;
    }
    auto corners = c->worldCorners();
    Transform& vt = v.transform();
    // Measuring in the viewport's own space makes the edges comparable with its rect, whatever the
    // scale of the parents. Taking min and max makes the result independent of which corner is
    // higher.
    float a = vt.InverseTransformPoint(corners[0]).y, b = vt.InverseTransformPoint(corners[1]).y;
    *lo = std::min(a, b);
    *hi = std::max(a, b);
    Rect vr = v.rect();
    // Short content is treated as if it filled the view. With a view of 400, content of 300 and
    // pivot y 1, lo drops by 100 and hi stays, so the content rests at the top; pivot y 0 rests it
    // at the bottom.
    float excess = vr.h - (*hi - *lo);
    if (excess > 0) {
        *lo -= excess * c->pivot().y;
        *hi = *lo + vr.h;
    }
}

float ScrollRect::Offset(float delta) const {
    if (movementType == MovementType::Unrestricted || !content) return 0;
    float lo, hi;
    ContentBounds(&lo, &hi);
    lo += delta;
    hi += delta;
    Rect vr = ViewRect().rect();
    // Positive when the content's top would lie below the view's top, so it must move up. A
    // negative minOffset means its bottom would lie above the view's bottom, so it must move down.
    // The small tolerance keeps rounding errors from waking the spring.
    float maxOffset = vr.y + vr.h - hi;
    float minOffset = vr.y - lo;
    if (maxOffset > 0.001f) return maxOffset;
    if (minOffset < -0.001f) return minOffset;
    return 0;
}

void ScrollRect::MoveContent(float dy) {
    RectTransform* c = content.Get();
    if (!c || dy == 0) return;
    Vec2 p = c->anchoredPosition();
    // The position is written before the event, so listeners see the content where it now is.
    c->SetAnchoredPosition({p.x, p.y + dy});
    onValueChanged.Invoke(verticalNormalizedPosition());
}

std::optional<float> ScrollRect::PointerLocalY(Vec2 screen) const {
    auto p = RectTransformUtility::ScreenPointToLocalPoint(ViewRect(), screen);
    if (!p) return std::nullopt;
    return p->y;
}

float ScrollRect::verticalNormalizedPosition() const {
    float lo, hi;
    ContentBounds(&lo, &hi);
    Rect vr = ViewRect().rect();
    float range = (hi - lo) - vr.h;
    // With nothing to scroll the division would be by about zero, so the answer is just one end or
    // the other.
    if (range <= 0.001f) return vr.y > lo ? 1.0f : 0.0f;
    return (vr.y - lo) / range;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    float lo, hi;
    ContentBounds(&lo, &hi);
    Rect vr = ViewRect().rect();
    float range = (hi - lo) - vr.h;
    // Inverse of verticalNormalizedPosition: with the view's bottom at -200 and a range of 600,
    // the value 0.5 puts the content's lower edge at -500.
    float want = vr.y - Clamp01(value) * std::max(0.0f, range);
    MoveContent(want - lo);
    velocity_ = 0;
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    auto y = PointerLocalY(e.position);
    if (!c || !y) return;
    dragging_ = true;
    velocity_ = 0;
    // Measured when the drag begins rather than at touch down, so the content doesn't jump by the
    // distance the finger travelled before the drag was recognised.
    dragStartPointer_ = *y;
    dragStartContent_ = c->anchoredPosition().y;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    auto y = PointerLocalY(e.position);
    if (!dragging_ || !c || !y) return;
    float current = c->anchoredPosition().y;
    // Worked out from the drag's start, not from the last move, so corrections at the ends don't
    // pile up and the content follows the finger again on the way back.
    float target = dragStartContent_ + (*y - dragStartPointer_);
    float offset = Offset(target - current);
    if (movementType == MovementType::Clamped) {
        target += offset;
    } else if (movementType == MovementType::Elastic && offset != 0) {
        // Adding offset alone would stop at the end; subtracting the rubber part lets a reduced
        // share of the pull show beyond it.
        target += offset - RubberDelta(offset, ViewRect().rect().h);
    }
    MoveContent(target - current);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(float steps) {
    if (!content) return;
    float dy = -steps * scrollSensitivity;
    float offset = movementType == MovementType::Unrestricted ? 0 : Offset(dy);
    velocity_ = 0;
    MoveContent(dy + offset);
}

// The order matters: the position is moved first, then the drag speed is measured from it, and
// prevContentY_ is stored last for the next frame.
void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    float pos = c->anchoredPosition().y;
    float offset = Offset(0);
    if (!dragging_ && (offset != 0 || velocity_ != 0)) {
        float next = pos;
        if (movementType == MovementType::Elastic && offset != 0) {
            next = SmoothDamp(pos, pos + offset, velocity_, elasticity, dt);
            if (std::fabs(velocity_) < 1) {
                // Close enough: settle exactly on the end instead of creeping towards it.
                velocity_ = 0;
                if (std::fabs(offset) < 0.5f) next = pos + offset;
            }
        } else if (inertia) {
            // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, two
            // half-second steps keep the same 13.5% as one step of a second.
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_) < 1) velocity_ = 0;
            next = pos + velocity_ * dt;
        } else {
            velocity_ = 0;
        }
        if (movementType == MovementType::Clamped) {
            float o = Offset(next - pos);
            next += o;
            // The glide ran into an end, so the remaining speed is dropped rather than pushing
            // against it on later frames.
            if (o != 0) velocity_ = 0;
        }
        MoveContent(next - pos);
        pos = next;
    }
    if (dragging_ && inertia) {
        float v = (pos - prevContentY_) / dt;
        // Blends towards the measured speed, about 16% per frame at 16 ms, so one uneven frame
        // before release doesn't decide the glide.
        velocity_ = Lerp(velocity_, v, std::min(1.0f, dt * 10));
    }
    prevContentY_ = pos;
}

}  // namespace engine::ui
