#pragma once
// The screens of the game scene. Install() once at start-up (the app does; a test that wants
// the popups does too): it adds the popups' templates and a builder that puts the popup manager
// into every game scene built after. Without it the game scene has no screens and the game flow
// falls back to what it does without them (ScreenHooks).

namespace engine {
class Scene;
}

namespace game {

struct Screens {
    static void Install();
    // Takes the builder away again (tests that install it put every global back).
    static void Uninstall();
    // The builder: the popup templates into the scene's registry, then the popup manager.
    static void Build(engine::Scene& scene);
};

}  // namespace game
