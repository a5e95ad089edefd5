#pragma once
// File helpers for everything the player owns: atomic writes (a crash never leaves a half-written
// file), whole-file reads, and moving a damaged file aside so it is never silently lost.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Outcome of a file operation: ok, or a message naming the file and the reason.
struct FileResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

class Files {
public:
    // Writes bytes to a temporary file in the same folder, flushes and fsyncs it, then renames it
    // over path (and fsyncs the folder). The folder must exist.
    static FileResult WriteAtomic(const std::filesystem::path& path, std::string_view bytes);
    // The whole file, or nullopt (with the reason in *error when given).
    static std::optional<std::string> ReadAll(const std::filesystem::path& path,
                                              std::string* error = nullptr);
    // Renames path to "<path>.corrupt-<UTC time>" (a number appended if taken); returns the new
    // path, or nullopt when the rename failed.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path);
    // "20261223T153400Z" for now, used by MoveAside.
    static std::string UtcStamp();
};

}  // namespace engine
