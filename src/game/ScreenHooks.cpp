/*
 * Keeps the named scene builders and the popup hooks through which game code reaches the screens.
 * Builders stay registered across scene builds, while popup hooks can be cleared on their own.
 */
#include "game/ScreenHooks.h"

#include "platform/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace game {

// The list is created on first use, so registering during static initialisation is possible.
std::vector<std::pair<std::string, ScreenHooks::SceneBuilder>>& ScreenHooks::builders() {
    static std::vector<std::pair<std::string, SceneBuilder>> all;
    return all;
}

void ScreenHooks::ClearPopupHooks() {
    open = nullptr;
    showingPopup = nullptr;
    hasPopup = nullptr;
    isPopupActive = nullptr;
}

void ScreenHooks::AddGameSceneBuilder(std::string name, SceneBuilder builder) {
    for (auto& [n, b] : builders()) {
        if (n == name) {
            // Replaced in place, so the builder keeps its position in the run order.
            b = std::move(builder);
            return;
        }
    }
    builders().emplace_back(std::move(name), std::move(builder));
}

void ScreenHooks::RemoveGameSceneBuilder(const std::string& name) {
    std::erase_if(builders(), [&](const auto& entry) { return entry.first == name; });
}

void ScreenHooks::BuildGameScreens(engine::Scene& scene) {
    // A copy: a builder may add or remove builders for the next build.
    auto all = builders();
    for (auto& [name, build] : all)
        if (build) build(scene);
}

bool ScreenHooks::InGameScene() {
    // Tested first so that the active scene is not asked for when no engine is current.
    if (!engine::Engine::TryCurrent()) return false;
    return engine::SceneManager::activeScene().name() == "GameScene";
}

}  // namespace game
