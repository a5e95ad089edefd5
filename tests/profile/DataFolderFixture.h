#pragma once
// A test with its own empty data folder (named after the test, so parallel runs do not meet),
// removed again afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/DataFolder.h"

namespace profiletest {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("gl_profile_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
    }
    void TearDown() override {
        engine::DataFolder::SetOverride({});
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

}  // namespace profiletest
