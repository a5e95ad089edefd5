#pragma once
// The one way records reach their files. Each owner keeps one record in one file of the data
// folder and rewrites it whole after every change:
//
//     auto data = DataPersistent::ReadDataExist<UserShopData>("ShopManagerPath", true);
//     if (!data) { data = NewRecord(); DataPersistent::SaveData("ShopManagerPath", *data, true); }
//     // or, with a repair of what was read:
//     shop = DataPersistent::ReadOrCreate<UserShopData>("ShopManagerPath", NewRecord, Repair);
//
// Saves are atomic (temporary file in the same folder, flush, fsync, rename), so a crash leaves
// the old file or the new one, never a mix. A file that exists but cannot be read as the record
// (damaged, truncated, another record type) is renamed aside as "<name>.corrupt-<UTC time>" with
// a log line before the owner writes a new record, so nothing is silently destroyed. A file that
// is there but cannot be opened (no permission, a folder in its place) is not damaged: it is left
// where it is with an error line, and for the rest of the session (until a later read succeeds)
// SaveData and ClearData refuse to touch it, so the owner's record lives in memory only.
// Record types: UserData, ScheduleTaskList, UserShopData, CollectionData, UserSpinTalent.
// Main thread only; every call completes before it returns.

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "profile/RecordFiles.h"

namespace game {

class DataPersistent {
public:
    // Largest file read; anything bigger is not one of ours.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The data folder, "/" and the name; or the name itself as a path.
    static std::filesystem::path FullPath(std::string_view path, bool saveInPersistentFolder);

    // Writes the record and logs "Saving <full path> success!". Nothing at all for a null record.
    // Returns false when nothing was written; a failed write is logged as an error and leaves the
    // old file as it was (the caller's record stays in memory for the next save). A file kept as
    // it is (see above) is not written; the first refusal is logged.
    template <class T>
    static bool SaveData(std::string_view path, const T* data, bool saveInPersistentFolder);
    template <class T>
    static bool SaveData(std::string_view path, const T& data, bool saveInPersistentFolder) {
        return SaveData(path, &data, saveInPersistentFolder);
    }

    // The stored record, or none when the file is missing or cannot be read as a T (the reason is
    // logged; a damaged file is moved aside first, one that cannot be opened is kept as it is).
    template <class T>
    static std::optional<T> ReadDataExist(std::string_view path, bool saveInPersistentFolder);

    // The stored record after repair(record), or, when there is none, makeNew() written at once
    // (in the persistent folder).
    template <class T, class MakeNew, class Repair>
    static T ReadOrCreate(std::string_view path, MakeNew makeNew, Repair repair) {
        if (std::optional<T> stored = ReadDataExist<T>(path, true)) {
            repair(*stored);
            return std::move(*stored);
        }
        T fresh = makeNew();
        SaveData(path, fresh, true);
        return fresh;
    }

    // Deletes the file; a missing file is not an error. False (logged) when it could not be removed
    // or is kept as it is.
    static bool ClearData(std::string_view path, bool saveInPersistentFolder);
};

}  // namespace game
