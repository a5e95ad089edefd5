#pragma once
// A copy of the shipped content folder in a temporary folder that a test may break (sounds and
// skeletons are left out: the check notes their absence).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "board/ContentLoader.h"

namespace contenttest {

class ContentCopy {
public:
    explicit ContentCopy(const std::string& tag = "") {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() /
               ("gl_content_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* sub : {"managers", "units", "levels", "battle", "fonts", "art", "store"})
            fs::copy(game::ContentLoader::Root() / sub, dir_ / sub, fs::copy_options::recursive);
    }
    ~ContentCopy() { std::filesystem::remove_all(dir_); }

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path operator/(const std::string& rel) const { return dir_ / rel; }

    void Edit(const std::string& rel, const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json j;
        {
            std::ifstream in(dir_ / rel);
            in >> j;
        }
        edit(j);
        std::ofstream(dir_ / rel) << j.dump(1);
    }
    // Keeps the first `bytes` of the file, as an interrupted copy would.
    void Truncate(const std::string& rel, size_t bytes) {
        std::string text;
        {
            std::ifstream in(dir_ / rel, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(dir_ / rel, std::ios::binary | std::ios::trunc) << text.substr(0, bytes);
    }
    // Replaces the first `from` in the file's text (for what no JSON value can say).
    void Replace(const std::string& rel, const std::string& from, const std::string& to) {
        std::string text;
        {
            std::ifstream in(dir_ / rel, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
        std::ofstream(dir_ / rel, std::ios::binary | std::ios::trunc) << text;
    }
    void Remove(const std::string& rel) { std::filesystem::remove_all(dir_ / rel); }
    void MakeFolder(const std::string& rel) {
        Remove(rel);
        std::filesystem::create_directories(dir_ / rel);
    }

private:
    std::filesystem::path dir_;
};

}  // namespace contenttest
