/*
 * Works out which canvas, camera and sorting layer govern a possibly nested canvas, and converts
 * between canvas units, screen pixels and world positions. Render mode, camera and reference
 * resolution come from the topmost canvas. UpdatePlacement combines pixelRect and scaleFactor to
 * fit the root to its camera or the screen, and only the root passes itself to the current
 * UISystem for drawing.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/SortingLayers.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace engine::ui {

void Canvas::SetWorldCamera(Camera& camera) {
    cameraComponent_ = Ref<Camera>(camera);
    // This snapshot is what worldCamera() falls back to once the component reference no longer
    // resolves.
    worldCamera_ = camera.view();
}

void Canvas::SetWorldCamera(const CameraView& camera) {
    cameraComponent_.Reset();
    worldCamera_ = camera;
}

void Canvas::ClearWorldCamera() {
    cameraComponent_.Reset();
    worldCamera_.reset();
}

std::optional<CameraView> Canvas::worldCamera() const {
    if (Camera* c = cameraComponent_.Get()) return c->view();
    return worldCamera_;
}

Canvas& Canvas::rootCanvas() const {
    const Canvas* top = this;
    // Climbs to the very top instead of stopping at the first canvas found, so the outermost one
    // wins.
    for (SceneObject* o = gameObject().parent(); o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>()) top = c;
    }
    return const_cast<Canvas&>(*top);
}

bool Canvas::isRootCanvas() const { return &rootCanvas() == this; }

// Climbs until a canvas overrides sorting; if none does, the topmost one decides.
const Canvas& Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting) {
        SceneObject* p = c->gameObject().parent();
        const Canvas* above = p ? p->GetComponentInParent<Canvas>(true) : nullptr;
        if (!above) break;
        c = above;
    }
    return *c;
}

int Canvas::sortingLayer() const { return SortingLayers::Resolve(sortingCanvas().sortingLayerName); }

Rect Canvas::pixelRect() const {
    const Canvas& root = rootCanvas();
    if (root.renderMode == RenderMode::ScreenSpaceCamera) {
        if (auto cam = root.worldCamera()) return cam->PixelRect();
    }
    // screenSize_ is this canvas's own, not the root's, so nested canvases need it set too.
    return {0, 0, screenSize_.x, screenSize_.y};
}

float Canvas::scaleFactor() const {
    const Canvas& root = rootCanvas();
    Rect r = pixelRect();
    if (root.referenceResolution.x <= 0 || root.referenceResolution.y <= 0 || r.w <= 0 || r.h <= 0) return 1;
    // The key holds every input of the formula below; a new input must join it, or a stale factor
    // is returned.
    ScaleMemo& m = scaleMemo_;
    if (m.w == r.w && m.h == r.h && m.refX == root.referenceResolution.x && m.refY == root.referenceResolution.y &&
        m.match == root.matchWidthOrHeight)
        return m.factor;
    // Blend in log space so that halving one side and doubling the other cancel out.
    float lw = std::log2(r.w / root.referenceResolution.x);
    float lh = std::log2(r.h / root.referenceResolution.y);
    // With a 1920x1080 reference, a 3840x1080 rect gives lw = 1 and lh = 0; a match of 0.5 yields
    // 2^0.5, about 1.41.
    float factor = std::exp2(Lerp(lw, lh, Clamp01(root.matchWidthOrHeight)));
    m = {r.w, r.h, root.referenceResolution.x, root.referenceResolution.y, root.matchWidthOrHeight, factor};
    return factor;
}

Mat3 Canvas::CanvasToScreen() const {
    Rect r = pixelRect();
    float k = scaleFactor();
    Vec2 c = r.Center();
    // Canvas y points up and screen y down, hence -k. With k = 2 and centre (960, 540), canvas
    // point (10, 10) lands on (980, 520).
    return {k, 0, 0, -k, c.x, c.y};
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
    const Canvas& root = rootCanvas();
    if (root.renderMode == RenderMode::ScreenSpaceCamera) {
        if (auto cam = root.worldCamera()) return cam->WorldToScreen(world.xy());
    }
    return {world.x, screenSize_.y - world.y};
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
    const Canvas& root = rootCanvas();
    if (root.renderMode == RenderMode::ScreenSpaceCamera) {
        if (auto cam = root.worldCamera()) return Vec3(cam->ScreenToWorld(screen), root.transform().position().z);
    }
    return {screen.x, screenSize_.y - screen.y, 0};
}

RectTransform& Canvas::rectTransform() const {
    auto* rt = RectTransform::Of(gameObject());
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    return *rt;
}

void Canvas::UpdatePlacement() {
    if (!isRootCanvas()) return;
    RectTransform& rt = rectTransform();
    Rect r = pixelRect();
    float k = scaleFactor();
    // Size in canvas units: 3840x2160 pixels at k = 2 make a 1920x1080 rect.
    Vec2 size{r.w / k, r.h / k};
    if (rt.anchorMin() != Vec2{0.5f, 0.5f} || rt.anchorMax() != Vec2{0.5f, 0.5f}) {
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    }
    if (rt.pivot() != Vec2{0.5f, 0.5f}) rt.SetPivot({0.5f, 0.5f});
    if (rt.sizeDelta() != size) rt.SetSizeDelta(size);

    Vec3 pos;
    float worldScale;
    std::optional<CameraView> cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : std::nullopt;
    if (cam) {
        worldCamera_ = *cam;  // kept should the camera go away
        pos = Vec3(cam->ScreenToWorld(r.Center()), planeDistance);
        // k is pixels per canvas unit, so dividing by pixels per world unit gives world units per
        // canvas unit: 2 / 100 = 0.02.
        worldScale = k / cam->PixelsPerUnit();
    } else {
        // Without a camera one world unit is one pixel, with y flipped just as in WorldToScreen.
        pos = {r.x + r.w * 0.5f, screenSize_.y - (r.y + r.h * 0.5f), 0};
        worldScale = k;
    }
    Transform& t = transform();
    if (Distance(t.position(), pos) > 1e-6f) t.SetPosition(pos);
    if (t.rotation() != 0) t.SetRotation(0);
    Vec3 s = t.lossyScale();
    if (std::fabs(s.x - worldScale) > 1e-7f || std::fabs(s.y - worldScale) > 1e-7f) {
        // Sets the overall scale, not the local one, so that a scaled parent does not change the
        // canvas's size.
        t.SetLossyScale({worldScale, worldScale, 1});
    }
}

void Canvas::Draw(DrawList& list, const DrawContext&) const {
    if (!isRootCanvas()) return;
    if (UISystem* ui = UISystem::current()) ui->AppendCanvas(*this, list);
}

void Canvas::RemapRefs(const RefRemap& remap) { remap.Remap(cameraComponent_); }

// Creates the RectTransform up front if the object has none.
void Canvas::Awake() { rectTransform(); }

void Canvas::OnEnable() { UISystem::RegisterCanvas(*this); }

void Canvas::OnDisable() { UISystem::UnregisterCanvas(*this); }

}  // namespace engine::ui
