/*
 * Holds all settings as one JSON object in a single static State, read from disk by the first
 * accessor that goes through Loaded. Setters and deletes change only that object and raise dirty;
 * Save writes the whole object and clears it. SaveIfDirty is the entry point for regular calls,
 * and it counts down the wait after a failed write. A file that could not be opened blocks every
 * write until Reset or UseFile starts a fresh state.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// A failed save is tried again after this many SaveIfDirty calls (frames), doubling up to the cap.
constexpr int kFirstRetryWait = 15;
constexpr int kLongestRetryWait = 3600;

struct State {
    fs::path file;  // empty: the default
    json values = json::object();
    bool loaded = false;
    bool dirty = false;
    bool keptAsIs = false;      // the file is there but could not be opened: never written over
    bool refusalLogged = false;
    int failedSaves = 0;        // in a row; only the first is logged
    int backOff = 0;            // the current wait between tries
    int retryWait = 0;          // SaveIfDirty calls left before the next try
};
State& S() {
    static State s;
    return s;
}

// One wrong value rejects the whole file: {"a": 1, "b": true} fails, since JSON booleans, strings,
// nulls and nested objects are not numbers.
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
    // Set before the file is touched, so a missing, damaged or unreadable file is examined and
    // logged once, not on every access.
    s.loaded = true;
    s.values = json::object();
    fs::path path = Settings::FilePath();
    std::error_code ec;
    std::string cannotOpen = Files::CannotOpen(path);
    // No file is the normal first run: empty values, no log line. The error-code overload reports
    // failure through ec instead of throwing.
    if (cannotOpen.empty() && !fs::exists(path, ec)) return s;
    std::string err;
    std::optional<std::string> text;
    if (cannotOpen.empty()) {
        text = Files::ReadAll(path, &err);
        if (!text) cannotOpen = err;
    }
    if (!cannotOpen.empty()) {
        // Not damaged, only out of reach: what it holds may be fine, so it stays where it is.
        s.keptAsIs = true;
        Log::Error("Settings file ", path.string(), " cannot be opened (", cannotOpen,
                   "); it is left as it is and not written this session, so settings changes last only "
                   "until the game closes. Fix the file or its permissions and restart the game.");
        return s;
    }
    std::string problem;
    // With exceptions turned off, bad syntax yields a discarded value, which is tested next.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        problem = "not valid JSON";
    } else if (!Valid(j)) {
        problem = "not an object of numbers";
    } else {
        s.values = std::move(j);
        return s;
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
    fs::path file = std::move(s.file);
    // Clears the loaded flag along with the values, so the next access reads the disk again. Only
    // the chosen path is carried over.
    s = State{};
    s.file = std::move(file);
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    const json& v = Loaded().values;
    auto it = v.find(key);
    // Non-negative numbers parse as unsigned, which is_number_integer also accepts. A stored 3.0
    // is a float and gives the default.
    return (it != v.end() && it->is_number_integer()) ? it->get<int>() : defaultValue;
}

void Settings::SetInt(std::string_view key, int value) {
    State& s = Loaded();
    // Indexing inserts null for a new key. Null is not an integer, so the check below falls
    // through and the value is stored; an equal value returns without causing a write.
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
    // Widening to double is exact, so the comparison above recognises the same float next time.
    // Whole values are written with a decimal point (2.0), which keeps them floats after a reload.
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
    if (s.keptAsIs) {
        if (!s.refusalLogged) {
            Log::Error("Settings not saved: ", FilePath().string(),
                       " could not be opened, so it is left as it is; settings are kept in memory only");
            s.refusalLogged = true;
        }
        // dirty stays set, so SaveIfDirty goes on reporting unsaved changes.
        return false;
    }
    FileResult r = Files::WriteAtomic(FilePath(), s.values.dump(2) + "\n");
    if (!r) {
        // A full disk fails every frame: say it once, then try again less and less often.
        if (s.failedSaves == 0) {
            Log::Error("Settings not saved: ", r.error, "; trying again now and then (not logged again until it works)");
        }
        ++s.failedSaves;
        // Waits run 15, 30, 60 and so on to 1920; the ninth failure in a row would give 3840 and
        // is capped at 3600.
        s.backOff = s.backOff == 0 ? kFirstRetryWait : std::min(s.backOff * 2, kLongestRetryWait);
        s.retryWait = s.backOff;
        return false;
    }
    if (s.failedSaves > 0) {
        Log::Info("Settings saved again, after ", s.failedSaves, " failed tr", s.failedSaves == 1 ? "y" : "ies");
    }
    s.failedSaves = 0;
    s.backOff = 0;
    s.retryWait = 0;
    s.dirty = false;
    return true;
}

bool Settings::SaveIfDirty(bool ignoreBackOff) {
    // Uses S() rather than Loaded(), so a session that never touched a setting does not read the
    // file here.
    State& s = S();
    if (!s.loaded || !s.dirty) return true;
    // After a first failure retryWait is 15: the next 15 calls return false and the 16th tries to
    // write. Calling Save directly skips this countdown.
    if (s.retryWait > 0 && !ignoreBackOff) {
        --s.retryWait;
        return false;
    }
    return Save();
}

}  // namespace engine
