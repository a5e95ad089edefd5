#include "platform/render/TextRenderer.h"

#include "platform/scene/SceneObject.h"

namespace engine {

void TextRenderer::Draw(DrawList& list, const DrawContext& context) const {
    if (text.empty()) return;
    const Transform& t = transform();
    DrawParams p;
    p.space = DrawSpace::World;
    p.transform = t.worldMatrix();
    p.z = t.worldZ();
    p.color = color;
    p.layer = SortingLayers::Resolve(sortingLayerName);
    p.order = sortingOrder;
    p.group = context.group;
    list.AddText(text, style, {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, p);
}

}  // namespace engine
