#pragma once
// Stored settings: integers and floats by key, kept in "settings.json" in the data folder.
//
// - Loaded on first use. A damaged file is renamed aside ("settings.json.corrupt-<UTC time>"),
//   an error line is logged, and defaults are used; the file is rewritten on the next save.
//   A file that is there but cannot be opened (no permission, a folder) is not damaged: it is
//   left as it is, an error line says so, and it is never written this session (defaults are
//   used and changes stay in memory).
// - Set* change memory at once; the file is written atomically by Save(), at the end of every
//   frame in which something changed, and when the Engine shuts down. A failed save is logged
//   once and tried again later and later (from 15 frames to about a minute apart); success after
//   failures is logged too.
// - Types are kept: GetInt on a key stored as a float (or the other way round) returns the default.
// Main thread only.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the file now; false when it cannot be written (an error line for the first failure
    // in a row).
    static bool Save();
    // Saves when something changed and no back-off after a failure is pending (ignoreBackOff:
    // try anyway, as at shutdown); false when changes are still unsaved.
    static bool SaveIfDirty(bool ignoreBackOff = false);

    // The file in use (default: DataFolder::Path() / "settings.json").
    static std::filesystem::path FilePath();
    // Uses another file from now on (empty: the default); drops unsaved changes.
    static void UseFile(const std::filesystem::path& path);
    // Forgets the in-memory state without saving; the next call loads the file again.
    static void Reset();
};

}  // namespace engine
