#pragma once
// The persistent data folder: the --data-dir override if set, else $XDG_DATA_HOME/grid-legion,
// else ~/.local/share/grid-legion. Created on first use, when the temporary files of saves that
// a crash or a kill interrupted are also removed from it (only those, and only in this folder).

#include <filesystem>
#include <string>

namespace engine {

class DataFolder {
public:
    // The folder (created if missing; a failure is logged once and the path returned anyway).
    static const std::filesystem::path& Path();
    // Uses this folder from now on (an empty path goes back to the default).
    static void SetOverride(const std::filesystem::path& folder);
    // The folder that would be used, without creating it.
    static std::filesystem::path Resolve();
    // Creates folder if missing; empty when it is a usable folder, else why not (naming it).
    static std::string Prepare(const std::filesystem::path& folder);
};

}  // namespace engine
