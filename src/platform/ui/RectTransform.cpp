/*
 * Derives an element's rectangle from its parent's and keeps the Transform's localPosition in step
 * with it. Sizes are computed on demand up the chain of parents; only the anchor reference point
 * is remembered. Sync compares that point with a fresh one and moves localPosition by the
 * difference, which preserves anchoredPosition. Setters therefore sync before they change a value,
 * so that a pending change of the parent is absorbed first.
 */
#include "platform/ui/RectTransform.h"

#include <typeinfo>

#include "platform/scene/SceneObject.h"

namespace engine::ui {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

RectTransform* RectTransform::Of(const SceneObject& object) {
    // Layout asks this for every element several times a frame. RectTransform is final, so
    // comparing type identities finds it exactly, far cheaper than dynamic_cast.
    for (size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        if (&typeid(*c) == &typeid(RectTransform) && c->IsAlive()) return static_cast<RectTransform*>(c);
    }
    return nullptr;
}

RectTransform* RectTransform::parentRect() const {
    SceneObject* p = gameObject().parent();
    return p ? Of(*p) : nullptr;
}

Vec2 RectTransform::ParentSize() const {
    const RectTransform* p = parentRect();
    return p ? p->size() : Vec2{};
}

Vec2 RectTransform::ParentMin() const {
    const RectTransform* p = parentRect();
    // The parent's lower-left corner in its own space, where the pivot is the origin: width 200
    // with pivot 0.5 gives -100.
    return p ? Mul(-p->pivot_, p->size()) : Vec2{};
}

Vec2 RectTransform::size() const {
    // Anchors 0 and 1 in a parent 300 wide with a sizeDelta of -20 give 280. Without a parent
    // rectangle only sizeDelta counts.
    return Mul(anchorMax_ - anchorMin_, ParentSize()) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ComputeAnchorRef() const {
    Vec2 ps = ParentSize();
    Vec2 a = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return ParentMin() + Mul(a, ps);
}

void RectTransform::Sync() const {
    ObjectId parentId = gameObject().parent() ? gameObject().parent()->id() : ObjectId{};
    Vec2 ref = ComputeAnchorRef();
    // With no earlier reference, or one from another parent, there is no meaningful difference to
    // apply, so the point is adopted and localPosition stays.
    if (!refKnown_ || parentId != refParent_) {
        anchorRef_ = ref;
        refParent_ = parentId;
        refKnown_ = true;
        return;
    }
    if (ref != anchorRef_) {
        Transform& t = transform();
        Vec3 p = t.localPosition();
        // If a centred parent widens from 200 to 300, the reference of a left-anchored child goes
        // from -100 to -150 and the child moves by -50.
        Vec2 shift = ref - anchorRef_;
        t.SetLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
        anchorRef_ = ref;
    }
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return transform().localPosition().xy() - anchorRef_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    Transform& t = transform();
    Vec3 p = t.localPosition();
    Vec2 to = anchorRef_ + v;
    if (p.x != to.x || p.y != to.y) t.SetLocalPosition({to.x, to.y, p.z});
}

void RectTransform::SetAnchorMin(Vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Records the reference under the old anchors so the second Sync can shift by the change.
    // Without it, an element never synced before would adopt the new point and its
    // anchoredPosition would change instead.
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    Sync();
}

void RectTransform::SetPivot(Vec2 v) {
    Sync();
    pivot_ = v;
    Sync();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    // One Sync is enough here, because the element's own sizeDelta does not enter its reference
    // point.
    Sync();
    sizeDelta_ = v;
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_); }

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    Vec2 pos = anchoredPosition();
    // Raising the lower-left corner by 10 shrinks the size by 10; with pivot 0.5 the position then
    // moves by 5, which leaves the upper-right corner in place.
    sizeDelta_ -= offset;
    SetAnchoredPosition(pos + Mul(offset, Vec2{1, 1} - pivot_));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    Vec2 pos = anchoredPosition();
    sizeDelta_ += offset;
    SetAnchoredPosition(pos + Mul(offset, pivot_));
}

void RectTransform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetOffsetMin({0, 0});
    SetOffsetMax({0, 0});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float length) {
    Vec2 ps = ParentSize();
    Vec2 d = sizeDelta_;
    // Solves size() for sizeDelta: a length of 280 with anchors 0 and 1 in a parent 300 wide gives
    // -20.
    if (axis == Axis::Horizontal)
        d.x = length - (anchorMax_.x - anchorMin_.x) * ps.x;
    else
        d.y = length - (anchorMax_.y - anchorMin_.y) * ps.y;
    SetSizeDelta(d);
}

const detail::UINode& RectTransform::uiNode() const {
    node_.Refresh(gameObject());
    return node_;
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    // Brings localPosition up to date first, since the corners are transformed through it.
    Sync();
    Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.h, 0}),
            t.TransformPoint({r.x + r.w, r.y + r.h, 0}), t.TransformPoint({r.x + r.w, r.y, 0})};
}

}  // namespace engine::ui
