/*
 * Tracks enabled cameras in a process-wide registry and converts points for them. Enabling and
 * disabling edit the registry, while lookups prune dead references and pick from what is left.
 * Conversions build a fresh CameraView from the transform, the public fields and the current
 * screen, so changes to those take effect at the next call.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"

namespace engine {

namespace {

// Checked references: a camera torn down without OnDisable still reads as gone.
std::vector<Ref<Camera>>& Registry() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

}  // namespace

const std::vector<Camera*>& Camera::allCameras() {
    static std::vector<Camera*> live;
    // The returned list is shared and refilled by each call, main() included, so a held reference
    // changes under its holder.
    live.clear();
    auto& reg = Registry();
    std::erase_if(reg, [](const Ref<Camera>& r) { return !r; });
    for (const Ref<Camera>& r : reg) {
        if (r->isActiveAndEnabled()) live.push_back(r.Get());
    }
    return live;
}

Camera* Camera::main() {
    const auto& cams = allCameras();
    for (Camera* c : cams) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return cams.empty() ? nullptr : cams.front();
}

void Camera::OnEnable() {
    auto& reg = Registry();
    // A repeated enable keeps the camera's first place instead of listing it twice.
    if (std::find(reg.begin(), reg.end(), Ref<Camera>(this)) == reg.end()) reg.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase(Registry(), Ref<Camera>(this));
}

CameraView Camera::view() const {
    CameraView v;
    Vec3 p = transform().position();
    v.position = {p.x, p.y};
    v.orthographicSize = orthographicSize;
    v.screenSize = Screen::size();
    v.viewport = rect;
    return v;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 s = view().WorldToScreen(world.xy());
    return {s.x, s.y, world.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 w = view().ScreenToWorld(screen.xy());
    return {w.x, w.y, screen.z};
}

}  // namespace engine
