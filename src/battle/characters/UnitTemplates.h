#pragma once
// Unit templates built from the unit definitions: a MainCharacter root with a trigger box, the
// skeleton, the belly point, the scheduler and animation modules and the unit's task objects.
//
//   <Id>            MainCharacter, BoxCollider2D (trigger)
//     Skeleton      SkeletonAnimation of the definition's battlefield skeleton
//     Bung          belly point (the Bung bone in the set-up pose)
//     Controller    BaseCharacterController
//     Anim          CharacterAnim
//     Tasks/<Task>  one object per task, in rotation order, then the trigger tasks
//
// Task sets: every unit waits for the start, attacks, idles, flinches, can be stunned, dies and
// celebrates; melee units also walk up to their target; some units blink now and then.

#include <memory>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace game {

class CharacterData;
class Content;

struct UnitTemplates {
    // A detached template for the definition (null when it has no skeleton name).
    static std::unique_ptr<engine::SceneObject> Make(const CharacterData& definition);
    // Templates of every definition of the registry, registered in `registry`; the caller keeps them.
    static std::vector<std::unique_ptr<engine::SceneObject>> RegisterAll(Content& registry);
};

}  // namespace game
