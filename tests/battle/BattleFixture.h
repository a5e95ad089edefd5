#pragma once
// A headless engine with the game's registry and hand-made units: a definition with short,
// known clip timings (no skeleton, so only the timing matters), a MainCharacter root with the
// scheduler and animation modules, and the tasks a test asks for.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/characters/BaseCharacterController.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterTasks.h"
#include "battle/characters/MainCharacter.h"
#include "board/ContentPoolable.h"
#include "board/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/SceneObject.h"

namespace battletest {

using game::AnimID;
using game::CharacterSide;
using game::ItemID;

// A rotation task of any priority that runs for `frames` frames (forever when negative).
class ProbeTask : public engine::ComponentT<ProbeTask, game::CharacterTask> {
public:
    int frames = -1;
    int runs = 0, dones = 0;
    void Run() override {
        ++runs;
        CharacterTask::Run();
    }
    void Done() override {
        ++dones;
        CharacterTask::Done();
    }
    engine::Generator<game::TaskYield> Doing() override {
        for (int i = 0; frames < 0 || i < frames; ++i) co_yield std::nullopt;
    }
};

inline game::AnimData Variant(AnimID id, const char* clip, float length, float hit = 0, float range = 1) {
    game::AnimData d;
    d.id = id;
    d.name = clip;
    d.anim = {clip, length};
    d.animEventNormal = d.animEvent = hit;
    d.duration = length;
    d.attackRange = range;
    return d;
}

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        log_ = std::make_unique<engine::Log::Capture>();
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{.headless = true, .seed = 3});
        game::ILiveContentPoolable::InitAll();
        game::GameEvent::ClearDelegates();
        game::BattleContext::state = game::GameState::Playing;
        game::BattleContext::skillsShown = false;
        registry = engine::SceneObject::Create("Content")->AddComponent<game::ContentPoolable>();
    }
    void TearDown() override {
        game::ContentPoolable::KillEverything();
        game::GameEvent::ClearDelegates();
        game::BattleContext::state = game::GameState::Prepare;
        engine_.reset();
        templates_.clear();
        definitions_.clear();
        log_.reset();
        engine::Log::SetStderr(true);
    }

    // A definition: hp 100, damage 10, idle 1 s, attack 0.5 s hitting at 0.2 s, hit 0.3 s,
    // die 0.6 s, victory 1 s, run 0.5 s.
    game::CharacterData& Definition(ItemID id, float attackRange = 1.3f) {
        auto d = std::make_unique<game::CharacterData>();
        d->id = id;
        d->baseHP = d->maxHp = 100;
        d->hp.SetValue(100);
        d->baseAtk = 10;
        auto info = [](AnimID id, std::vector<game::AnimData> v) {
            game::AnimInfo i;
            i.id = id;
            i.animDatas = std::move(v);
            return i;
        };
        d->animInfos = {
            info(AnimID::Idle, {Variant(AnimID::Idle, "idle", 1.0f), Variant(AnimID::Idle, "idle2", 1.5f)}),
            info(AnimID::Attack, {Variant(AnimID::Attack, "attack", 0.5f, 0.2f, attackRange)}),
            info(AnimID::Hit, {Variant(AnimID::Hit, "hit", 0.3f)}),
            info(AnimID::Die, {Variant(AnimID::Die, "die", 0.6f)}),
            info(AnimID::Victory, {Variant(AnimID::Victory, "victory", 1.0f)}),
            info(AnimID::Run, {Variant(AnimID::Run, "run", 0.5f)})};
        d->SetRoots();
        definitions_.push_back(std::move(d));
        return *definitions_.back();
    }

    // A unit template with the modules and the given tasks (made by `addTasks` under "Tasks").
    engine::SceneObject& Template(game::CharacterData& def,
                                  const std::function<void(engine::SceneObject& tasks)>& addTasks) {
        // Template names are unique in a registry.
        auto root = engine::SceneObject::CreateDetached(game::EnumUtil::ToString(def.id) + "#" +
                                                        std::to_string(templates_.size()));
        auto* unit = root->AddComponent<game::MainCharacter>();
        unit->id = def.id;
        engine::SceneObject* bung = engine::SceneObject::Create("Bung", root.get());
        bung->transform().SetLocalPosition({0, 0.5f, 0});
        unit->boneBung = engine::Ref<engine::SceneObject>(bung);
        auto* controller = engine::SceneObject::Create("Controller", root.get())
                               ->AddComponent<game::BaseCharacterController>();
        auto* anim = engine::SceneObject::Create("Anim", root.get())->AddComponent<game::CharacterAnim>();
        addTasks(*engine::SceneObject::Create("Tasks", root.get()));
        unit->Validate();
        unit->dataSave = &def;
        for (const auto& m : unit->subMachines) m->SetRoot(*unit);
        controller->Validate();
        unit->anim = engine::Ref<game::CharacterAnim>(anim);
        templates_.push_back(std::move(root));
        registry->Register(*templates_.back());
        return *templates_.back();
    }

    template <class T>
    static T& Add(engine::SceneObject& tasks, const char* name) {
        return *engine::SceneObject::Create(name, &tasks)->AddComponent<T>();
    }

    // The standard triggers (hit, stun, die, end game) plus the given rotation.
    static std::function<void(engine::SceneObject&)> WithTriggers(
        std::function<void(engine::SceneObject&)> rotation) {
        return [rotation](engine::SceneObject& tasks) {
            if (rotation) rotation(tasks);
            Add<game::CharacterHitTask>(tasks, "Hit");
            Add<game::CharacterStunTask>(tasks, "Stun");
            Add<game::CharacterDieTask>(tasks, "Die");
            Add<game::CharacterEndGameTask>(tasks, "EndGame");
        };
    }

    // A live unit of the template at pos, set up for side.
    game::MainCharacter& Spawn(engine::SceneObject& tmpl, CharacterSide side, engine::Vec3 pos) {
        auto* unit = game::Content::Emit<game::MainCharacter>(tmpl.GetComponent<game::MainCharacter>());
        unit->characterSide = side;
        unit->transform().SetPosition(pos);
        unit->Setup(unit->id);
        return *unit;
    }

    static game::BaseCharacterController& Controller(game::MainCharacter& u) {
        return *u.GetModule<game::BaseCharacterController>();
    }
    template <class T>
    static T* Task(game::MainCharacter& u) {
        return u.gameObject().GetComponentInChildren<T>(true);
    }

    void Frames(int n) { engine_->RunFrames(n); }
    // Runs frames until pred holds (at most maxSeconds of game time); whether it held.
    bool RunUntil(const std::function<bool()>& pred, float maxSeconds = 30) {
        return engine_->RunUntil(pred, static_cast<int64_t>(maxSeconds * 60));
    }
    static double Now() { return engine::Time::timeAsDouble(); }

    engine::Engine& eng() { return *engine_; }
    game::ContentPoolable* registry = nullptr;

private:
    std::unique_ptr<engine::Log::Capture> log_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<engine::SceneObject>> templates_;
    std::vector<std::unique_ptr<game::CharacterData>> definitions_;
};

}  // namespace battletest
