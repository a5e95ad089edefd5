#pragma once
// A headless engine with the game's registry on a scene object, and templates owned by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/ContentPoolable.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace coretest {

// A unit-like pooled object that records its registrations and removals.
struct Unit : engine::ComponentT<Unit, game::Item> {
    int hp = 10;
    int inits = 0;
    int kills = 0;
    void Initialize() override {
        game::Item::Initialize();
        ++inits;
    }
    void OnKill() override { ++kills; }
};

// Live content that is not poolable.
struct Marker : engine::ComponentT<Marker, game::ILiveContent> {
    int kills = 0;
    void OnKill() override { ++kills; }
};

// A component that is not live content.
struct Plain : engine::ComponentT<Plain> {};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        log_ = std::make_unique<engine::Log::Capture>();
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        game::ILiveContentPoolable::InitAll();
        registryObject = engine::SceneObject::Create("Content");
        registry = registryObject->AddComponent<game::ContentPoolable>();
    }
    void TearDown() override {
        game::ContentPoolable::KillEverything();
        engine_.reset();
        templates_.clear();
        log_.reset();
        engine::Log::SetStderr(true);
    }

    // A detached template registered with the registry.
    engine::SceneObject& Template(const std::string& name) {
        templates_.push_back(engine::SceneObject::CreateDetached(name));
        registry->Register(*templates_.back());
        return *templates_.back();
    }
    Unit& UnitTemplate(const std::string& name, game::ItemID id = game::ItemID::Danh_Gan_1) {
        Unit* u = Template(name).AddComponent<Unit>();
        u->id = id;
        return *u;
    }
    // Runs frames until game time has passed `seconds` more.
    void RunSeconds(double seconds) {
        double until = engine::Time::timeAsDouble() + seconds;
        eng().RunUntil([&] { return engine::Time::timeAsDouble() >= until; }, 100000);
    }
    size_t RootCount() const { return engine::SceneManager::activeScene().rootCount(); }

    engine::Engine& eng() { return *engine_; }
    engine::ObjectPool& pool() { return engine_->pool(); }

    engine::SceneObject* registryObject = nullptr;
    game::ContentPoolable* registry = nullptr;
    std::unique_ptr<engine::Log::Capture> log_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<engine::SceneObject>> templates_;
};

}  // namespace coretest
