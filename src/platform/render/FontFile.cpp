#include "platform/render/FontFile.h"

#include <SDL_ttf.h>

namespace engine {

const std::vector<ContentFont>& ContentFonts() {
    static const std::vector<ContentFont> fonts = {
        {"Fredoka-SemiBold", "fonts/Fredoka-SemiBold.woff"},
        {"Fredoka-Bold", "fonts/Fredoka-Bold.woff"},
    };
    return fonts;
}

std::optional<std::string> CheckFontFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return "missing";
    if (std::filesystem::is_directory(file, ec)) return "is a folder, not a file";
    // SDL_ttf counts its users, so this does not close the renderer's fonts.
    if (TTF_Init() != 0) return std::string("SDL_ttf did not start: ") + TTF_GetError();
    std::optional<std::string> problem;
    if (TTF_Font* font = TTF_OpenFont(file.c_str(), 24)) {
        int w = 0, h = 0;
        // A truncated file may open but lack the glyphs: measure a line of text as labels do.
        if (!TTF_GlyphIsProvided32(font, 'A') || TTF_SizeUTF8(font, "Gold 1,250", &w, &h) != 0 || w <= 0)
            problem = "opens as a font but cannot draw text";
        TTF_CloseFont(font);
    } else {
        problem = std::string("not a readable font (") + TTF_GetError() + ")";
    }
    TTF_Quit();
    return problem;
}

}  // namespace engine
