/*
 * Turns the component's points into one world line item, with depth taken from the object and not
 * from the points.
 */
#include "platform/render/LineRenderer.h"

#include "platform/scene/SceneObject.h"

namespace engine {

void LineRenderer::Draw(DrawList& list, const DrawContext& context) const {
    if (positions.size() < 2) return;
    const Transform& t = transform();
    std::vector<Vec2> points;
    points.reserve(positions.size());
    for (const Vec3& p : positions) points.push_back(p.xy());
    DrawParams p;
    p.space = DrawSpace::World;
    // Points already in world space get the identity, or the object's matrix would move them
    // twice.
    p.transform = useWorldSpace ? Mat3::Identity() : t.worldMatrix();
    p.z = t.worldZ();
    p.color = color;
    p.layer = SortingLayers::Resolve(sortingLayerName);
    p.order = sortingOrder;
    p.group = context.group;
    list.AddLine(points, width, p, loop);
}

}  // namespace engine
