#pragma once
// A headless engine with the silent audio backend, settings in a temporary file, and the game's
// audio player made from the real sound table.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/AudioAssistant.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/audio/AudioSystem.h"

namespace audiotest {

using engine::AudioEvent;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        log_ = std::make_unique<engine::Log::Capture>();
        dir = std::filesystem::temp_directory_path() / ("gl-audio-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        engine::Settings::UseFile(dir / "settings.json");
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        system = &engine_->AddSystem(engine::AudioSystem::Open(engine::AudioBackend::Silent));
        game::AudioAssistant::mixBuffer.clear();
    }
    void TearDown() override {
        engine_.reset();
        engine::Settings::Reset();
        engine::Settings::UseFile({});
        std::filesystem::remove_all(dir);
        log_.reset();
        engine::Log::SetStderr(true);
    }

    // The player from the game's table, Init() done.
    game::AudioAssistant& Player() {
        if (!audio) {
            audio = game::AudioAssistant::Create();
            audio->Init();
        }
        return *audio;
    }
    engine::SilentAudioDevice& device() { return *system->silent(); }
    std::vector<AudioEvent> Plays(std::string_view clipOrSource = {}) { return device().plays(clipOrSource); }
    // Runs frames until `seconds` more of real time have passed.
    void RunReal(double seconds) {
        double until = engine::Time::unscaledTimeAsDouble() + seconds - 1e-6;
        eng().RunUntil([&] { return engine::Time::unscaledTimeAsDouble() >= until; }, 1000000);
    }

    engine::Engine& eng() { return *engine_; }
    engine::Log::Capture& log() { return *log_; }

    std::filesystem::path dir;
    engine::AudioSystem* system = nullptr;
    game::AudioAssistant* audio = nullptr;
    std::unique_ptr<engine::Log::Capture> log_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace audiotest
