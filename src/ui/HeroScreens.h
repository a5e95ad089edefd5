#pragma once
// The hero, bonus-level, gift, new-unit and unit-pack screens: HeroScreens::Install() (once, at
// start-up) adds their templates and a game-scene builder that registers the pooled hero cell,
// places owed pack units, and opens the screens from the game screen's and the game flow's hooks
// (the hero button, the crow and its gift box, the offer tiles, a merge into a new unit).

namespace engine {
class Scene;
}

namespace game {

struct HeroScreens {
    static void Install();
    static void Uninstall();
    static void BuildForScene(engine::Scene& scene);
};

}  // namespace game
