#pragma once
// Templates of the battle skill objects, registered under their identifiers:
//
//   CAB                SkillCAB, skeleton Skill_CAB, trigger box along the row
//   GUN                SkillGUN, skeleton Skill_GUN (muzzle bone "Sung")
//   GUN_Bullet         the shell: sprite, trigger circle
//   GUN_Spread_Bullet  a spread shot: sprite, trigger circle, 2 s lifetime
//   BALL               Skill_BALL: sprite, solid bouncing circle on a body without gravity
//   Skill_ICE_Hit      SKill_Ice_Hit, skeleton Skill_ICE_Hit
//   ICE                Skill_ICE (the stun's ice block), skeleton Skill_ICE
//
//     auto kept = SkillTemplates::RegisterAll(registry);   // once per registry; keep the result
//
// Art is looked up without a log line: headless runs without art still drive, bounce and pool.

#include <memory>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace game {

class Content;

struct SkillTemplates {
    static std::vector<std::unique_ptr<engine::SceneObject>> MakeAll();
    static std::vector<std::unique_ptr<engine::SceneObject>> RegisterAll(Content& registry);
};

}  // namespace game
