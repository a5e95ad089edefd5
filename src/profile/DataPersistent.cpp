/*
 * Moves records between memory and their files, using the record codec for the bytes and the Files
 * helpers for the disk. A read sorts its outcome into absent, out of reach, damaged or good, and
 * that outcome decides what later calls may do. Paths that must not be touched go into one shared
 * map, which reads fill and clear, and which saves and deletes consult before acting. Reading
 * before the first save of a path is therefore what protects a file that cannot be opened.
 */
#include "profile/DataPersistent.h"

#include <map>
#include <system_error>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace game {

namespace fs = std::filesystem;

namespace {
// Files that were there but could not be opened when read, each with whether a refused save was
// logged yet. What they hold is unknown, so this session never writes over them.
std::map<fs::path, bool>& KeptAsIs() {
    // A function-local static is built on first use, so the map exists however early a record is
    // read. The keys are the results of FullPath, so a file is recognised only when it is named
    // the same way each time.
    static std::map<fs::path, bool> kept;
    return kept;
}
}  // namespace

fs::path DataPersistent::FullPath(std::string_view path, bool saveInPersistentFolder) {
    if (!saveInPersistentFolder) return fs::path(path);
    return engine::DataFolder::Path() / fs::path(path);
}

template <class T>
bool DataPersistent::SaveData(std::string_view path, const T* data, bool saveInPersistentFolder) {
    if (!data) return false;
    fs::path full = FullPath(path, saveInPersistentFolder);
    // The check comes before encoding and writing, since an atomic write replaces the file by a
    // rename and could succeed even where opening the old file did not.
    if (auto kept = KeptAsIs().find(full); kept != KeptAsIs().end()) {
        if (!kept->second) {
            engine::Log::Error("Not saving ", full.string(), ": it could not be opened, so it is left as it is; "
                               "this session's changes to it are kept in memory only");
            // The flag turns true after the first message, so an owner that saves after every
            // change logs the refusal once and not on each change.
            kept->second = true;
        }
        return false;
    }
    std::vector<uint8_t> bytes = EncodeRecord(*data);
    engine::FileResult written = engine::Files::WriteAtomic(
        full, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) {
        engine::Log::Error("Saving failed: ", written.error);
        return false;
    }
    engine::Log::Info("Saving ", full.string(), " success!");
    return true;
}

template <class T>
std::optional<T> DataPersistent::ReadDataExist(std::string_view path, bool saveInPersistentFolder) {
    fs::path full = FullPath(path, saveInPersistentFolder);
    // Each read judges the file afresh: the old mark is dropped here and set again below only if
    // the file still cannot be opened or moved aside.
    KeptAsIs().erase(full);
    std::string cannotOpen = engine::Files::CannotOpen(full);
    std::error_code ec;
    // Absence is reported only when nothing stood in the way of opening, so an unreachable file is
    // not taken for a first start and replaced by a new record.
    if (cannotOpen.empty() && !fs::exists(full, ec)) {
        engine::Log::Info("Could not find file '", full.string(), "'");
        return std::nullopt;
    }

    std::string problem;  // the bytes are not a record: damaged
    if (cannotOpen.empty()) {
        uintmax_t size = fs::file_size(full, ec);
        // The size is tested before the bytes are loaded, so an oversized file never reaches
        // memory. An error here or in ReadAll counts as out of reach and not as damage, because
        // nothing is known about the content.
        if (ec) {
            cannotOpen = ec.message();
        } else if (size > kMaxFileBytes) {
            problem = "the file has " + std::to_string(size) + " bytes, more than a record file can have";
        } else if (std::optional<std::string> bytes = engine::Files::ReadAll(full, &cannotOpen)) {
            Decoded<T> decoded = DecodeRecord<T>(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
            if (decoded.ok()) return std::move(decoded.value);
            problem = decoded.error;
        }
    }

    // Out of reach is not damaged: it may hold the player's progress, so it stays where it is.
    if (!cannotOpen.empty()) {
        KeptAsIs()[full] = false;
        engine::Log::Error("Reading ", full.string(), " failed: it cannot be opened (", cannotOpen,
                           "). It is left as it is and not written this session; this record is kept in "
                           "memory only until the game closes. Fix the file or its permissions and restart "
                           "the game to use it again.");
        return std::nullopt;
    }
    // The owner writes a new record next; keep what was there.
    if (std::optional<fs::path> aside = engine::Files::MoveAside(full)) {
        engine::Log::Error("Reading ", full.string(), " failed: ", problem, "; the file is kept as ",
                           aside->string());
    } else {
        // With the damaged file still in its place, the owner's next save would overwrite it, so
        // the path gets the same mark as a file that cannot be opened.
        KeptAsIs()[full] = false;
        engine::Log::Error("Reading ", full.string(), " failed: ", problem,
                           "; it could not be moved aside, so it is left as it is and not written this session");
    }
    return std::nullopt;
}

bool DataPersistent::ClearData(std::string_view path, bool saveInPersistentFolder) {
    fs::path full = FullPath(path, saveInPersistentFolder);
    if (KeptAsIs().count(full)) {
        engine::Log::Error("Not deleting ", full.string(), ": it could not be opened, so it is left as it is");
        return false;
    }
    std::error_code ec;
    // remove reports an absent file by returning false without setting ec, so clearing twice still
    // succeeds.
    fs::remove(full, ec);
    if (ec) {
        engine::Log::Error("Deleting ", full.string(), " failed: ", ec.message());
        return false;
    }
    return true;
}

#define GL_PERSISTENT(T)                                                         \
    template bool DataPersistent::SaveData<T>(std::string_view, const T*, bool); \
    template std::optional<T> DataPersistent::ReadDataExist<T>(std::string_view, bool);

// The two templates are defined in this source file, so other files can link against them only for
// the types listed here. A new record type needs its own line.
GL_PERSISTENT(UserData)
GL_PERSISTENT(ScheduleTaskList)
GL_PERSISTENT(UserShopData)
GL_PERSISTENT(CollectionData)
GL_PERSISTENT(UserSpinTalent)

#undef GL_PERSISTENT

}  // namespace game
