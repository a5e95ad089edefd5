#pragma once
// The battle's authored attack content (content/battle/attacks.json): the projectile and effect
// templates, the health bar and damage number templates, and which units carry a hero attack,
// a skill or an ultimate.
//
//     auto kept = AttackContent::RegisterAll(registry);   // once per registry; keep the result
//     if (!AttackContent::AddAttackTask(def, tasks, tay, tayXuong)) { ...standard attack... }
//     AttackContent::AddSkillTasks(def, tasks, tay);                       // while building a unit
//
// Sprites are looked up without a log line: headless runs without art still fly, hit and pool.
// The table is checked when it is read: an entry with a wrong field is left out with a log line
// naming the field (a projectile without its template is not shot, a unit keeps its standard
// attack), the rest is used.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace game {

class CharacterData;
class Content;

struct AttackContent {
    // Templates of every projectile and effect of the table plus HpBar and DmgItem, registered
    // in registry; the caller keeps them. Empty with a log line naming the file when it cannot
    // be read.
    static std::vector<std::unique_ptr<engine::SceneObject>> RegisterAll(Content& registry);
    // The templates alone, for a registry of the caller's; empty (logged, and error set) when the
    // table cannot be read.
    static std::vector<std::unique_ptr<engine::SceneObject>> MakeAll(std::string* error = nullptr);
    // Adds the unit's hero attack task (a child object of tasks) when the table names one; false
    // when the unit keeps the standard attack.
    static bool AddAttackTask(const CharacterData& definition, engine::SceneObject& tasks, const std::string& boneTay,
                              const std::string& boneTayXuong);
    // Adds the skill and ultimate tasks the table gives the unit, with their rates.
    static void AddSkillTasks(const CharacterData& definition, engine::SceneObject& tasks, const std::string& boneTay);
    // Every problem of the table under a content folder, one message each naming the field
    // ("battle/attacks.json: field \"projectiles.Arrow.speed\": expected a number, found a text"),
    // including sprites that have no picture under art/.
    static std::vector<std::string> Check(const std::filesystem::path& root);
    // Sets the projectile layer so that projectiles meet the unit layers only.
    static void SetupLayers();

private:
    static std::vector<std::unique_ptr<engine::SceneObject>> MakeTemplates(std::string* error);
};

}  // namespace game
