#pragma once
// The battle fixture with physics (the game's layers), tweens and the skill templates: units get the trigger box the
// skills meet, and can stand in board slots so the launcher's row and column rules apply.

#include <array>
#include <memory>
#include <vector>

#include "BattleFixture.h"
#include "battle/attacks/AttackContent.h"
#include "battle/attacks/SkillCAB.h"
#include "battle/attacks/SkillGUN.h"
#include "battle/attacks/SkillICE.h"
#include "game/SkillLauncher.h"
#include "battle/attacks/SkillTemplates.h"
#include "battle/attacks/SkillUtil.h"
#include "battle/attacks/Skill_BALL.h"
#include "battle/characters/BattleContext.h"
#include "board/Slot.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/ObjectPool.h"
#include "platform/tween/Tweens.h"

namespace battletest {

class SkillTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        eng().AddSystem(std::make_unique<engine::PhysicsSystem>());
        eng().AddSystem(std::make_unique<engine::TweenSystem>());
        // The game's collision matrix: skills must meet units the way the battle sets layers.
        game::AttackContent::SetupLayers();
        skills_ = game::SkillTemplates::RegisterAll(*registry);
        slotTemplate_ = game::Slot::MakeTemplate();
        registry->Register(*slotTemplate_);
        game::Slot::InitAll();
        field_ = {game::BattleContext::minX, game::BattleContext::maxX, game::BattleContext::minY,
                  game::BattleContext::maxY};
    }
    void TearDown() override {
        BattleTest::TearDown();
        game::BattleContext::minX = field_[0], game::BattleContext::maxX = field_[1];
        game::BattleContext::minY = field_[2], game::BattleContext::maxY = field_[3];
        skills_.clear();
        slotTemplate_.reset();
    }

    // A unit template (hp as given) with an idle rotation, the trigger tasks and its trigger box.
    engine::SceneObject& UnitTemplate(int hp = 1000) {
        auto& def = Definition(ItemID::Chest_Monster);
        def.baseHP = def.maxHp = hp;
        def.hp.SetValue(hp);
        auto& tmpl = Template(def, WithTriggers([](engine::SceneObject& tasks) {
                                  Add<game::CharacterIdleTask>(tasks, "Idle");
                              }));
        auto* box = tmpl.AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        box->SetSize({0.8f, 1.2f});
        box->SetOffset({0, 0.6f});
        return tmpl;
    }

    // A unit in a board slot: the cell (column, row) sits at world (1.5 x, 1.5 y); rows from 3 up
    // are the enemy's.
    game::MainCharacter& InCell(engine::SceneObject& tmpl, game::int2 cell) {
        auto* slot = game::Content::Emit<game::Slot>(slotTemplate_->GetComponent<game::Slot>());
        slot->transform().SetPosition({1.5f * cell.x, 1.5f * cell.y, 0});
        slot->SetPosition(cell);
        game::MainCharacter& u = Spawn(tmpl, slot->side(), {0, 0, 0});
        slot->SetContent(&u);
        return u;
    }

    template <class T>
    static std::vector<T*> Live() {
        return game::ILiveContent::GetAll<T>();
    }
    // Whether any skill object is still out of its pool.
    static bool AnySkillLive() {
        return !Live<game::SkillCAB>().empty() || !Live<game::SkillGUN>().empty() ||
               !Live<game::GUN_Bullet>().empty() || !Live<game::GUN_Spread_Bullet>().empty() ||
               !Live<game::Skill_BALL>().empty() || !Live<game::SKill_Ice_Hit>().empty() ||
               !Live<game::Skill_ICE>().empty();
    }
    // The kept (pooled) copies of the skill template with that identifier.
    size_t Kept(ItemID id) {
        for (const auto& t : skills_)
            if (t->GetComponent<game::Item>()->id == id) return eng().pool().CountKept(*t);
        return 0;
    }

    static int Hp(const game::MainCharacter& u) { return u.hp(); }

private:
    std::vector<std::unique_ptr<engine::SceneObject>> skills_;
    std::unique_ptr<engine::SceneObject> slotTemplate_;
    std::array<float, 4> field_{};
};

}  // namespace battletest
