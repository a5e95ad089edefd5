#include "profile/DataPersistent.h"

#include <system_error>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace game {

namespace fs = std::filesystem;

fs::path DataPersistent::FullPath(std::string_view path, bool saveInPersistentFolder) {
    if (!saveInPersistentFolder) return fs::path(path);
    return engine::DataFolder::Path() / fs::path(path);
}

template <class T>
bool DataPersistent::SaveData(std::string_view path, const T* data, bool saveInPersistentFolder) {
    if (!data) return false;
    fs::path full = FullPath(path, saveInPersistentFolder);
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
    std::error_code ec;
    fs::file_status status = fs::status(full, ec);
    if (!fs::exists(status)) {
        engine::Log::Info("Could not find file '", full.string(), "'");
        return std::nullopt;
    }

    std::string problem;
    std::optional<T> record;
    uintmax_t size = fs::is_regular_file(status) ? fs::file_size(full, ec) : 0;
    if (!fs::is_regular_file(status)) {
        problem = "not a regular file";
    } else if (ec) {
        problem = ec.message();
    } else if (size > kMaxFileBytes) {
        problem = "the file has " + std::to_string(size) + " bytes, more than a record file can have";
    } else if (std::optional<std::string> bytes = engine::Files::ReadAll(full, &problem)) {
        Decoded<T> decoded = DecodeRecord<T>(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
        if (decoded.ok()) return std::move(decoded.value);
        problem = decoded.error;
    }

    // The owner writes a new record next; keep what was there.
    if (!fs::is_regular_file(status)) {
        engine::Log::Error("Reading ", full.string(), " failed: ", problem);
        return std::nullopt;
    }
    if (std::optional<fs::path> aside = engine::Files::MoveAside(full)) {
        engine::Log::Error("Reading ", full.string(), " failed: ", problem, "; the file is kept as ",
                           aside->string());
    } else {
        engine::Log::Error("Reading ", full.string(), " failed: ", problem, "; it could not be moved aside");
    }
    return std::nullopt;
}

bool DataPersistent::ClearData(std::string_view path, bool saveInPersistentFolder) {
    fs::path full = FullPath(path, saveInPersistentFolder);
    std::error_code ec;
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

GL_PERSISTENT(UserData)
GL_PERSISTENT(ScheduleTaskList)
GL_PERSISTENT(UserShopData)
GL_PERSISTENT(CollectionData)
GL_PERSISTENT(UserSpinTalent)

#undef GL_PERSISTENT

}  // namespace game
