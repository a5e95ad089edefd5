#pragma once
// The unit gallery: every unit (both merge chains, the monsters and the bosses) in a grid on a
// board background, each playing its idle with its name under it; or one unit large, playing a
// chosen clip, for checking art.
//
//     gridlegion --headless --unit-gallery --frames 60 --screenshot out.png
//     gridlegion --headless --unit Danh_Xa_3 --anim Attack --skin 2 --frames 20 --screenshot a.png
//
// --anim takes an animation kind (Idle, Attack, Die, Run, Hit, Victory, ...: the unit's first
// variant of it) or a clip name of the unit's skeleton ("attack", "idle2"). --skin counts the
// playable skins from 0 (default 1, as the game outside the Noel theme).

#include <optional>
#include <string>

#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"

namespace game {

struct GalleryOptions {
    bool gallery = false;  // --unit-gallery
    std::string unit;      // --unit: an ItemID name ("Danh_Gan_1") or a character name
    std::string anim;      // --anim
    std::optional<int> skin;

    bool wanted() const { return gallery || !unit.empty(); }
};

class UnitGallery {
public:
    static constexpr const char* kScene = "UnitGallery";
    static constexpr const char* kBackground = "board/mapBG_1";

    // "" when the options can be shown with these definitions, else the message for the user
    // (naming the option and what is accepted).
    static std::string Check(const GalleryOptions& options, const CharacterDataManager& units);
    // The definition an --unit name means, or nullptr.
    static const CharacterData* FindUnit(const CharacterDataManager& units, const std::string& name);

    // Registers (or replaces) the gallery scene for these options over the process's definitions.
    static void Register(const GalleryOptions& options);
};

}  // namespace game
