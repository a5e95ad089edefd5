#pragma once
// Draws a polyline through its points (world space, or the object's space when useWorldSpace is
// off) with round-ish joins.

#include <string>
#include <vector>

#include "platform/render/Drawable.h"
#include "platform/scene/Component.h"

namespace engine {

class LineRenderer : public ComponentT<LineRenderer>, public Drawable {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    float width = 0.1f;  // world units (or local units when not in world space)
    Color color = Color::White();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    size_t positionCount() const { return positions.size(); }
    void SetPositionCount(size_t n) { positions.resize(n); }
    void SetPosition(size_t index, Vec3 p) {
        if (index < positions.size()) positions[index] = p;
    }
    Vec3 GetPosition(size_t index) const { return index < positions.size() ? positions[index] : Vec3{}; }
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }

    void Draw(DrawList& list, const DrawContext& context) const override;
};

}  // namespace engine
