#pragma once
// The folder of the game's authored content (levels, units, art, sounds, fonts).
//
// - An installed game keeps it beside its program: <bin>/../share/grid-legion/content (the path
//   from the program's folder is fixed when the game is built, so any install prefix works and
//   the game runs from any working folder).
// - A program run from its build tree, where nothing is installed beside it, reads the source
//   tree's content/ folder.
// - A program outside its build tree whose installed content is missing says so once in the log
//   and keeps that path: it never falls back to a source tree silently.
// Resolved once, on first use. Main thread first; then read-only.

#include <filesystem>

namespace engine {

class ContentFolder {
public:
    static const std::filesystem::path& Path();

    // The choice, given the program's folder (exposed for tests): the installed folder when it
    // holds content, else the build tree's folder when the program lives in the build tree.
    static std::filesystem::path Choose(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& fromProgram,
                                        const std::filesystem::path& buildTree,
                                        const std::filesystem::path& sourceContent);
};

}  // namespace engine
