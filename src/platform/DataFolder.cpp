/*
 * Chooses the folder for persistent data and prepares it once. Path() takes the location from
 * Resolve(), creates it through Prepare() and then clears leftovers of interrupted saves.
 * SetOverride() only drops the ready flag, so the next Path() call does all of this again for the
 * new location.
 */
#include "platform/DataFolder.h"

#include <cstdlib>
#include <system_error>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct FolderState {
    fs::path override;
    fs::path resolved;
    bool ready = false;
};
FolderState& Folder() {
    static FolderState s;
    return s;
}
}  // namespace

fs::path DataFolder::Resolve() {
    if (!Folder().override.empty()) return Folder().override;
    // A variable that is set but empty counts as unset, so the choice falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "grid-legion";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "grid-legion";
    }
    return fs::path(".") / "grid-legion";
}

void DataFolder::SetOverride(const fs::path& folder) {
    Folder().override = folder;
    Folder().ready = false;
}

const fs::path& DataFolder::Path() {
    FolderState& s = Folder();
    if (!s.ready) {
        s.resolved = Resolve();
        // Set whether or not Prepare() succeeds, so a bad folder is reported once and not on each
        // call.
        s.ready = true;
        std::string problem = Prepare(s.resolved);
        if (!problem.empty()) {
            Log::Error("Data folder ", problem);
        } else if (int stale = Files::RemoveStaleTemporaries(s.resolved)) {
            Log::Info("Removed ", stale, " unfinished temporary file", stale == 1 ? "" : "s",
                      " of interrupted saves from ", s.resolved.string());
        }
    }
    return s.resolved;
}

std::string DataFolder::Prepare(const fs::path& folder) {
    std::error_code ec;
    // status() follows symbolic links, so a link to a folder is accepted as a folder.
    fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        return folder.string() + " is a file, not a folder";
    }
    fs::create_directories(folder, ec);
    if (ec) return folder.string() + " cannot be created: " + ec.message();
    return {};
}

}  // namespace engine
