#pragma once
// Interface pictures of heroes: a SkeletonGraphic built from a definition's screen skeleton
// (uiSpineData) playing one variant of an animation kind, looping. Used by the hero, evolve,
// spin, offer and new-unit screens and by the unit gallery.
//
// - The skin index is clamped to the definition's skin list; the variant index to its variants.
// - Spawn runs on real time (moves while the game is paused); SpawnRandomAnim on game time.
// - The pictures ignore touches (the caller may set raycastTarget).
// - A definition without the animation kind logs "Miss anim <name>" and shows its set-up pose;
//   an unknown hero or a skeleton that does not load gives nullptr (logged).

#include <string>

#include "battle/characters/AnimID.h"
#include "battle/characters/CharacterData.h"
#include "board/ItemID.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonGraphic.h"

namespace game {

class SpineGraphicUtils {
public:
    // The hero's picture under parent (nullptr: a root of the active scene), playing variant
    // animIdx of animID.
    static engine::SkeletonGraphic* Spawn(ItemID heroID, int skinIdx, AnimID animID, int animIdx,
                                          engine::Transform* parent);
    // The same on game time, with a random variant when animIndex is 1 and the first otherwise.
    static engine::SkeletonGraphic* SpawnRandomAnim(ItemID heroID, int skinIdx, AnimID animID,
                                                    engine::Transform* parent, int animIndex = 0);

    // The same over a definition in hand (instances, tests, tools).
    static engine::SkeletonGraphic* Spawn(const CharacterData& hero, int skinIdx, AnimID animID, int animIdx,
                                          engine::Transform* parent, bool realTime = true);

    // index clamped to 0 .. count - 1 (0 when count is 0).
    static int ClampIndex(int index, int count);
    // The clip of variant animIdx (clamped) of animID, or "" when the definition has none.
    static std::string ClipName(const CharacterData& hero, AnimID animID, int animIdx);
};

}  // namespace game
