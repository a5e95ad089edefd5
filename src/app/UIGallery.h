#pragma once
// The interface gallery (`gridlegion --ui-gallery`): one of each interface control drawn with the
// game's art, world sprites on every sorting layer with a line, and labels with colour tags.
// A manual of the toolkit and a screenshot check of the drawing.

#include "platform/scene/Scene.h"

namespace game {

struct UIGallery {
    static constexpr const char* kScene = "UIGallery";
    // Registers the gallery scene (once).
    static void Register();
    static void Build(engine::Scene& scene);
};

}  // namespace game
