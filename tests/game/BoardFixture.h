#pragma once
// A headless engine with the game's registry, the slot template and one unit template per
// identifier the test asks for.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "board/Slot.h"
#include "board/ContentPoolable.h"
#include "core/EnumUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneObject.h"

namespace boardtest {

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        log_ = std::make_unique<engine::Log::Capture>();
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        // Slots carry colliders; without the physics system they log an error.
        engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
        game::ILiveContentPoolable::InitAll();
        game::Slot::InitAll();
        registry = engine::SceneObject::Create("Content")->AddComponent<game::ContentPoolable>();
        Keep(game::Slot::MakeTemplate(game::ItemID::Slot_0));
    }
    void TearDown() override {
        game::ContentPoolable::KillEverything();
        game::Slot::InitAll();
        engine_.reset();
        templates_.clear();
        log_.reset();
        engine::Log::SetStderr(true);
    }

    engine::SceneObject& Keep(std::unique_ptr<engine::SceneObject> tmpl) {
        templates_.push_back(std::move(tmpl));
        registry->Register(*templates_.back());
        return *templates_.back();
    }
    // Registers a unit template for each identifier that has none yet.
    void UnitTemplates(std::initializer_list<game::ItemID> ids) {
        for (game::ItemID id : ids) {
            if (!unitIds_.insert(id).second) continue;
            auto tmpl = engine::SceneObject::CreateDetached(game::EnumUtil::ToString(id));
            tmpl->AddComponent<game::MainCharacter>()->id = id;
            Keep(std::move(tmpl));
        }
    }

    engine::Log::Capture& log() { return *log_; }
    // Runs one frame (destroyed objects are freed at its end).
    void Frame() { engine_->RunFrame(); }

    game::ContentPoolable* registry = nullptr;

private:
    std::unique_ptr<engine::Log::Capture> log_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<engine::SceneObject>> templates_;
    std::set<game::ItemID> unitIds_;
};

}  // namespace boardtest
