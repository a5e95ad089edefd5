/*
 * Lays out the registered canvases, turns them into a draw list and sends touches to their
 * controls. BeginFrame lays out, rebuilds only the touch targets and routes the touch; LateUpdate
 * lays out again and marks the draw list stale, and EnsureBuilt remakes it when it is next asked
 * for. Walk does the work for both kinds of build, passing transform, tint, clip and sorting down
 * the tree. The canvas registry is shared by the whole program rather than owned by one system.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace engine::ui {

namespace {

struct Registered {
    Ref<Canvas> canvas;
    uint64_t seq;
};

// Built on first use, so a canvas can register before any UISystem exists.
std::vector<Registered>& Registry() {
    static std::vector<Registered> list;
    return list;
}
uint64_t registrySeq = 0;

std::optional<Rect> Intersect(const std::optional<Rect>& a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    // Rectangles that don't overlap give a zero-sized result rather than a negative one, so the
    // clip below them stays empty. For example, x ranges 0..10 and 20..30 give width 0.
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Bounds(const Mat3& m, Rect r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                 m.Apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

template <class F>
void ForEachHandler(SceneObject* obj, F&& f) {
    if (!obj) return;
    // The count is read again on each pass because a handler may add or remove components while it
    // runs.
    for (size_t i = 0; i < obj->componentCount(); ++i) {
        Component* c = obj->GetComponentAt(i);
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c)) f(*h);
    }
}

template <class Pred>
SceneObject* FirstUp(SceneObject* obj, Pred&& pred) {
    for (SceneObject* o = obj; o; o = o->parent()) {
        bool found = false;
        ForEachHandler(o, [&](PointerHandler& h) { found = found || pred(h); });
        if (found) return o;
        // The search ends at the root canvas, after testing it, so handlers on scene objects above
        // the interface don't receive its touches.
        if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->isRootCanvas()) break;
    }
    return nullptr;
}

// The object's interface components: cached on its RectTransform, looked up afresh otherwise.
const detail::UINode& FastNodeOf(SceneObject& obj, detail::UINode& scratch) {
    // The result may refer to scratch, so the caller must keep scratch alive as long as it uses
    // the node.
    if (RectTransform* rt = RectTransform::Of(obj)) return rt->uiNode();
    scratch.ids.clear();
    scratch.Refresh(obj);
    return scratch;
}

// Parents are settled before their children: the rectangle is synced, then fitted, and the slider
// and grid place their elements before the walk descends to them. Inactive children are skipped
// with everything below them.
void LayoutNode(SceneObject& obj) {
    detail::UINode scratch;
    const detail::UINode& n = FastNodeOf(obj, scratch);
    if (n.rect) n.rect->Sync();
    if (n.fitter && n.fitter->enabled()) n.fitter->Fit();
    if (n.slider && n.slider->enabled()) n.slider->UpdateVisuals();
    if (n.grid && n.grid->enabled()) n.grid->Rebuild();
    obj.ForEachChild([](SceneObject& c) {
        if (c.activeSelf()) LayoutNode(c);
    });
}

}  // namespace

// What an object hands down to its children. Walk takes it by value, so changes reach the subtree
// but not siblings.
struct UISystem::WalkState {
    Mat3 toScreen;
    Mat3 hitToScreen;  // without press feedback: a pressed button keeps its touch area
    Color tint = Color::White();
    float alpha = 1;
    bool blocks = true;
    std::optional<Rect> clip;
    int layer = 0, order = 0;
    SortGroup group;
    uint32_t groupSeq = 0;
};

UISystem::UISystem(UISystemConfig config) : config_(config) {
    // The most recently created system answers the static touch queries.
    current_ = this;
    Canvas::SetScreenSize(config_.screenSize);
    sprites_ = [](std::string_view name) { return Sprites::Find(name); };
}

UISystem::~UISystem() {
    // A newer system may have taken over already, and its pointer must stay.
    if (current_ == this) current_ = nullptr;
}

void UISystem::SetScreenSize(Vec2 size) {
    config_.screenSize = size;
    // From now on Layout keeps this size instead of following the renderer's.
    fixedScreen_ = true;
    Canvas::SetScreenSize(size);
}

void UISystem::RegisterCanvas(Canvas& canvas) {
    auto& reg = Registry();
    // Drops dead entries and an earlier entry for the same canvas. Registering again therefore
    // moves it to the end with a new number, in front of others with equal layer and order.
    std::erase_if(reg, [&](const Registered& r) { return !r.canvas || r.canvas.Get() == &canvas; });
    reg.push_back({Ref<Canvas>(canvas), ++registrySeq});
}

void UISystem::UnregisterCanvas(Canvas& canvas) {
    std::erase_if(Registry(), [&](const Registered& r) { return !r.canvas || r.canvas.Get() == &canvas; });
}

std::vector<Canvas*> UISystem::RootCanvases() const {
    struct Entry {
        Canvas* canvas;
        int layer, order;
        uint64_t seq;
    };
    std::vector<Entry> roots;
    for (const Registered& r : Registry()) {
        Canvas* c = r.canvas.Get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        roots.push_back({c, c->sortingLayer(), c->sortingOrder, r.seq});
    }
    // Back to front: layer, then order, then registration, so later canvases cover earlier ones
    // that are otherwise equal.
    std::stable_sort(roots.begin(), roots.end(), [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    std::vector<Canvas*> out;
    for (const Entry& e : roots) out.push_back(e.canvas);
    return out;
}

void UISystem::Layout() {
    if (!fixedScreen_) Canvas::SetScreenSize(RenderSystem::Current() ? Screen::size() : config_.screenSize);
    for (Canvas* c : RootCanvases()) {
        // The root's placement comes first because the elements below are laid out against it.
        c->UpdatePlacement();
        LayoutNode(c->gameObject());
    }
}

void UISystem::RebuildLayout(RectTransform& rt) { LayoutNode(rt.gameObject()); }

void UISystem::Build() { Build(true); }

// With draw false only the touch targets are remade; the draw list, its ranges and builtFrame_
// stay as they were. The targets are remade in both cases.
void UISystem::Build(bool draw) {
    drawing_ = draw;
    if (draw) {
        list_.Clear();
        ranges_.clear();
        builtFrame_ = Time::frameCount();
    }
    targets_.clear();
    nextGroup_ = 0;
    nextSeq_ = 0;
    for (Canvas* c : RootCanvases()) {
        uint32_t begin = static_cast<uint32_t>(list_.size());
        WalkState s;
        s.toScreen = c->CanvasToScreen();
        s.hitToScreen = s.toScreen;
        s.layer = c->sortingLayer();
        s.order = c->sortingOrder;
        // Each root canvas gets its own group number, which keeps its items together when sorted.
        s.group = {kSortGroupBase + nextGroup_++, s.layer, s.order, 0};
        s.groupSeq = nextSeq_;
        Walk(c->gameObject(), s, true);
        if (draw) ranges_.push_back({Ref<Canvas>(c), begin, static_cast<uint32_t>(list_.size())});
    }
    // Topmost first: the renderer's order of groups, then drawing order inside them.
    std::stable_sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) {
        // The exact reverse of drawing order, so the first match in Raycast is the one the player
        // sees on top.
        if (a.layer != b.layer) return a.layer > b.layer;
        if (a.order != b.order) return a.order > b.order;
        if (a.groupSeq != b.groupSeq) return a.groupSeq > b.groupSeq;
        return a.seq > b.seq;
    });
}

// Handles one object and then its children. The order of steps sets what applies to whom:
// transform, groups and tint affect the object and its subtree, while its mask is applied after
// its own drawing and target, and so clips only what lies below.
void UISystem::Walk(SceneObject& obj, WalkState s, bool isRoot) {
    if (!obj.activeSelf()) return;
    detail::UINode scratch;
    const detail::UINode& node = FastNodeOf(obj, scratch);
    const Transform& t = obj.transform();
    Mat3 parentToScreen = s.toScreen;
    // The root's own transform is skipped because CanvasToScreen already starts from the root's
    // units.
    if (!isRoot) {
        Vec3 lp = t.localPosition(), ls = t.localScale();
        Mat3 local = Mat3::TRS(lp.xy(), t.localRotation(), ls.xy());
        s.toScreen = s.toScreen * local;
        s.hitToScreen = s.hitToScreen * local;
        // A nested canvas with its own sorting starts a new group, which lets its subtree rise
        // above or sink below the rest of the root canvas.
        if (Canvas* canvas = node.canvas; canvas && canvas->enabled() && canvas->overrideSorting) {
            s.layer = canvas->sortingLayer();
            s.order = canvas->sortingOrder;
            s.group = {kSortGroupBase + nextGroup_++, s.layer, s.order, 0};
            s.groupSeq = nextSeq_;
        }
    }
    for (CanvasGroup* g : node.groups) {
        if (!g->enabled()) continue;
        // Replaces the inherited values instead of combining with them, so this subtree can stay
        // visible or touchable under a faded or blocked parent.
        if (g->ignoreParentGroups) {
            s.alpha = g->alpha;
            s.blocks = g->blocksRaycasts;
        } else {
            s.alpha *= g->alpha;
            s.blocks = s.blocks && g->blocksRaycasts;
        }
    }
    Rect rect = node.rect ? node.rect->rect() : Rect{};
    if (Selectable* sel = node.selectable; sel && sel->enabled()) {
        float k = sel->visualScale();
        if (k != 1) {
            // Around the rectangle's centre, whatever the pivot.
            Vec2 c = rect.Center();
            // The shift keeps the centre fixed: with k 0.92 and a centre at x 50, it is 4, and 50
            // * 0.92 + 4 is 50 again. Only toScreen changes, so the touch area keeps its size.
            s.toScreen = s.toScreen * Mat3{k, 0, 0, k, c.x * (1 - k), c.y * (1 - k)};
        }
        s.tint = s.tint * sel->visualTint();
    }

    GraphicDraw draw;
    draw.list = &list_;
    bool visible = drawing_ && s.alpha > 0;
    if (visible && s.clip) {
        // Wholly clipped away (a scroll list's far cells): nothing to draw.
        Rect b = Bounds(s.toScreen, rect);
        const Rect& c = *s.clip;
        visible = b.x < c.x + c.w && b.x + b.w > c.x && b.y < c.y + c.h && b.y + b.h > c.y;
    }
    draw.toScreen = s.toScreen;
    draw.rect = rect;
    draw.tint = s.tint * Color(1, 1, 1, s.alpha);
    draw.layer = s.layer;
    // The canvas order travels in the group; inside it, items share order 0.
    draw.order = 0;
    draw.group = s.group;
    draw.clip = s.clip;
    bool hit = false;
    for (Graphic* g : node.graphics) {
        if (!g->enabled()) continue;
        if (visible) g->Draw(draw);
        hit = hit || g->raycastTarget;
    }
    if (SkeletonGraphic* sk = node.skeleton; sk && sk->enabled()) {
        // Placed by the parent's rectangle mapping; its own scale and rotation apply on top.
        Mat3 place = parentToScreen * Mat3::TRS(t.localPosition().xy(), 0, {1, 1});
        sk->screenRect = Bounds(place, rect);
        // The determinant is the factor by which areas grow, so its root is the length scale: 4
        // means two pixels per unit.
        sk->pixelScale = std::sqrt(std::fabs(parentToScreen.Determinant()));
        sk->canvasFrame = Time::frameCount();
        if (sprites_ && visible) {
            std::vector<SkeletonDrawItem> items;
            sk->CollectScreenDrawItems(items);
            for (const SkeletonDrawItem& item : items) {
                SpritePtr sprite = sprites_(item.sprite);
                if (!sprite) continue;
                Vec2 size = sprite->pixelSize;
                DrawParams p;
                p.space = DrawSpace::Screen;
                // Skeleton items are placed with y up while the image rectangle below has y down,
                // so y is flipped here.
                p.transform = item.world * Mat3{1, 0, 0, -1, 0, 0};
                // A silhouette replaces the item's colour but keeps its alpha, so parts that fade
                // in the animation still fade.
                p.color = (sk->silhouette ? sk->silhouetteColor * Color(1, 1, 1, item.color.a) : item.color) *
                          draw.tint;
                p.layer = s.layer;
                p.group = s.group;
                p.clip = s.clip;
                // Puts the pivot at the origin with y down. A 100 x 200 sprite with pivot (0.5, 0)
                // gets the rectangle from (-50, -200), so it stands on its pivot.
                Rect local{-item.pivot.x * size.x, -(1 - item.pivot.y) * size.y, size.x, size.y};
                ImageOptions o;
                o.silhouette = sk->silhouette;
                list_.AddImage(sprite.get(), local, p, o);
            }
        }
        hit = hit || sk->raycastTarget;
    }
    if (hit && s.blocks) {
        const Mat3& m = s.hitToScreen;
        Mat3 inv = std::fabs(m.Determinant()) > 1e-12f ? m.Inverse() : Mat3{};
        // The inverse is stored so that Raycast needs just one matrix product per target. The clip
        // is the inherited one, before the object's own mask.
        targets_.push_back({Ref<SceneObject>(obj), inv, rect, s.clip, s.layer, s.order, s.groupSeq, nextSeq_});
    }
    // Counts objects without a target too, and runs on across canvases, so it gives a single
    // drawing order for the whole build.
    ++nextSeq_;
    if (RectMask2D* mask = node.mask; mask && mask->enabled()) {
        // Uses the matrix without press feedback, so pressing a control doesn't shrink the clip. A
        // rotated mask clips to its axis-aligned bounds.
        s.clip = Intersect(s.clip, Bounds(s.hitToScreen, rect));
    }
    obj.ForEachChild([&](SceneObject& c) { Walk(c, s, false); });
}

void UISystem::EnsureBuilt() {
    // Several requests in one frame share a single build, unless LateUpdate has marked it stale in
    // between.
    if (builtFrame_ == Time::frameCount()) return;
    Layout();
    Build(true);
}

const DrawList& UISystem::drawList() {
    EnsureBuilt();
    return list_;
}

void UISystem::AppendTo(DrawList& out) {
    EnsureBuilt();
    Append(list_, 0, static_cast<uint32_t>(list_.size()), out);
}

void UISystem::AppendCanvas(const Canvas& canvas, DrawList& out) {
    EnsureBuilt();
    for (const CanvasRange& r : ranges_) {
        // The range covers nested canvases as well, since they were walked as part of their root.
        // A canvas that was not a root in this build adds nothing.
        if (r.canvas.Get() == &canvas) Append(list_, r.begin, r.end, out);
    }
}

void UISystem::Append(const DrawList& from, uint32_t begin, uint32_t end, DrawList& out) {
    for (uint32_t i = begin; i < end; ++i) {
        const DrawItem& item = from.items()[i];
        // Items are added again through the list's own methods, one per kind of data, with their
        // parameters unchanged. A new kind of item needs its own branch, because the last one
        // takes whatever is left as text.
        std::visit(
            [&](const auto& d) {
                using T = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<T, DrawItem::SpriteData>) {
                    out.AddImage(d.sprite, d.local, item.params, d.image);
                } else if constexpr (std::is_same_v<T, DrawItem::LineData>) {
                    out.AddLine(d.points, d.width, item.params, d.loop);
                } else if constexpr (std::is_same_v<T, DrawItem::RectData>) {
                    out.AddRect(d.local, item.params, d.radius);
                } else {
                    out.AddText(d.text, d.style, d.box, item.params);
                }
            },
            item.data);
    }
}

SceneObject* UISystem::Raycast(Vec2 screen) const {
    for (const Target& t : targets_) {
        SceneObject* o = t.object.Get();
        // The targets date from the last build, so an object may have been destroyed or switched
        // off since.
        if (!o || !o->activeInHierarchy()) continue;
        if (t.clip && !t.clip->Contains(screen)) continue;
        // The point is moved into local units and tested there, which makes rotated elements exact
        // rather than using their screen bounds.
        if (t.rect.Contains(t.fromScreen.Apply(screen))) return o;
    }
    return nullptr;
}

bool UISystem::IsPointerOverUI() { return current_ && current_->overUI_; }
bool UISystem::IsTouchOnUI() { return current_ && current_->touchOnUI_; }

SceneObject* UISystem::PressHandlerOf(SceneObject* obj) {
    return FirstUp(obj, [](PointerHandler& h) { return h.HandlesPress(); });
}
SceneObject* UISystem::DragHandlerOf(SceneObject* obj) {
    return FirstUp(obj, [](PointerHandler& h) { return h.HandlesDrag(); });
}
SceneObject* UISystem::ScrollHandlerOf(SceneObject* obj) {
    return FirstUp(obj, [](PointerHandler& h) { return h.HandlesScroll(); });
}

void UISystem::BeginFrame() {
    // Touch targets as the interface stands now, so changes made between frames count.
    Layout();
    // Must follow Layout, since targets store finished rectangles, and come before RouteTouch,
    // which searches them.
    Build(false);
    RouteTouch();
}

void UISystem::LateUpdate() {
    // The draw items are made when the frame is drawn (or asked for).
    Layout();
    // No frame has this number, so the next request builds from the final state of this frame,
    // even if a list was already made earlier in it.
    builtFrame_ = -1;
}

void UISystem::RouteTouch() {
    Vec2 pos = Input::touchPosition();
    SceneObject* hit = Raycast(pos);
    overUI_ = hit != nullptr;

    PointerEventData e;
    e.position = pos;
    e.pressPosition = Input::touchStartPosition();
    e.delta = Input::touchDelta();

    if (Input::TouchDown()) {
        // Decided at touch down and kept, so a touch that began on the interface still counts as
        // such after sliding off it, unlike overUI_.
        touchOnUI_ = hit != nullptr;
        dragging_ = false;
        // Press and drag are looked up separately: on a button inside a scroll list the button
        // takes the press and the list takes the drag.
        pressObject_ = Ref<SceneObject>(PressHandlerOf(hit));
        dragObject_ = Ref<SceneObject>(DragHandlerOf(hit));
        ForEachHandler(pressObject_.Get(), [&](PointerHandler& h) {
            if (h.HandlesPress()) h.OnPointerDown(e);
        });
    }

    if (Input::TouchHeld() && !Input::TouchDown()) {
        // Small movements below the threshold remain a press, so a slightly unsteady tap still
        // clicks.
        if (!dragging_ && dragObject_ && Distance(pos, e.pressPosition) >= config_.dragThreshold) {
            dragging_ = true;
            ForEachHandler(dragObject_.Get(), [&](PointerHandler& h) {
                if (h.HandlesDrag()) h.OnBeginDrag(e);
            });
            // When one object handles both, as a Slider does, its press goes on during the drag.
            if (pressObject_ && pressObject_ != dragObject_) {
                // The drag takes the touch over: the press ends without a click.
                PointerEventData cancel = e;
                cancel.cancelled = true;
                ForEachHandler(pressObject_.Get(), [&](PointerHandler& h) {
                    if (h.HandlesPress()) h.OnPointerUp(cancel);
                });
                // With no press object left, the release below sends neither a second OnPointerUp
                // nor a click.
                pressObject_.Reset();
            }
        }
        // Also runs in the frame the drag begins, so OnDrag can directly follow OnBeginDrag.
        if (dragging_ && Input::TouchMoved()) {
            ForEachHandler(dragObject_.Get(), [&](PointerHandler& h) {
                if (h.HandlesDrag()) h.OnDrag(e);
            });
        }
    }

    if (SceneObject* pressed = pressObject_.Get()) {
        // Compares handlers rather than the object hit, so a touch on a button's label counts as
        // being over the button. Sliding off removes the pressed look and sliding back restores
        // it.
        bool inside = Input::TouchHeld() && PressHandlerOf(hit) == pressed;
        for (Selectable* sel : pressed->GetComponents<Selectable>()) sel->SetPointerInside(inside);
    }

    if (Input::TouchUp()) {
        if (SceneObject* pressed = pressObject_.Get()) {
            // Worked out before OnPointerUp, whose handlers may change the hierarchy.
            bool inside = PressHandlerOf(hit) == pressed;
            ForEachHandler(pressed, [&](PointerHandler& h) {
                if (h.HandlesPress()) h.OnPointerUp(e);
            });
            // Asks the reference again because the OnPointerUp handlers may have destroyed the
            // object; the click needs it alive and the touch still over it.
            if (inside && pressObject_) {
                ForEachHandler(pressObject_.Get(), [&](PointerHandler& h) {
                    if (h.HandlesPress()) h.OnPointerClick(e);
                });
            }
        }
        // Comes after the press has ended, so a control that handles both gets OnPointerUp first
        // and OnEndDrag last.
        if (dragging_) {
            ForEachHandler(dragObject_.Get(), [&](PointerHandler& h) {
                if (h.HandlesDrag()) h.OnEndDrag(e);
            });
        }
        // Cleared on release so that nothing of this touch carries over into the next one.
        pressObject_.Reset();
        dragObject_.Reset();
        dragging_ = false;
    }

    // The wheel goes to whatever lies under the pointer now, whether or not a touch is held.
    if (float wheel = Input::wheelDelta(); wheel != 0) {
        ForEachHandler(ScrollHandlerOf(hit), [&](PointerHandler& h) {
            if (h.HandlesScroll()) h.OnScroll(wheel);
        });
    }
}

}  // namespace engine::ui
