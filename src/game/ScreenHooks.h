#pragma once
// The game flow's only way to the screens: game/ may not include ui/, so the ui layer fills these
// hooks and the flow calls them.
//
//     ScreenHooks::AddGameSceneBuilder("PopupManager", &BuildPopups);  // once, at start-up (ui)
//     if (!ScreenHooks::Open(PopupID::PopupSpin)) PayRewardAndReload(); // in the flow (game)
//
// - Scene builders run at the end of every build of the game scene (GameSceneSetup::Build), in
//   the order they were added; each adds its screens (the popup manager and the popups' templates).
// - The popup hooks are installed by the popup manager while it lives and cleared when it goes.
//   Empty hooks mean "no screens" (the headless battle command, plain tests): Open answers false,
//   ShowingPopup None and HasPopup false, and the flow falls back to what it does without them.
// Main thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/PopupID.h"

namespace engine {
class Scene;
}

namespace game {

struct ScreenHooks {
    using SceneBuilder = std::function<void(engine::Scene& scene)>;

    // Opens the popup with no set-up; false when it cannot be opened (no manager, no template).
    static inline std::function<bool(PopupID id)> open;
    // The identifier of the popup on top, None when none is open.
    static inline std::function<PopupID()> showingPopup;
    static inline std::function<bool()> hasPopup;
    static inline std::function<bool(PopupID id)> isPopupActive;

    static bool Open(PopupID id) { return open && open(id); }
    static PopupID ShowingPopup() { return showingPopup ? showingPopup() : PopupID::None; }
    static bool HasPopup() { return hasPopup && hasPopup(); }
    static bool IsPopupActive(PopupID id) { return isPopupActive && isPopupActive(id); }
    // Drops the popup hooks (the manager's end).
    static void ClearPopupHooks();

    // Adds a builder under a name, replacing one of the same name, so installing twice adds
    // nothing twice.
    static void AddGameSceneBuilder(std::string name, SceneBuilder builder);
    static void RemoveGameSceneBuilder(const std::string& name);
    // Runs every builder on the game scene being built.
    static void BuildGameScreens(engine::Scene& scene);

    // Whether the scene in play is the game scene: popups pause it and set its state.
    static bool InGameScene();

private:
    static std::vector<std::pair<std::string, SceneBuilder>>& builders();
};

}  // namespace game
