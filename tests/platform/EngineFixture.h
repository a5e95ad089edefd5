#pragma once
// A headless engine per test, with its log captured and kept off stderr.

#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        log_ = std::make_unique<engine::Log::Capture>();
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
    }
    void TearDown() override {
        engine_.reset();
        log_.reset();
        engine::Log::SetStderr(true);
    }
    engine::Engine& eng() { return *engine_; }
    engine::Log::Capture& log() { return *log_; }

    std::unique_ptr<engine::Log::Capture> log_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace enginetest
