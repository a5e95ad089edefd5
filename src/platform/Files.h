#pragma once
// File helpers for everything the player owns: atomic writes (a crash never leaves a half-written
// file), whole-file reads, moving a damaged file aside so it is never silently lost, and clearing
// away the temporary files of writes that a crash interrupted.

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
    // Writes bytes to a temporary file ".<name>.tmp-XXXXXX" in the same folder (locked while it
    // is written), flushes and fsyncs it, then renames it over path (and fsyncs the folder). The
    // folder must exist. ownerOnly: the file is readable by its owner alone (0600), from its
    // first byte on (a key file).
    static FileResult WriteAtomic(const std::filesystem::path& path, std::string_view bytes, bool ownerOnly = false);
    // The whole file, or nullopt (with the reason in *error when given).
    static std::optional<std::string> ReadAll(const std::filesystem::path& path,
                                              std::string* error = nullptr);
    // Why something at path that exists cannot be opened as a file to read ("Permission denied",
    // "it is a folder, not a file"); empty when it can, or when nothing is there. Such a file is
    // not damaged: callers leave it where it is.
    static std::string CannotOpen(const std::filesystem::path& path);
    // Renames path to "<path>.corrupt-<UTC time>" (a number appended if taken); returns the new
    // path, or nullopt when the rename failed.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path);
    // "20261223T153400Z" for now, used by MoveAside.
    static std::string UtcStamp();
    // Whether a file name has the form WriteAtomic gives its temporary files.
    static bool IsTemporaryName(std::string_view fileName);
    // Removes, directly in folder (not below it), the regular files with a temporary name that no
    // write holds any more (left by a crash or a kill); returns how many went.
    static int RemoveStaleTemporaries(const std::filesystem::path& folder);
};

}  // namespace engine
