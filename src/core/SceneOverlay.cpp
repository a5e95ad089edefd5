/*
 * Builds the overlay canvas and remembers the latest one. Create stores it in a function-local
 * static Ref that main reads, so main returns null until Create has run.
 */
#include "core/SceneOverlay.h"

#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace game {

namespace {
engine::Ref<engine::ui::Canvas>& Current() {
    static engine::Ref<engine::ui::Canvas> canvas;
    return canvas;
}
}  // namespace

engine::ui::Canvas* SceneOverlay::Create() {
    engine::SceneObject* root = engine::SceneObject::Create("SceneOverlay");
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->renderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
    canvas->sortingLayerName = "UI";
    canvas->sortingOrder = kSortingOrder;
    // Replaces the reference only; an earlier canvas is not destroyed here.
    Current() = engine::Ref<engine::ui::Canvas>(canvas);
    return canvas;
}

engine::ui::Canvas* SceneOverlay::main() {
    return Current().Get();
}

}  // namespace game
