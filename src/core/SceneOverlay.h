#pragma once
// The scene's overlay canvas: the screen layer over the battlefield that the floating labels of a
// battle (damage numbers) live on. Every scene that fights makes one: the game screen (hidden
// while the board is arranged), the headless battle, the unit gallery. A label placed on it
// follows its unit through the camera (GameObjectUtil::SetCanvasPos).
//
//     engine::ui::Canvas* overlay = game::SceneOverlay::Create();
//     ... game::SceneOverlay::main() == overlay until it is destroyed

namespace engine::ui {
class Canvas;
}

namespace game {

struct SceneOverlay {
    // Over the game screen's canvas (0), under popups (20).
    static constexpr int kSortingOrder = 10;

    // Makes a root object "SceneOverlay" with a screen canvas on the "UI" layer and makes it the
    // scene's overlay (replacing an earlier one).
    static engine::ui::Canvas* Create();
    // The scene's overlay canvas, or nullptr when there is none (or it was destroyed).
    static engine::ui::Canvas* main();
};

}  // namespace game
