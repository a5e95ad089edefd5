#pragma once
// An orthographic camera at its object's position: it shows 2 * orthographicSize world units of
// height on the logical screen, cleared to backgroundColor. The renderer draws through
// Camera::main(): the first enabled camera on an object tagged "MainCamera", else the first
// enabled camera.

#include <vector>

#include "platform/render/CameraView.h"
#include "platform/scene/Component.h"

namespace engine {

class Camera : public ComponentT<Camera> {
public:
    float orthographicSize = 5;
    Color backgroundColor = Color::FromBytes(49, 77, 121);
    Rect rect{0, 0, 1, 1};  // normalised viewport, y down

    // The main camera, or nullptr.
    static Camera* main();
    // Every enabled camera in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    // The view through this camera on the current screen.
    CameraView view() const;
    // Screen pixels (y down) <-> world; z passes through.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    float aspect() const { return view().aspect(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
