#include "platform/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
struct State {
    fs::path file;  // empty: the default
    json values = json::object();
    bool loaded = false;
    bool dirty = false;
};
State& S() {
    static State s;
    return s;
}

bool Valid(const json& j) {
    if (!j.is_object()) return false;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_number_integer() && !v.is_number_float()) return false;
    }
    return true;
}

State& Loaded() {
    State& s = S();
    if (s.loaded) return s;
    s.loaded = true;
    s.values = json::object();
    fs::path path = Settings::FilePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return s;
    std::string err;
    auto text = Files::ReadAll(path, &err);
    std::string problem;
    if (!text) {
        problem = err;
    } else {
        json j = json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            problem = "not valid JSON";
        } else if (!Valid(j)) {
            problem = "not an object of numbers";
        } else {
            s.values = std::move(j);
            return s;
        }
    }
    auto aside = Files::MoveAside(path);
    Log::Error("Settings file ", path.string(), " is damaged (", problem, "); using defaults; ",
               aside ? "the old file was kept as " + aside->filename().string()
                     : std::string("it could not be moved aside"));
    return s;
}
}  // namespace

fs::path Settings::FilePath() {
    State& s = S();
    return s.file.empty() ? DataFolder::Path() / "settings.json" : s.file;
}

void Settings::UseFile(const fs::path& path) {
    Reset();
    S().file = path;
}

void Settings::Reset() {
    State& s = S();
    s.values = json::object();
    s.loaded = false;
    s.dirty = false;
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    const json& v = Loaded().values;
    auto it = v.find(key);
    return (it != v.end() && it->is_number_integer()) ? it->get<int>() : defaultValue;
}

void Settings::SetInt(std::string_view key, int value) {
    State& s = Loaded();
    json& slot = s.values[std::string(key)];
    if (slot.is_number_integer() && slot.get<int>() == value) return;
    slot = value;
    s.dirty = true;
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
    const json& v = Loaded().values;
    auto it = v.find(key);
    return (it != v.end() && it->is_number_float()) ? it->get<float>() : defaultValue;
}

void Settings::SetFloat(std::string_view key, float value) {
    State& s = Loaded();
    json& slot = s.values[std::string(key)];
    if (slot.is_number_float() && slot.get<float>() == value) return;
    slot = static_cast<double>(value);
    s.dirty = true;
}

bool Settings::HasKey(std::string_view key) {
    return Loaded().values.contains(key);
}

void Settings::DeleteKey(std::string_view key) {
    State& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Settings::DeleteAll() {
    State& s = Loaded();
    s.values = json::object();
    s.dirty = true;
}

bool Settings::Save() {
    State& s = Loaded();
    FileResult r = Files::WriteAtomic(FilePath(), s.values.dump(2) + "\n");
    if (!r) {
        Log::Error("Settings not saved: ", r.error);
        return false;
    }
    s.dirty = false;
    return true;
}

bool Settings::SaveIfDirty() {
    State& s = S();
    return s.loaded && s.dirty ? Save() : true;
}

}  // namespace engine
