#pragma once
// The font files of a content folder that the renderer registers, and a check that a font file
// opens and draws (what the renderer needs of it), for the content check.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ContentFont {
    std::string name;  // the name labels ask for
    std::string file;  // relative to the content folder
};

// The fonts RegisterDefaultFonts takes from a content folder.
const std::vector<ContentFont>& ContentFonts();

// Why the file cannot serve as a font (missing, a folder, not a font, no letters), or none.
std::optional<std::string> CheckFontFile(const std::filesystem::path& file);

}  // namespace engine
