/*
 * Settles on the content folder once and keeps the answer. Path passes the program's folder and
 * the paths fixed at build time to Choose, then logs the result. A folder without content is
 * reported as an error but still returned, so callers cannot take its files for granted.
 */
#include "platform/ContentFolder.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>

#include "platform/Log.h"

#ifndef GL_CONTENT_FROM_BIN
#define GL_CONTENT_FROM_BIN "../share/grid-legion/content"
#endif
#ifndef GL_BUILD_DIR
#define GL_BUILD_DIR ""
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

bool HoldsContent(const fs::path& folder) {
    std::error_code ec;
    // Both folders must exist. The error code overloads make an unreadable path count as absent
    // instead of throwing.
    return fs::is_directory(folder / "managers", ec) && fs::is_directory(folder / "art", ec);
}

// Whether inside lies in folder (both made absolute and normal first).
bool Within(const fs::path& inside, const fs::path& folder) {
    // Without a build tree every program counts as outside it, so Choose keeps the installed path.
    if (folder.empty()) return false;
    std::error_code ec;
    fs::path a = fs::weakly_canonical(inside, ec);
    if (ec) return false;
    fs::path b = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // Compares whole path components, so /a/build-2 is not inside /a/build, while a folder is
    // inside itself.
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

fs::path ProgramFolder() {
    // SDL reads /proc/self/exe (or the platform's equivalent); no SDL_Init needed.
    char* base = SDL_GetBasePath();
    // An empty path makes Choose go straight to the source content.
    if (!base) return {};
    fs::path folder(base);
    SDL_free(base);
    return folder;
}

}  // namespace

fs::path ContentFolder::Choose(const fs::path& programFolder, const fs::path& fromProgram,
                               const fs::path& buildTree, const fs::path& sourceContent) {
    if (!programFolder.empty()) {
        fs::path installed = (programFolder / fromProgram).lexically_normal();
        if (HoldsContent(installed)) return installed;
        if (!Within(programFolder, buildTree)) return installed;
    }
    return sourceContent;
}

const fs::path& ContentFolder::Path() {
    static const fs::path path = [] {
        fs::path program = ProgramFolder();
        fs::path chosen = Choose(program, GL_CONTENT_FROM_BIN, GL_BUILD_DIR, GL_CONTENT_DIR);
        Log::Info("The game's content: ", chosen.string());
        if (!HoldsContent(chosen))
            Log::Error("The game's content folder ", chosen.string(), " is missing or incomplete (",
                       program.empty() ? "the program's folder is unknown" : "reinstall the game", ")");
        return chosen;
    }();
    return path;
}

}  // namespace engine
